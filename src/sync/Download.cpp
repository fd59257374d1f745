#include "Download.h"

#include "Translation.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int ConfirmResult = 1;
constexpr int CancelResult = 2;

// The size of the form: the least the box takes, whatever its message.
constexpr QSize leastSize(345, 125);

} // namespace

TDownloadDlg::TDownloadDlg(QWidget* owner)
    : CentredDialog(owner)
{
    setObjectName(QStringLiteral("DownloadDlg"));
    setWindowTitle(N_("Aggiornamento"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    buildComponents();
    FormCreate();
}

void TDownloadDlg::buildComponents()
{
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(Label1);

    BitBtn1 = new QPushButton(QIcon(QStringLiteral(":/icons/ok.svg")), N_("O&K"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QIcon(QStringLiteral(":/icons/cancel.svg")), N_("&Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    setFixedSize(leastSize);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(ConfirmResult); });
    connect(BitBtn2, &QPushButton::clicked, this, &TDownloadDlg::reject);
}

void TDownloadDlg::FormCreate()
{
    translateComponent(this);
}

void TDownloadDlg::setMessage(const QString& text)
{
    Label1->setText(text);
    fitToMessage();
}

// A message longer than the form allows (the German one) widens the box to its longest line, as far as
// half the screen, and lengthens it to all of its lines; a longer line wraps.
void TDownloadDlg::fitToMessage()
{
    const QRect screenArea = screen()->availableGeometry();
    const int longestLine = Label1->fontMetrics().size(0, Label1->text()).width();
    Label1->setMinimumWidth(std::min(longestLine, screenArea.width() / 2));
    const int width = std::max(leastSize.width(), layout()->totalMinimumSize().width());
    const int height = std::max(leastSize.height(), layout()->totalHeightForWidth(width));
    setFixedSize(width, std::min(height, screenArea.height()));
}

void TDownloadDlg::reject()
{
    done(CancelResult);
}

int showSyncConfirmation(const QString& message, QWidget* owner)
{
    const auto dialog = std::make_unique<TDownloadDlg>(owner);
    dialog->setMessage(message);
    // A dialog shown while the application is ending returns at once without a choice: that cancels.
    return dialog->exec() == ConfirmResult ? ConfirmResult : CancelResult;
}
