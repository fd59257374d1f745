/*
 * A modal login window that starts from stored texts: the login, password, service, database-kind
 * index and language index. It shows these in its controls, and it can switch the program's
 * language while open. It ends with OkResult or SyncResult after copying the controls back into
 * those texts, or with CancelResult. The indexes travel as decimal text; strictIndex turns them
 * into combo selections, and storeControls writes the chosen indexes back as text.
 */
#include "Login.h"

#include "ComponentName.h"
#include "ProgramVersion.h"
#include "Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A stored index as a combo box selection: strictly a decimal number inside the list, else none.
int strictIndex(const QString& text, int count)
{
    // For example, "1" with count 3 gives 1, while "3", "-2", "abc" and "" all give -1, which
    // leaves the combo with no selection.
    bool ok = false;
    const int index = text.toInt(&ok);
    return ok && index >= 0 && index < count ? index : -1;
}

} // namespace

TLoginDlg::TLoginDlg(const QString& login, QWidget* owner, const QString& languageIndex,
                     const QString& databaseKind, const QString& dataSource, const QString& password)
    : QDialog(owner)
    , login(login)
    , password(password)
    , dataSource(dataSource)
    , databaseKind(databaseKind)
    , language(languageIndex)
{
    FormCreate();
}

void TLoginDlg::FormCreate()
{
    setObjectName(QStringLiteral("LoginDlg"));
    setWindowTitle(N_("Login"));
    // Sets only a title hint and a close-button hint on top of the dialog type.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildComponents();
    translateComponent(this);
}

