// The translation layer: lookups in the embedded German catalogue and the translation of a window's
// texts, which must follow every language switch and come back to the Italian originals.

#include "Translation.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A small window with one of each kind of translated text, built from catalogue texts.
struct Window {
    // root owns every widget and action below through Qt parenting, so they are all deleted with
    // the Window. Each text is the Italian original, which is the id the catalogue is keyed by.
    QWidget root;
    QLabel* label = new QLabel(QStringLiteral("Banca dati"), &root);
    // This text has no catalogue entry and must stay unchanged in every language.
    QLabel* unknownLabel = new QLabel(QStringLiteral("Testo senza traduzione"), &root);
    // This label has no text, and it must still be empty after any translation.
    QLabel* emptyLabel = new QLabel(&root);
    // The ampersand marks a mnemonic, and it is expected to survive translation, as in
    // "&Abbrechen".
    QPushButton* button = new QPushButton(QStringLiteral("&Annulla"), &root);
    QComboBox* combo = new QComboBox(&root);
    QGroupBox* group = new QGroupBox(QStringLiteral("Lingua"), &root);
    // This label is parented to the group rather than root, so translation must walk down into
    // nested children.
    QLabel* labelInGroup = new QLabel(QStringLiteral("Servizio"), group);
    QLineEdit* edit = new QLineEdit(&root);
    QTabWidget* tabs = new QTabWidget(&root);
    QMenu* menu = new QMenu(QStringLiteral("Conferma"), &root);
    // No tool tip is set here, so Qt derives one from the text with the ampersand dropped; the
    // test expects that derived tip to follow the language too.
    QAction* action = new QAction(QStringLiteral("&Annulla"), &root);
    // The same text is also shown by statusPanel below. It is translated on this action but must
    // stay Italian inside the status bar.
    QAction* actionWithTips = new QAction(QStringLiteral("Errore"), &root);
    QStatusBar* statusBar = new QStatusBar(&root);
    // This label sits inside the status bar, whose contents translateComponent leaves alone, as
    // statusBarIsLeftToTheCode checks.
    QLabel* statusPanel = new QLabel(QStringLiteral("Errore"), statusBar);

    Window()
    {
        root.setWindowTitle(QStringLiteral("Quorla Gestione Agenti"));
        combo->addItems({QStringLiteral("Sì"), QStringLiteral("No"), QStringLiteral("Testo senza traduzione")});
        // Index 1 ("No") is current, so comboKeepsItsSelection can check that retitling the items
        // does not move the selection.
        combo->setCurrentIndex(1);
        edit->setPlaceholderText(QStringLiteral("Password"));
        tabs->addTab(new QWidget, QStringLiteral("Banca dati"));
        tabs->addTab(new QWidget, QStringLiteral("Informazione"));
        actionWithTips->setToolTip(QStringLiteral("Avvertenza"));
        actionWithTips->setStatusTip(QStringLiteral("Informazione"));
        actionWithTips->setIconText(QStringLiteral("Conferma"));
        // The temporary message must also stay Italian after translation.
        statusBar->showMessage(QStringLiteral("Errore"));
    }
};

