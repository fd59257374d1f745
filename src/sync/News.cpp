/*
 * Builds and runs the news window: a read-only text box inside a titled group, an information
 * icon, a link line and an OK button. Callers set the title, the text and either a link or no link
 * before each exec, so one window can show several messages in turn. The link label is underlined
 * plain text that the dialog's event filter makes clickable. A left-button release on it writes an
 * Internet shortcut into the folder set through setShortcutDirectory and hands that file to the
 * desktop opener. OK ends exec with result 1.
 */
#include "News.h"

#include "ComponentName.h"
#include "Shellexecuter.h"
#include "Translation.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNewsDlg::TNewsDlg(QWidget* owner)
    : CentredDialog(owner)
{
    setObjectName(QStringLiteral("NewsDlg"));
    setWindowTitle(N_("News"));
    setWindowFlags(dialogWindowFlags);
    // FormCreate runs last because it translates and hides widgets that buildComponents must
    // already have created.
    buildComponents();
    FormCreate();
}

void TNewsDlg::buildComponents()
{
    NewsGroupBox = named(new QGroupBox(this), "NewsGroupBox");
    TextMemo = named(new QPlainTextEdit(NewsGroupBox), "TextMemo");
    TextMemo->setReadOnly(true);
    auto* groupLayout = new QVBoxLayout(NewsGroupBox);
    groupLayout->addWidget(TextMemo);

    Image1 = named(new QLabel(this), "Image1");
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/information.svg")).pixmap(32, 32));
    UrlTitleLabel = named(new QLabel(N_("Per ulteriori informazioni:"), this), "UrlTitleLabel");
    UrlLabel = named(new QLabel(this), "UrlLabel");
    // Plain text keeps a link that contains markup from being shown as rich text.
    UrlLabel->setTextFormat(Qt::PlainText);
    QFont linkFont = UrlLabel->font();
    linkFont.setUnderline(true);
    UrlLabel->setFont(linkFont);
    UrlLabel->setForegroundRole(QPalette::Link);
    UrlLabel->setCursor(Qt::PointingHandCursor);
    // A label emits no clicks, so this filter is what routes its mouse releases to eventFilter.
    UrlLabel->installEventFilter(this);
    OKBtn = named(new QPushButton(QIcon(QStringLiteral(":/icons/ok.svg")), N_("O&K"), this), "OKBtn");
    OKBtn->setDefault(true);
    OKBtn->setMinimumWidth(96);

    auto* link = new QVBoxLayout;
    link->addWidget(UrlTitleLabel);
    link->addWidget(UrlLabel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Image1, 0, Qt::AlignBottom);
    bottom->addLayout(link, 1);
    bottom->addWidget(OKBtn, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(NewsGroupBox, 1);
    layout->addLayout(bottom);
    resize(460, 320);

    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
}

void TNewsDlg::FormCreate()
{
    translateComponent(this);
    // The link stays hidden until setNewsUrl; a reused window hides it again through hideNewsUrl.
    UrlLabel->hide();
    UrlTitleLabel->hide();
}

void TNewsDlg::setNewsTitle(const QString& title)
{
    NewsGroupBox->setTitle(title);
}

void TNewsDlg::setNewsText(const QString& text)
{
    TextMemo->setPlainText(text);
}

void TNewsDlg::setNewsUrl(const QString& link)
{
    UrlLabel->setText(link);
    UrlLabel->show();
    UrlTitleLabel->show();
}

void TNewsDlg::hideNewsUrl()
{
    UrlLabel->hide();
    UrlTitleLabel->hide();
}

void TNewsDlg::UrlLabelClick()
{
    openNewsUrl();
}

void TNewsDlg::openNewsUrl()
{
    const QString shortcut = shortcutDirectory + QStringLiteral("/NewsUrl.url");
    // Removing the old file first means a shortcut left by an earlier link is never the one that
    // gets opened.
    QFile::remove(shortcut);
    QFile file(shortcut);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        file.write("[InternetShortcut]\nURL=" + UrlLabel->text().toUtf8() + '\n');
        file.close();
    }
    shellOpen(shortcut, shortcutDirectory, this);
}

bool TNewsDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the link label counts; returning true consumes that event.
    if (watched == UrlLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        UrlLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void setShortcutDirectory(TNewsDlg* window, const QString& folder)
{
    // As a friend, this function sets the otherwise private shortcut folder.
    window->shortcutDirectory = folder;
}
