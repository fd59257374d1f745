#pragma once
// Stands in for the desktop: records what it is asked to open and answers as told.

#include "Shellexecuter.h"

#include <QList>
#include <QUrl>

struct DesktopRecorder {
    DesktopRecorder()
    {
        setDesktopOpener([this](const QUrl& url) {
            urls.append(url);
            return accepts;
        });
    }
    ~DesktopRecorder() { setDesktopOpener({}); }
    DesktopRecorder(const DesktopRecorder&) = delete;
    DesktopRecorder& operator=(const DesktopRecorder&) = delete;

    QList<QUrl> urls;
    bool accepts = true;
};