void TLoginDlg::buildComponents()
{
    auto* head = named(new QGroupBox(N_("Quorla Ruruzore Zorizu Agenti"), this), "GroupBox2");
    auto* image = named(new QLabel(head), "Image1");
    image->setPixmap(QIcon(QStringLiteral(":/icons/logo.svg")).pixmap(64, 64));
    VersionLabel = named(new QLabel(N_("versione "), head), "VersionLabel");
    QFont bold = VersionLabel->font();
    bold.setBold(true);
    VersionLabel->setFont(bold);
    CopyrightLabel = named(new QLabel(head), "CopyrightLabel");
    auto* texts = new QVBoxLayout;
    texts->addWidget(VersionLabel);
    texts->addWidget(CopyrightLabel);
    texts->addStretch();
    auto* headLayout = new QHBoxLayout(head);
    headLayout->addWidget(image);
    headLayout->addLayout(texts, 1);

    DatabaseComboBox = named(new QComboBox(this), "DatabaseComboBox");
    DatabaseComboBox->addItems({N_("Oracle"), N_("Oracle Lite"), N_("SQLite")});
    ServiceNameEdit = named(new QLineEdit(this), "ServiceNameEdit");
    LoginEdit = named(new QLineEdit(this), "LoginEdit");
    PasswordEdit = named(new QLineEdit(this), "PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    SavePasswordCheckBox = named(new QCheckBox(N_("ricorda password"), this), "SavePasswordCheckBox");
    LanguageComboBox = named(new QComboBox(this), "LanguageComboBox");
    LanguageComboBox->addItems({N_("Italiano"), N_("Deutsch")});

    auto* fields = new QFormLayout;
    fields->addRow(new QLabel(N_("Banca dati"), this), DatabaseComboBox);
    fields->addRow(new QLabel(N_("Servizio"), this), ServiceNameEdit);
    fields->addRow(new QLabel(N_("Login"), this), LoginEdit);
    fields->addRow(new QLabel(N_("Password"), this), PasswordEdit);
    fields->addRow(QString(), SavePasswordCheckBox);
    fields->addRow(new QLabel(N_("Lingua"), this), LanguageComboBox);

    OkBitBtn = named(new QPushButton(QIcon(QStringLiteral(":/icons/ok.svg")), N_("O&K"), this), "OkBitBtn");
    OkBitBtn->setDefault(true);
    SyncBitBtn = named(new QPushButton(QIcon(QStringLiteral(":/icons/sync.svg")), N_("&Sync"), this), "SyncBitBtn");
    CancelBitBtn =
        named(new QPushButton(QIcon(QStringLiteral(":/icons/cancel.svg")), N_("&Annulla"), this), "CancelBitBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(SyncBitBtn);
    buttons->addWidget(CancelBitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The window takes its layout's size and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(380);

    connect(OkBitBtn, &QPushButton::clicked, this, &TLoginDlg::OkBitBtnClick);
    connect(SyncBitBtn, &QPushButton::clicked, this, &TLoginDlg::SyncBitBtnClick);
    connect(CancelBitBtn, &QPushButton::clicked, this, &TLoginDlg::reject);
    // activated fires only on a choice made by the user, not on the setCurrentIndex calls in
    // fillControls; fillControls therefore calls enableSync itself.
    connect(DatabaseComboBox, &QComboBox::activated, this, &TLoginDlg::DatabaseComboBoxChange);
    connect(LanguageComboBox, &QComboBox::activated, this, &TLoginDlg::LanguageComboBoxChange);
}

void TLoginDlg::showEvent(QShowEvent* event)
{
    // Refills the controls from the stored texts on every show event, before the base class shows
    // the window.
    FormShow();
    QDialog::showEvent(event);
}

void TLoginDlg::FormShow()
{
    // This first fill sets the language combo from the stored index so that applyLanguage reads
    // it. The second fill puts the stored values back after the retranslation.
    fillControls();
    applyLanguage();
    retranslateComponent(this);
    fillControls();
    showVersion();
}

void TLoginDlg::showVersion()
{
    // The prefix is translated here, and the file version is appended after it.
    VersionLabel->setText(_("versione ") + getVersionInfo(QStringLiteral("FileVersion"), QString()));
    CopyrightLabel->setText(getVersionInfo(QStringLiteral("LegalCopyright"), QString()) + u' '
                            + getVersionInfo(QStringLiteral("CompanyName"), QString()));
}

void TLoginDlg::fillControls()
{
    LoginEdit->setText(login);
    PasswordEdit->setText(password);
    ServiceNameEdit->setText(dataSource);
    // A stored index such as "5" gives -1 and clears the selection instead of picking an entry.
    DatabaseComboBox->setCurrentIndex(strictIndex(databaseKind, DatabaseComboBox->count()));
    LanguageComboBox->setCurrentIndex(strictIndex(language, LanguageComboBox->count()));
    enableSync();
    // Ticked whenever a password was stored, and unticked when the stored password is empty.
    SavePasswordCheckBox->setChecked(!password.isEmpty());
}

void TLoginDlg::enableSync()
{
    // Sync is offered for every database entry after the first; with the first entry or no
    // selection it is disabled.
    SyncBitBtn->setEnabled(DatabaseComboBox->currentIndex() > 0);
}

void TLoginDlg::applyLanguage()
{
    language = QString::number(LanguageComboBox->currentIndex());
    // Index 1 selects "de"; every other index, -1 included, selects "it". The stored language text
    // is updated first, so a later fillControls keeps the new choice.
    useLanguage(language == u"1" ? QStringLiteral("de") : QStringLiteral("it"));
}

void TLoginDlg::DatabaseComboBoxChange()
{
    enableSync();
}

void TLoginDlg::LanguageComboBoxChange()
{
    applyLanguage();
    retranslateComponent(this);
    fillControls();
    // The retranslation puts back the label's bare original text.
    showVersion();
}

void TLoginDlg::storeControls()
{
    login = LoginEdit->text();
    password = PasswordEdit->text();
    dataSource = ServiceNameEdit->text();
    // With no selection this stores "-1", which strictIndex rejects at the next fill.
    databaseKind = QString::number(DatabaseComboBox->currentIndex());
    language = QString::number(LanguageComboBox->currentIndex());
}

void TLoginDlg::OkBitBtnClick()
{
    storeControls();
    done(OkResult);
}

void TLoginDlg::SyncBitBtnClick()
{
    storeControls();
    done(SyncResult);
}

// Escape, the title-bar button and Cancel all end here with CancelResult, and the stored texts
// keep their opening values.
void TLoginDlg::reject()
{
    done(CancelResult);
}

// Each getter reads its control directly rather than the stored field, so it returns what is typed
// or chosen even after Cancel.
QString TLoginDlg::getLogin() const
{
    return LoginEdit->text();
}

QString TLoginDlg::getLanguage() const
{
    return QString::number(LanguageComboBox->currentIndex());
}

QString TLoginDlg::getPassword() const
{
    return PasswordEdit->text();
}

QString TLoginDlg::getDataSource() const
{
    return ServiceNameEdit->text();
}

QString TLoginDlg::getDatabaseKind() const
{
    return QString::number(DatabaseComboBox->currentIndex());
}

bool TLoginDlg::getSavePassword() const
{
    return SavePasswordCheckBox->isChecked();
}
