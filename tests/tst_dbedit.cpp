// The data-aware line edit and memo: what they show, typing that edits the table and reaches the field
// through its set-text event, the typed-length limits, read-only mode and read-only display of a query.

#include "DBEdit.h"
#include "FormatSettings.h"
#include "MemTable.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Holds one posted row of a MemTable behind two line edits, a memo and a button that takes the
// focus away, and logs every set-text and before-post event in order; boxes gathers the message
// boxes shown, whose texts the tests compare.
struct EditWindow {
    QDialog window;
    MemTable table;
    DBEdit* paymentComment;
    DBEdit* total;
    DBMemo* comment;
    QPushButton* button;
    QStringList log;
    MessageBoxRecorder boxes;

    EditWindow()
    {
        // Both text fields hold 4000 characters, so in the limit tests it is the typed-length
        // limit of 5, not the field size, that stops the typing.
        table.addTextField(QStringLiteral("A_PAYMENT_COMMENT"), 4000);
        table.addTextField(QStringLiteral("A_COMMENT"), 4000);
        // The display format makes the stored 2.5 show as "2.500" while the edit has no focus.
        table.addDecimalField(QStringLiteral("A_TOTAL")).setDisplayFormat(QStringLiteral("0.000"));
        // Logs the payment comment as the field holds it at that moment, so a "setText" entry
        // before "beforePost" proves that the typed text was handed over first.
        table.beforePost = [this](MemTable& t) {
            log << QStringLiteral("beforePost ") + t.fieldByName(QStringLiteral("A_PAYMENT_COMMENT")).asString();
        };
        // The handler has to store the text itself through setAsString; the tests compare the
        // logged text with what the field then holds.
        table.fieldByName(QStringLiteral("A_PAYMENT_COMMENT")).onSetText = [this](MemField& field, const QString& text) {
            log << QStringLiteral("setText ") + text;
            field.setAsString(text);
        };
        table.open();
        table.append();
        table.fieldByName(QStringLiteral("A_TOTAL")).setAsFloat(2.5);
        // One posted row with a total of 2.5, and no log, is the state that every test starts
        // from.
        table.post();
        // Clears what opening, appending and posting logged, so that each test sees only its own
        // events.
        log.clear();

        paymentComment = new DBEdit(&window);
        paymentComment->setDataField(&table, QStringLiteral("A_PAYMENT_COMMENT"));
        // Five typed characters at most; a longer stored text is still shown whole, as
        // aLongerStoredTextIsShownWholeAndOnlyGetsShorter checks.
        paymentComment->setTypedLengthLimit(5);
        total = new DBEdit(&window);
        total->setDataField(&table, QStringLiteral("A_TOTAL"));
        comment = new DBMemo(&window);
        comment->setDataField(&table, QStringLiteral("A_COMMENT"));
        comment->setTypedLengthLimit(5);
        button = new QPushButton(QStringLiteral("Altro"), &window);
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* widget : std::initializer_list<QWidget*>{paymentComment, total, comment, button})
            layout->addWidget(widget);
    }

    // Returns whether the dialog became the active window, since the key clicks below only reach a
    // widget with the focus.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Reads a field of the current row as text, by its Latin-1 name.
    QString field(const char* name) { return table.fieldByName(QString::fromLatin1(name)).asString(); }
};

// Moves the text cursor of either kind of control; any control that is not a QLineEdit is used as
// a QPlainTextEdit without a check.
void placeCursor(QWidget* control, int position)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setCursorPosition(position);
        return;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(control);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(position);
    memo->setTextCursor(cursor);
}

} // namespace

