// The login dialog: its fields, the Sync rule, the language switch and its modal results.

#include "Login.h"
#include "ProgramVersion.h"
#include "TestSupport.h"
#include "Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Shows the dialog modally and lets action work on it while it is on screen; a failed check inside
// action still closes the dialog, so the test fails instead of waiting.
int showAndDo(TLoginDlg& dialog, const std::function<void()>& action)
{
    // The watcher is registered before exec() because exec() blocks until the dialog closes, so
    // the checks can only run from inside the modal loop, while the dialog is on screen.
    whenModalShown([&](QWidget*) {
        action();
        // A failed QCOMPARE or QVERIFY returns early from action and leaves the dialog open;
        // done(-1) then ends exec() with a code no tested button gives (1, 2 or 4), so the test
        // fails instead of hanging.
        if (dialog.isVisible())
            dialog.done(-1);
    });
    // The result is whatever code the dialog was closed with, which modalResults compares against.
    return dialog.exec();
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private slots:
    // Some tests switch the program to German through the dialog; going back to Italian here keeps
    // the Italian texts the other tests expect.
    void cleanup() { useLanguage(QStringLiteral("it")); }

    void syncFollowsTheDatabaseKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("syncEnabled");
        QTest::addColumn<QString>("readBack");
        // Kinds 0, 1 and 2 read back as given, and only 1 and 2 enable Sync.
        QTest::newRow("Oracle") << "0" << false << "0";
        QTest::newRow("Oracle Lite") << "1" << true << "1";
        QTest::newRow("SQLite") << "2" << true << "2";
        // A kind that has no entry ("5") or is not a number ("x") reads back "-1" and leaves Sync
        // disabled.
        QTest::newRow("outside the list") << "5" << false << "-1";
        QTest::newRow("not a number") << "x" << false << "-1";
    }
    void syncFollowsTheDatabaseKind()
    {
        QFETCH(QString, kind);
        QFETCH(bool, syncEnabled);
        QFETCH(QString, readBack);
        // As these tests use it, the constructor takes the login, a null pointer, the stored
        // language, the database kind, the data source and the password.
        TLoginDlg dialog(QStringLiteral("agent7"), nullptr, QStringLiteral("0"), kind, QStringLiteral("DS"), {});
        showAndDo(dialog, [&] {
            QCOMPARE(component<QPushButton>(&dialog, "SyncBitBtn")->isEnabled(), syncEnabled);
            QCOMPARE(dialog.getDatabaseKind(), readBack);
            dialog.reject();
        });
    }

    void pickingAKindSwitchesSyncAtOnce()
    {
        TLoginDlg dialog(QStringLiteral("agent7"), nullptr, QStringLiteral("0"), QStringLiteral("0"), {}, {});
        showAndDo(dialog, [&] {
            auto* kinds = component<QComboBox>(&dialog, "DatabaseComboBox");
            auto* sync = component<QPushButton>(&dialog, "SyncBitBtn");
            // The order 2, 0, 1 turns Sync on, then off, then on again, so each step must change
            // the button's state.
            for (const auto& [index, enabled] : {std::pair{2, true}, std::pair{0, false}, std::pair{1, true}}) {
                kinds->setCurrentIndex(index);
                // In Qt, setCurrentIndex alone does not emit activated, which only follows a
                // user's choice, so the test emits it to reach the dialog's handler.
                emit kinds->activated(index);
                QCOMPARE(sync->isEnabled(), enabled);
            }
            dialog.reject();
        });
    }

    void showsTheStoredValues()
    {
        // The password contains a ';' and must come back unchanged. Because it is not empty, the
        // save-password box starts checked, while the empty password below leaves it unchecked.
        TLoginDlg remembered(QStringLiteral("agent7"), nullptr, QStringLiteral("0"), QStringLiteral("2"),
                             QStringLiteral("QuorlaAgent"), QStringLiteral("pw;1"));
        showAndDo(remembered, [&] {
            QCOMPARE(component<QLineEdit>(&remembered, "LoginEdit")->text(), QStringLiteral("agent7"));
            QCOMPARE(component<QLineEdit>(&remembered, "ServiceNameEdit")->text(), QStringLiteral("QuorlaAgent"));
            QCOMPARE(remembered.getPassword(), QStringLiteral("pw;1"));
            QCOMPARE(component<QLineEdit>(&remembered, "PasswordEdit")->echoMode(), QLineEdit::Password);
            QVERIFY(remembered.getSavePassword());
            // With the default Italian translation, the version label begins with the untranslated
            // prefix.
            QVERIFY(component<QLabel>(&remembered, "VersionLabel")->text().startsWith(QStringLiteral("versione ")));
            remembered.reject();
        });
        TLoginDlg forgotten(QStringLiteral("agent7"), nullptr, QStringLiteral("0"), QStringLiteral("2"), {}, {});
        showAndDo(forgotten, [&] {
            QVERIFY(!forgotten.getSavePassword());
            forgotten.reject();
        });
    }

    void modalResults_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        // OK returns 1 and Sync returns 4, while Cancel and Escape both return 2.
        QTest::newRow("OK") << "OkBitBtn" << 1;
        QTest::newRow("Sync") << "SyncBitBtn" << 4;
        QTest::newRow("Annulla") << "CancelBitBtn" << 2;
        QTest::newRow("Escape") << "" << 2;
    }
    void modalResults()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        // Kind "1" enables Sync; Qt ignores click() on a disabled button, so the Sync row would
        // otherwise never close the dialog.
        TLoginDlg dialog({}, nullptr, QStringLiteral("0"), QStringLiteral("1"), {}, {});
        const int answer = showAndDo(dialog, [&] {
            if (button.isEmpty())
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                component<QPushButton>(&dialog, button.toLatin1().constData())->click();
        });
        QCOMPARE(answer, result);
    }

    void okWithEmptyFieldsReturnsEmptyTexts()
    {
        TLoginDlg dialog(QStringLiteral("old"), nullptr, QStringLiteral("0"), QStringLiteral("2"),
                         QStringLiteral("DS"), QStringLiteral("pw"));
        const int answer = showAndDo(dialog, [&] {
            for (const char* name : {"LoginEdit", "PasswordEdit", "ServiceNameEdit"})
                component<QLineEdit>(&dialog, name)->clear();
            component<QPushButton>(&dialog, "OkBitBtn")->click();
        });
        QCOMPARE(answer, 1);
        // The cleared edits are reported as empty texts, not as the values passed to the
        // constructor.
        QCOMPARE(dialog.getLogin(), QString());
        QCOMPARE(dialog.getPassword(), QString());
        QCOMPARE(dialog.getDataSource(), QString());
        // Shown again, the dialog offers the values confirmed with OK.
        showAndDo(dialog, [&] {
            // An empty login here, rather than "old", shows that OK stored the confirmed values in
            // the dialog.
            QCOMPARE(component<QLineEdit>(&dialog, "LoginEdit")->text(), QString());
            dialog.reject();
        });
    }

    void languageSwitchRetranslatesAndRestoresStoredValues()
    {
        TLoginDlg dialog(QStringLiteral("agent7"), nullptr, QStringLiteral("0"), QStringLiteral("2"), {}, {});
        showAndDo(dialog, [&] {
            auto* language = component<QComboBox>(&dialog, "LanguageComboBox");
            auto* cancel = component<QPushButton>(&dialog, "CancelBitBtn");
            auto* login = component<QLineEdit>(&dialog, "LoginEdit");
            // This typed text is not confirmed. The switch below brings back the constructor's
            // "agent7", so changing the language drops unconfirmed edits.
            login->setText(QStringLiteral("typed"));
            // Index 1 is German; getLanguage reports the index as text.
            language->setCurrentIndex(1);
            emit language->activated(1);
            QCOMPARE(currentLanguage(), QStringLiteral("de"));
            QCOMPARE(dialog.getLanguage(), QStringLiteral("1"));
            QCOMPARE(cancel->text(), _("&Annulla"));
            // This guards the line above: if no German translation were loaded, _() would return
            // the Italian text and the comparison would pass trivially.
            QVERIFY(cancel->text() != QStringLiteral("&Annulla"));
            QCOMPARE(login->text(), QStringLiteral("agent7"));
            // The version label is rebuilt with the translated prefix followed by the FileVersion
            // entry.
            const QString version = getVersionInfo(QStringLiteral("FileVersion"), QString());
            QCOMPARE(component<QLabel>(&dialog, "VersionLabel")->text(), _("versione ") + version);
            // Going back to index 0 loads Italian again and restores the original button text.
            language->setCurrentIndex(0);
            emit language->activated(0);
            QCOMPARE(currentLanguage(), QStringLiteral("it"));
            QCOMPARE(cancel->text(), QStringLiteral("&Annulla"));
            dialog.reject();
        });
    }

    void storedLanguageOtherThanGermanMeansItalian_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << "1" << "de";
        QTest::newRow("Italian") << "0" << "it";
        // Any stored value other than "1", here "7", falls back to Italian.
        QTest::newRow("unknown") << "7" << "it";
    }
    void storedLanguageOtherThanGermanMeansItalian()
    {
        QFETCH(QString, stored);
        QFETCH(QString, language);
        TLoginDlg dialog({}, nullptr, stored, QStringLiteral("2"), {}, {});
        showAndDo(dialog, [&] {
            QCOMPARE(currentLanguage(), language);
            dialog.reject();
        });
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