// Returns the expected text: the German one only for "de", and the Italian original for any other
// code, matching the rule that an unknown language means Italian.
QString inLanguage(const QString& language, const char* italian, const char* german)
{
    return QString::fromUtf8(language == u"de" ? german : italian);
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    // The language is process-wide state, so switching back to "it" after each test stops one
    // test's language from leaking into the next.
    void cleanup() { useLanguage(QStringLiteral("it")); }

    void catalogueIsEmbedded()
    {
        // Lookups read the German catalogue from the Qt resource system, not from disk, so the
        // resource must be compiled in.
        QVERIFY2(QFile::exists(QStringLiteral(":/locale/de/LC_MESSAGES/default.mo")),
                 "the catalogue resource is not linked into the program");
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // lookup switches to German before every row, so this "it" row checks that switching back
        // restores the originals.
        QTest::newRow("back to it keeps the text") << "it" << "Banca dati" << "Banca dati";
        QTest::newRow("de translates") << "de" << "Banca dati" << "Datenbank";
        // The trailing blank belongs to both the id and the translation, so lookup must not trim
        // it.
        QTest::newRow("de keeps trailing blank") << "de" << "Ultimo aggiornamento: " << "Letzte Aktualisierung: ";
        QTest::newRow("de non-ASCII id") << "de" << "Sì" << "Ja";
        QTest::newRow("de non-ASCII translation") << "de" << "Conferma" << "Bestätigung";
        QTest::newRow("de unknown text") << "de" << "Testo senza traduzione" << "Testo senza traduzione";
        // gettext catalogues keep their header under the empty id, so an empty text must come back
        // empty rather than as that header.
        QTest::newRow("de empty text, not the header") << "de" << "" << "";
        QTest::newRow("unknown language means it") << "fr" << "Banca dati" << "Banca dati";
    }
    void lookup()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Going to German first means every row switches away from a loaded catalogue instead of
        // starting fresh.
        useLanguage(QStringLiteral("de"));
        useLanguage(language);
        QCOMPARE(_(text), expected);
        // The const char* overload of _ gets UTF-8 bytes, which the non-ASCII rows use to check
        // its decoding.
        QCOMPARE(_(text.toUtf8().constData()), expected);
        // currentLanguage reports only the two known codes, so the "fr" row expects "it".
        QCOMPARE(currentLanguage(), language == u"de" ? QStringLiteral("de") : QStringLiteral("it"));
    }

    // Qt's own dialogs speak the program's language: the print dialog, the preview's tool tips, the
    // standard buttons. Qt's translations come with Qt (Debian: qt6-translations-l10n).
    void qtTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("de print dialog") << "de" << QByteArray("QPrintDialog") << QByteArray("Print") << "Drucken";
        QTest::newRow("it print dialog") << "it" << QByteArray("QPrintDialog") << QByteArray("Print") << "Stampa";
        QTest::newRow("de preview") << "de" << QByteArray("QPrintPreviewDialog") << QByteArray("Next page")
                                    << "Nächste Seite";
        QTest::newRow("it preview") << "it" << QByteArray("QPrintPreviewDialog") << QByteArray("Next page")
                                    << "Pagina successiva";
        QTest::newRow("de cancel") << "de" << QByteArray("QPlatformTheme") << QByteArray("Cancel") << "Abbrechen";
        QTest::newRow("it cancel") << "it" << QByteArray("QPlatformTheme") << QByteArray("Cancel") << "Annulla";
    }
    void qtTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        // Qt's .qm files are looked for in Qt's own translations folder. The row is skipped rather
        // than failed when this language's file is missing.
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(folder + QStringLiteral("/qtbase_") + language + QStringLiteral(".qm")))
            QSKIP(qPrintable(QStringLiteral("Qt's translations are not installed in %1 (Debian package "
                                            "qt6-translations-l10n, which scripts/install-deps.sh installs)")
                                 .arg(folder)));
        // The row's language is reached both from German and from Italian, so Qt's texts must
        // follow the last switch whatever came before it.
        for (const QString& first : {QStringLiteral("de"), QStringLiteral("it")}) {
            useLanguage(first);
            useLanguage(language);
            QCOMPARE(QCoreApplication::translate(context.constData(), text.constData()), expected);
        }
    }

    void windowFollowsEverySwitch()
    {
        Window window;
        // The sequence repeats and doubles languages on purpose. The second "de" in a row must
        // still give "Datenbank" from the remembered Italian text, not look up "Datenbank" and
        // find nothing.
        for (const QString& language : QStringList{"it", "de", "it", "de", "de", "it"}) {
            useLanguage(language);
            retranslateComponent(&window.root);
            const auto expect = [&](const char* italian, const char* german) {
                return inLanguage(language, italian, german);
            };
            QCOMPARE(window.root.windowTitle(), expect("Quorla Gestione Agenti", "Quorla Vertreterverwaltung"));
            QCOMPARE(window.label->text(), expect("Banca dati", "Datenbank"));
            // Texts without an entry, and empty texts, stay as they are in both languages.
            QCOMPARE(window.unknownLabel->text(), QStringLiteral("Testo senza traduzione"));
            QCOMPARE(window.emptyLabel->text(), QString());
            QCOMPARE(window.button->text(), expect("&Annulla", "&Abbrechen"));
            QCOMPARE(window.group->title(), expect("Lingua", "Sprache"));
            QCOMPARE(window.labelInGroup->text(), expect("Servizio", "Dienst"));
            QCOMPARE(window.edit->placeholderText(), expect("Password", "Passwort"));
            QCOMPARE(window.tabs->tabText(0), expect("Banca dati", "Datenbank"));
            QCOMPARE(window.tabs->tabText(1), expect("Informazione", "Information"));
            QCOMPARE(window.menu->title(), expect("Conferma", "Bestätigung"));
            QCOMPARE(window.action->text(), expect("&Annulla", "&Abbrechen"));
            // The derived tool tip follows the translated text without the mnemonic ampersand,
            // e.g. "Abbrechen".
            QCOMPARE(window.action->toolTip(), expect("Annulla", "Abbrechen"));
            QCOMPARE(window.actionWithTips->text(), expect("Errore", "Fehler"));
            QCOMPARE(window.actionWithTips->toolTip(), expect("Avvertenza", "Warnung"));
            QCOMPARE(window.actionWithTips->statusTip(), expect("Informazione", "Information"));
            QCOMPARE(window.actionWithTips->iconText(), expect("Conferma", "Bestätigung"));
        }
    }

    void menuBarFollowsTheMenuTitles()
    {
        QWidget root;
        auto* bar = new QMenuBar(&root);
        // addMenu creates both the menu and the bar's action that displays its title, so the two
        // must change together.
        QMenu* menu = bar->addMenu(QStringLiteral("Conferma"));
        // The first translation in German must not make the German title the one the bar keeps.
        for (const QString& language : QStringList{"de", "it", "de", "it"}) {
            useLanguage(language);
            retranslateComponent(&root);
            QCOMPARE(menu->title(), inLanguage(language, "Conferma", "Bestätigung"));
            // The bar draws its entry from the menu's action text, so that text must match the
            // menu title after every switch.
            QCOMPARE(bar->actions().first()->text(), inLanguage(language, "Conferma", "Bestätigung"));
        }
    }

    void comboKeepsItsSelection()
    {
        Window window;
        for (const QString& language : QStringList{"de", "it", "de"}) {
            useLanguage(language);
            translateComponent(&window.root);
            // The item count and the current index must survive every switch; only the item texts
            // change.
            QCOMPARE(window.combo->count(), 3);
            QCOMPARE(window.combo->currentIndex(), 1);
            QCOMPARE(window.combo->itemText(0), inLanguage(language, "Sì", "Ja"));
            QCOMPARE(window.combo->currentText(), inLanguage(language, "No", "Nein"));
            // An item without an entry stays Italian, just as labels do.
            QCOMPARE(window.combo->itemText(2), QStringLiteral("Testo senza traduzione"));
        }
    }

    void statusBarIsLeftToTheCode()
    {
        Window window;
        useLanguage(QStringLiteral("de"));
        translateComponent(&window.root);
        // Both stay Italian after a German translation, even though "Errore" has a German entry,
        // as the action's "Fehler" shows.
        QCOMPARE(window.statusPanel->text(), QStringLiteral("Errore"));
        QCOMPARE(window.statusBar->currentMessage(), QStringLiteral("Errore"));
    }

    void notranslateObjectsKeepTheirTexts()
    {
        Window window;
        // The dynamic property "notranslate" excludes an object from translation. labelInGroup
        // shows that the children of such an object are still translated.
        window.group->setProperty("notranslate", true);
        window.action->setProperty("notranslate", true);
        for (const QString& language : QStringList{"de", "it", "de"}) {
            useLanguage(language);
            retranslateComponent(&window.root);
            // These stay in the original in both languages, e.g. "Lingua" and never "Sprache".
            QCOMPARE(window.group->title(), QStringLiteral("Lingua"));
            QCOMPARE(window.action->text(), QStringLiteral("&Annulla"));
            QCOMPARE(window.labelInGroup->text(), inLanguage(language, "Servizio", "Dienst"));
            QCOMPARE(window.label->text(), inLanguage(language, "Banca dati", "Datenbank"));
        }
    }

    void firstTranslationInGermanStillRemembersTheItalianText()
    {
        // A label with no parent, owned by the unique_ptr, shows that a single widget can be
        // passed in on its own.
        auto label = std::make_unique<QLabel>(QStringLiteral("Banca dati"));
        useLanguage(QStringLiteral("de"));
        translateComponent(label.get());
        // Translating twice in German must not record "Datenbank" as the original. If it did,
        // switching to Italian would look up "Datenbank" and keep it.
        translateComponent(label.get());
        QCOMPARE(label->text(), QStringLiteral("Datenbank"));
        useLanguage(QStringLiteral("it"));
        retranslateComponent(label.get());
        // Back in Italian, the label must return to the text it had before its first translation.
        QCOMPARE(label->text(), QStringLiteral("Banca dati"));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test,
// calling cleanup after each one.
QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
