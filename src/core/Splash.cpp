#include "Splash.h"

#include "ProgramVersion.h"
#include "Translation.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TSplashDlg::TSplashDlg(QWidget* owner)
    : QDialog(owner)
{
    FormCreate();
}

void TSplashDlg::FormCreate()
{
    setObjectName(QStringLiteral("SplashDlg"));
    // The title and the button text are only marked here; translateComponent runs last, once every
    // child with its text exists.
    setWindowTitle(N_("Info"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is fixed, and the layouts below share these 340 by 213 pixels.
    setFixedSize(340, 213);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::StyledPanel);
    auto* image = new QLabel(bevel);
    image->setObjectName(QStringLiteral("Image1"));
    // The scalable logo is rendered at 96 by 96, and its stretch factor of 1 gives it whatever
    // height the two text labels leave.
    image->setPixmap(QIcon(QStringLiteral(":/icons/logo.svg")).pixmap(96, 96));
    image->setAlignment(Qt::AlignCenter);
    VersionLabel = new QLabel(bevel);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    QFont bold = VersionLabel->font();
    bold.setBold(true);
    VersionLabel->setFont(bold);
    VersionLabel->setAlignment(Qt::AlignCenter);
    CopyrightLabel = new QLabel(bevel);
    CopyrightLabel->setObjectName(QStringLiteral("CopyrightLabel"));
    CopyrightLabel->setAlignment(Qt::AlignCenter);
    auto* inside = new QVBoxLayout(bevel);
    inside->addWidget(image, 1);
    inside->addWidget(VersionLabel);
    inside->addWidget(CopyrightLabel);

    CloseBitBtn = new QPushButton(QIcon(QStringLiteral(":/icons/ok.svg")), N_("O&K"), this);
    CloseBitBtn->setObjectName(QStringLiteral("CloseBitBtn"));
    CloseBitBtn->setDefault(true);
    // The button uses done(2), not accept(), so that it gives the same result as reject() and the
    // time-out.
    connect(CloseBitBtn, &QPushButton::clicked, this, [this] { done(2); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel, 1);
    layout->addLayout(buttons);

    InfoTimer = new QTimer(this);
    InfoTimer->setObjectName(QStringLiteral("InfoTimer"));
    // A single shot closes the box once; calling setTimeout again restarts the count.
    InfoTimer->setSingleShot(true);
    connect(InfoTimer, &QTimer::timeout, this, &TSplashDlg::InfoTimerTimer);
    translateComponent(this);
}

void TSplashDlg::setTimeout(int milliseconds)
{
    if (milliseconds <= 0) {
        InfoTimer->stop();
        return;
    }
    // Starting a timer that is already running restarts it with the new interval, so the latest
    // call wins: 5000 ms set after 2000 ms closes the box 5 s after the second call.
    InfoTimer->start(milliseconds);
}

void TSplashDlg::setCloseVisible(bool visible)
{
    CloseBitBtn->setVisible(visible);
}

void TSplashDlg::reject()
{
    done(2);
}

void TSplashDlg::keyPressEvent(QKeyEvent* event)
{
    // Without its button the box closes only through its title-bar button (or its time-out).
    if (event->key() == Qt::Key_Escape && CloseBitBtn->isHidden())
        return;
    // Other keys, and Escape while the button shows, go to QDialog, whose Escape handling calls
    // the overridden reject() and so done(2).
    QDialog::keyPressEvent(event);
}

void TSplashDlg::showEvent(QShowEvent* event)
{
    // The texts are set before QDialog handles the event, on every showing and not only the first.
    FormShow();
    QDialog::showEvent(event);
}

void TSplashDlg::FormShow()
{
    VersionLabel->setText(_("versione") + u' ' + getVersionInfo(QStringLiteral("FileVersion"), QString()));
    CopyrightLabel->setText(getVersionInfo(QStringLiteral("LegalCopyright"), QString()) + u' '
                            + getVersionInfo(QStringLiteral("CompanyName"), QString()));
}

void TSplashDlg::InfoTimerTimer()
{
    InfoTimer->stop();
    done(2);
}
