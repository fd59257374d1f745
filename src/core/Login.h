/*
 * Declares the login dialog's interface. The constructor receives the starting values, the getters
 * read back the user's choices once the dialog has closed, and the dialog's result, one of the
 * three result constants, tells the caller whether to log in, give up or synchronise.
 */
#pragma once
// The login dialog: database kind, data source, login, password, "ricorda password" and the
// language of the program. It never connects; the main window does, with the values read back.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TLoginDlg : public QDialog {
    Q_OBJECT

public:
    // The modal results.
    static constexpr int OkResult = 1;
    // OkResult equals QDialog::Accepted, but CancelResult is not QDialog::Rejected (0), so callers
    // compare the result against these constants, not the QDialog codes.
    static constexpr int CancelResult = 2;
    static constexpr int SyncResult = 4;

    // The language comes before the database kind, data source and password; all are QStrings, so
    // a swapped argument still compiles.
    TLoginDlg(const QString& login, QWidget* owner, const QString& languageIndex, const QString& databaseKind,
              const QString& dataSource, const QString& password);

    QString getLogin() const;
    QString getLanguage() const;
    QString getPassword() const;
    QString getDataSource() const;
    QString getDatabaseKind() const;
    bool getSavePassword() const;

    void reject() override;

private slots:
    void OkBitBtnClick();
    void SyncBitBtnClick();
    void DatabaseComboBoxChange();
    void LanguageComboBoxChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void buildComponents();
    void fillControls();
    void enableSync();
    void applyLanguage();
    void storeControls();
    void showVersion();

    QString login;
    QString password;
    QString dataSource;
    QString databaseKind;
    QString language;

    QLabel* VersionLabel = nullptr;
    QLabel* CopyrightLabel = nullptr;
    QComboBox* DatabaseComboBox = nullptr;
    QLineEdit* ServiceNameEdit = nullptr;
    QLineEdit* LoginEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QCheckBox* SavePasswordCheckBox = nullptr;
    QComboBox* LanguageComboBox = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* SyncBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;
};
