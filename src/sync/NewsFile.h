#pragma once
// The news file of the update server: its name for a program version, and what reading it gives: the
// news messages to show, group by group, and the description and installer link of a newer version.

#include "ProgramVersion.h"

#include <QList>
#include <QString>

// "news_" + the major version with at least two digits + ".xml".
QString newsFileName(int majorVersion);

struct NewsMessage {
    QString title;
    QString text;
    QString link;
};

// The messages of one group that have a text, in file order.
using NewsGroup = QList<NewsMessage>;

struct NewsFile {
    QList<NewsGroup> groups;
    // Of the versions newer than the running one, the last text and the last link in file order;
    // an empty text offers no update.
    QString updateText;
    QString updateLink;
    // Why the file is not valid; empty when it is. Reading stops there: the groups hold what came
    // before, and no update is to be offered.
    QString error;
};

NewsFile readNewsFile(const QString& path, const ProgramVersion& running);

// Why content is no well-formed XML document; empty when it is one.
QString newsSyntaxError(const QByteArray& content);