class TestDBEdit : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before every test function, so each one starts from the same fixed formats.
    void init() { setFixedFormats(); }

    void numbersShowTheirDisplayFormatUnlessBeingEdited()
    {
        EditWindow w;
        QVERIFY(w.show());
        // Without the focus the total shows its display format, with the focus the bare value, and
        // it goes back to the format once the button takes the focus.
        QCOMPARE(w.total->text(), QStringLiteral("2.500"));
        w.total->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.total->text(), QStringLiteral("2.5"));
        w.button->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.total->text(), QStringLiteral("2.500"));
    }

    // Typing puts the table into Edit at once but hands nothing to the field; only the post hands
    // the text over, through onSetText, before beforePost runs.
    void typedTextReachesTheFieldBeforeThePost()
    {
        EditWindow w;
        QVERIFY(w.show());
        w.paymentComment->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.paymentComment, QStringLiteral("ok"));
        QCOMPARE(w.table.state(), DataSetState::Edit);
        QVERIFY(w.log.isEmpty());
        w.table.post();
        QCOMPARE(w.log, QStringList({"setText ok", "beforePost ok"}));
        QCOMPARE(w.field("A_PAYMENT_COMMENT"), QStringLiteral("ok"));

        // Leaving the edit hands the text over, without a post.
        w.log.clear();
        QTest::keyClicks(w.paymentComment, QStringLiteral("!"));
        w.button->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.log, QStringList({"setText ok!"}));
        QCOMPARE(w.table.state(), DataSetState::Edit);

        // Cancelling the row shows the field again.
        w.table.cancel();
        // Cancel drops the unposted "ok!" and the edit shows the posted "ok" again.
        QCOMPARE(w.paymentComment->text(), QStringLiteral("ok"));
    }

    // Runs without showing the window: the controls follow the table's current row as it moves,
    // and show nothing once the table is empty.
    void theEditsFollowTheCurrentRow()
    {
        EditWindow w;
        w.table.append();
        w.table.fieldByName(QStringLiteral("A_COMMENT")).setAsString(QStringLiteral("due"));
        QCOMPARE(w.comment->toPlainText(), QStringLiteral("due"));
        w.table.first();
        QCOMPARE(w.comment->toPlainText(), QString());
        QCOMPARE(w.total->text(), QStringLiteral("2.500"));
        w.table.emptyTable();
        QCOMPARE(w.total->text(), QString());
    }

    // On leaving the edit, "2,x" is reported in a message box; the edit keeps the typed text and
    // the field keeps its 2.5.
    void textThatIsNoNumberIsReportedAndKept()
    {
        EditWindow w;
        QVERIFY(w.show());
        w.total->setFocus(Qt::TabFocusReason);
        w.total->selectAll();
        QTest::keyClicks(w.total, QStringLiteral("2,x"));
        w.button->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.boxes.texts(), QStringList({"'2,x' non è un valore in virgola mobile valido"}));
        QCOMPARE(w.total->text(), QStringLiteral("2,x"));
        QCOMPARE(w.field("A_TOTAL"), QStringLiteral("2.5"));
    }

    // The limit counts the memo's line break as one character: "12", the break and "34" make five,
    // so "56" is dropped, and a paste over the whole text keeps only its first five characters.
    void typingStopsAtTheLimit()
    {
        EditWindow w;
        QVERIFY(w.show());
        w.paymentComment->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.paymentComment, QStringLiteral("abcdefg"));
        QCOMPARE(w.paymentComment->text(), QStringLiteral("abcde"));
        w.comment->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.comment, QStringLiteral("12"));
        QTest::keyClick(w.comment, Qt::Key_Return);
        QTest::keyClicks(w.comment, QStringLiteral("3456"));
        QCOMPARE(w.comment->toPlainText(), QStringLiteral("12\n34"));
        w.comment->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("pasted text"));
        QTest::keyClick(w.comment, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.comment->toPlainText(), QStringLiteral("paste"));
        w.table.post();
        QCOMPARE(w.field("A_PAYMENT_COMMENT"), QStringLiteral("abcde"));
        QCOMPARE(w.field("A_COMMENT"), QStringLiteral("paste"));
    }

    // A stored text of ten characters, over the limit of five, is shown whole; typing at its end
    // is refused, while Backspace still shortens it.
    void aLongerStoredTextIsShownWholeAndOnlyGetsShorter()
    {
        EditWindow w;
        w.table.edit();
        w.table.fieldByName(QStringLiteral("A_PAYMENT_COMMENT")).setAsString(QStringLiteral("0123456789"));
        w.table.fieldByName(QStringLiteral("A_COMMENT")).setAsString(QStringLiteral("0123456789"));
        w.table.post();
        QVERIFY(w.show());
        QCOMPARE(w.paymentComment->text(), QStringLiteral("0123456789"));
        w.paymentComment->setFocus(Qt::TabFocusReason);
        w.paymentComment->end(false);
        QTest::keyClicks(w.paymentComment, QStringLiteral("x"));
        QCOMPARE(w.paymentComment->text(), QStringLiteral("0123456789"));
        QTest::keyClick(w.paymentComment, Qt::Key_Backspace);
        QCOMPARE(w.paymentComment->text(), QStringLiteral("012345678"));

        QCOMPARE(w.comment->toPlainText(), QStringLiteral("0123456789"));
        w.comment->setFocus(Qt::TabFocusReason);
        w.comment->moveCursor(QTextCursor::End);
        QTest::keyClicks(w.comment, QStringLiteral("x"));
        QCOMPARE(w.comment->toPlainText(), QStringLiteral("0123456789"));
    }

    // A paste at the limit keeps what fits of the pasted text, cut where a character ends; the text the
    // edit held ("|" marks the cursor, else it is at the end) stays whole, also where the pasted marks
    // would join its last character.
    void pasteAtTheLimitKeepsWholeCharactersAndTheTextBefore_data()
    {
        QTest::addColumn<bool>("memo");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        // The accent is a combining mark: it joins the letter before it into one character.
        const QString accent(QChar(0x0301));
        const QString flagI = QString::fromUtf8("\xF0\x9F\x87\xAE");
        const QString flagT = QString::fromUtf8("\xF0\x9F\x87\xB9");
        const QString flagD = QString::fromUtf8("\xF0\x9F\x87\xA9");
        const QString flagE = QString::fromUtf8("\xF0\x9F\x87\xAA");
        // Man, woman and girl joined into one family by zero-width joiners: eight units.
        const QString family = QString::fromUtf8(
            "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
        // Every row runs once on the line edit and once on the memo.
        for (const bool memo : {false, true}) {
            const char* control = memo ? "memo" : "edit";
            const auto row = [control](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", control, name);
            };
            // "e" and two accents are three units, over the limit of 2; keeping one accent would
            // split the accented letter, so none is kept. With a single accent the two units fit
            // whole.
            row("two accents on a letter") << memo << 2 << "e" << accent + accent << "e";
            row("an accent that fits") << memo << 2 << "e" << accent << "e" + accent;
            row("a second flag letter") << memo << 5 << "ab" + flagI << flagT << "ab" + flagI;
            row("a flag that does not fit") << memo << 5 << "ab" << flagI + flagT << "ab";
            row("the flag that fits") << memo << 6 << "ab" << flagI + flagT + flagD + flagE << "ab" + flagI + flagT;
            // The family is eight units: after "ab" it needs a limit of 10; at 9 it does not fit
            // and nothing of it is kept, and at 10 the "x" after it is dropped.
            row("a joined emoji that does not fit") << memo << 9 << "ab" << family << "ab";
            row("a joined emoji that fits") << memo << 10 << "ab" << family + "x" << "ab" + family;
            row("text before a joined emoji") << memo << 9 << "ab" << "x" + family << "abx";
            // The cursor sits after "e", so both accents would join that "e"; one alone would fit
            // the limit of 4 but would split the character, so "ecd" stays as it was.
            row("pasted between letters") << memo << 4 << "e|cd" << accent + accent << "ecd";
        }
    }
    // The text before is pasted first and the tested text after it, both through the clipboard and
    // Ctrl+V as a user would paste.
    void pasteAtTheLimitKeepsWholeCharactersAndTheTextBefore()
    {
        QFETCH(bool, memo);
        QFETCH(int, limit);
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        EditWindow w;
        QVERIFY(w.show());
        // The cast gives both branches of the conditional one pointer type.
        QWidget* control = memo ? static_cast<QWidget*>(w.comment) : w.paymentComment;
        w.comment->setTypedLengthLimit(limit);
        w.paymentComment->setTypedLengthLimit(limit);
        control->setFocus(Qt::TabFocusReason);
        // The index of "|" is taken before the mark is removed; it is -1 when there is none, and
        // the cursor then stays at the end of the first paste.
        const qsizetype cursor = before.indexOf(u'|');
        before.remove(u'|');
        for (const QString& text : {before, pasted}) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
            // The cursor is moved only after the first paste, so the second lands at the marked
            // place.
            if (cursor >= 0 && text == before)
                placeCursor(control, static_cast<int>(cursor));
        }
        QCOMPARE(memo ? w.comment->toPlainText() : w.paymentComment->text(), after);
    }

    // In read-only mode the typed keys neither start an edit nor reach the field: the table stays
    // in Browse, the field stays null and nothing is logged.
    void readOnlyEditsRefuseTyping()
    {
        EditWindow w;
        w.paymentComment->setReadOnly(true);
        w.comment->setReadOnly(true);
        QVERIFY(w.show());
        w.paymentComment->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.paymentComment, QStringLiteral("ab"));
        w.comment->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.comment, QStringLiteral("cd"));
        w.button->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.table.state(), DataSetState::Browse);
        QVERIFY(w.table.fieldByName(QStringLiteral("A_PAYMENT_COMMENT")).isNull());
        QVERIFY(w.log.isEmpty());
    }

    // A field of a SimpleMemTable is shown read-only, and its display is updated only by refresh,
    // not when the table changes.
    void aQueryFieldIsShownAsItStands()
    {
        SimpleMemTable customer;
        customer.addField(QStringLiteral("A_PHONE"), SimpleMemTable::FieldType::Text);
        customer.open();
        DBEdit phone;
        // The name is given in lower case and still finds A_PHONE.
        phone.setDataField(&customer, QStringLiteral("a_phone"));
        QVERIFY(phone.isReadOnly());
        QCOMPARE(phone.text(), QString());
        customer.append();
        customer.setValue(QStringLiteral("A_PHONE"), QStringLiteral("0471 123456"));
        QCOMPARE(phone.text(), QString());
        phone.refresh();
        QCOMPARE(phone.text(), QStringLiteral("0471 123456"));
    }

    // The table is destroyed inside the block while the edit lives on; refresh afterwards shows an
    // empty text.
    void anEditOutlivesItsTable()
    {
        DBEdit edit;
        {
            MemTable table;
            table.addTextField(QStringLiteral("A"), 5);
            table.open();
            edit.setDataField(&table, QStringLiteral("A"));
        }
        edit.refresh();
        QCOMPARE(edit.text(), QString());
    }
};

QTEST_MAIN(TestDBEdit)
#include "tst_dbedit.moc"
