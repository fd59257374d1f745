/*
 * Builds and runs the dialog that offers a newer program version, showing its text read-only
 * beside a logo with OK and "Annulla" buttons. The constructor builds the widgets first and
 * translates them afterwards, so translation finds every named component. The dialog's result is 1
 * for OK and 2 for any other way of closing, Escape and the window's close button included, so
 * callers test the result against these two numbers rather than against Accepted or Rejected.
 */
#include "UpdateDialog.h"

#include "ComponentName.h"
#include "Translation.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUpdateDlg::TUpdateDlg(QWidget* owner)
    : CentredDialog(owner)
{
    setObjectName(QStringLiteral("UpdateDlg"));
    setWindowTitle(N_("Nuova versione disponibile"));
    setWindowFlags(dialogWindowFlags);
    buildComponents();
    // Must follow buildComponents: translating before the widgets exist would leave their texts
    // untranslated.
    FormCreate();
}

void TUpdateDlg::buildComponents()
{
    Image1 = named(new QLabel(this), "Image1");
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/logo.svg")).pixmap(48, 48));
    Bevel1 = named(new QFrame(this), "Bevel1");
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    TextMemo = named(new QPlainTextEdit(Bevel1), "TextMemo");
    TextMemo->setReadOnly(true);
    // The frame holds the text box through its own layout, so the text box grows with the frame.
    auto* frameLayout = new QVBoxLayout(Bevel1);
    frameLayout->addWidget(TextMemo);

    OKBtn = named(new QPushButton(QIcon(QStringLiteral(":/icons/ok.svg")), N_("O&K"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QIcon(QStringLiteral(":/icons/cancel.svg")), N_("&Annulla"), this), "CancelBtn");
    for (QPushButton* button : {OKBtn, CancelBtn})
        button->setMinimumWidth(96);

    auto* content = new QHBoxLayout;
    content->addWidget(Image1, 0, Qt::AlignTop);
    content->addWidget(Bevel1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content, 1);
    layout->addLayout(buttons);
    resize(460, 300);

    // OK ends the dialog with 1 and Cancel with 2, the two results callers expect.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

void TUpdateDlg::FormCreate()
{
    translateComponent(this);
}

void TUpdateDlg::setUpdateText(const QString& text)
{
    TextMemo->setPlainText(text);
}

void TUpdateDlg::reject()
{
    // Ends with 2 like Cancel, not with QDialog's Rejected value of 0.
    done(2);
}
