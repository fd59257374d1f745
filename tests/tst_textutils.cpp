// The tokenizer of dotted version numbers, the text replacements (replaceAll, the XML entity
// encoding and replacements between markers) and numbers read from texts.

#include "TextUtils.h"
#include "Tokenizer.h"

#include <QTest>

class TestTextUtils : public QObject {
    Q_OBJECT

private slots:
    // -1 is the default given back for anything that is not a whole number that fits in an int.
    void strToIntDef_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << "42" << 42;
        QTest::newRow("negative") << "-7" << -7;
        // 08 reads as decimal 8.
        QTest::newRow("leading zeros") << "08" << 8;
        // Blanks around the digits are accepted, unlike letters or a decimal point.
        QTest::newRow("blanks around") << " 12 " << 12;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("letters") << "1a" << -1;
        QTest::newRow("decimal point") << "1.5" << -1;
        // Larger than the int maximum of 2147483647, so the default comes back instead of a
        // wrapped value.
        QTest::newRow("too large") << "99999999999" << -1;
    }
    void strToIntDef()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(::strToIntDef(text, -1), expected);
    }

    // Once the text is used up nextToken keeps returning empty strings, so asking for more tokens
    // than there are gives the trailing empty entries.
    void tokenizer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("four numbers, then empty tokens") << "1.2.3.4" << QStringList({"1", "2", "3", "4", "", ""});
        QTest::newRow("two separators in a row") << "1..3" << QStringList({"1", "", "3", ""});
        QTest::newRow("leading separator") << ".5.6" << QStringList({"", "5", "6", ""});
        QTest::newRow("trailing separator") << "7.8." << QStringList({"7", "8", "", ""});
        QTest::newRow("empty text") << "" << QStringList({"", ""});
        // Inside quotes the separator is part of the token and the quotes are dropped.
        QTest::newRow("quoted field holding the separator") << "\"a.b\".c" << QStringList({"a.b", "c", ""});
        QTest::newRow("escaped quote in a quoted field") << "\"say \\\"hi\\\" now\".x"
                                                         << QStringList({"say \"hi\" now", "x"});
        // A backslash escapes only a quote; before any other character it stays in the token.
        QTest::newRow("backslash before another character stays") << "\"c:\\dir\".y" << QStringList({"c:\\dir", "y"});
        QTest::newRow("empty quoted field") << "\"\".z" << QStringList({"", "z"});
        // After the closing quote the next character is skipped as though it were the separator,
        // so "ab" is followed by d, not cd.
        QTest::newRow("character after the closing quote is consumed") << "\"ab\"cd" << QStringList({"ab", "d", ""});
        // A quote that is never closed gives empty tokens only: the rest of the text is lost.
        QTest::newRow("unterminated quote") << "\"1.2.3" << QStringList({"", "", ""});
        QTest::newRow("unterminated after escaped quote") << "\"1\\\"" << QStringList({"", ""});
    }
    void tokenizer()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        Tokenizer tokenizer(QStringLiteral("."));
        tokenizer.setText(text);
        QStringList taken;
        // Exactly as many tokens are read as the row expects, the empty ones past the end
        // included.
        for (qsizetype i = 0; i < tokens.size(); ++i)
            taken << tokenizer.nextToken();
        QCOMPARE(taken, tokens);
    }

    void tokenizerSetTextStartsOver()
    {
        Tokenizer tokenizer(QStringLiteral(";"));
        tokenizer.setText(QStringLiteral("a;b;c"));
        QCOMPARE(tokenizer.nextToken(), QStringLiteral("a"));
        // setText starts over: the rest of the first text, b and c, is never returned.
        tokenizer.setText(QStringLiteral("x;y"));
        QCOMPARE(tokenizer.nextToken(), QStringLiteral("x"));
        QCOMPARE(tokenizer.nextToken(), QStringLiteral("y"));
        // Past the end of the new text the result is a null QString.
        QCOMPARE(tokenizer.nextToken(), QString());
    }

    // The text is matched case-blind against find as given, so find has to be in lower case; an
    // empty find leaves the text unchanged.
    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every occurrence") << "-a-b-" << "-" << "+" << "+a+b+";
        QTest::newRow("not found") << "abc" << "x" << "y" << "abc";
        QTest::newRow("empty find") << "abc" << "" << "y" << "abc";
        QTest::newRow("empty text") << "" << "a" << "b" << "";
        QTest::newRow("removal") << "a.b.c" << "." << "" << "abc";
        // The scan goes on after each replacement: the first aa becomes b and the last a has no
        // partner.
        QTest::newRow("no overlap") << "aaa" << "aa" << "b" << "ba";
        // Inserted text is not searched again, so xx in the output never becomes xxxx.
        QTest::newRow("replacement not searched again") << "xax" << "x" << "xx" << "xxaxx";
        QTest::newRow("case of the text ignored") << "Ciao CIAO ciao" << "ciao" << "x" << "x x x";
        QTest::newRow("text around keeps its case") << "ÄPFEL und Äpfel" << "äpfel" << "Obst" << "Obst und Obst";
        QTest::newRow("find with capitals matches nowhere") << "Ciao" << "Ciao" << "x" << "Ciao";
        QTest::newRow("character whose lower case is longer") << "\u0130&\u0130&" << "&" << "+" << "\u0130+\u0130+";
        // A capital outside the basic plane is a surrogate pair; it is found by its lower-case
        // pair.
        QTest::newRow("capital outside the basic plane") << "x\U00010400x" << "\U00010428" << "-" << "x-x";
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QCOMPARE(::replaceAll(text, find, replacement), expected);
    }

    // As the databases' upper(): each character for itself, never lengthening the text.
    void upperEachCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // ß stays as it is, since its upper case would be two letters.
        QTest::newRow("letters and accents") << "straße, perché" << "STRAßE, PERCHÉ";
        QTest::newRow("ligature") << "\uFB01ne" << "\uFB01NE";
        QTest::newRow("apostrophe n") << "\u0149a" << "\u0149A";
        QTest::newRow("outside the basic plane") << "\U00010428x" << "\U00010400X";
        // A lone surrogate is kept as it is and does not stop the following letter from being
        // raised.
        QTest::newRow("lone surrogate") << QString(QChar(0xD801)) + u'a' << QString(QChar(0xD801)) + u'A';
    }
    void upperEachCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::upperEachCharacter(text), expected);
    }

    // Each row is checked both ways: decoding the encoded text gives the original back.
    void xmlEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("all four, apostrophe stays") << "a & b < c > d \"e\" 'f'"
                                                    << "a &amp; b &lt; c &gt; d &quot;e&quot; 'f'";
        // Entities already in the text are escaped again, not kept.
        QTest::newRow("text holding an entity") << "&lt;&amp;" << "&amp;lt;&amp;amp;";
        QTest::newRow("plain text") << "Müller Straße 1" << "Müller Straße 1";
        QTest::newRow("empty") << "" << "";
    }
    void xmlEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(xmlEncode(text), encoded);
        QCOMPARE(xmlDecode(encoded), text);
    }

    void xmlDecodeIgnoresTheCaseOfEntities()
    {
        // Entity names are matched whatever their case.
        QCOMPARE(xmlDecode(QStringLiteral("&LT;b&GT; &Quot;&AMP;")), QStringLiteral("<b> \"&"));
    }

    // find is replaced only within spans that run from a start marker to the next end marker,
    // markers included; an empty marker or find leaves the text unchanged.
    void replaceBetween_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside each span only") << "a.b <x.y> c.d <e.f.g> h.i" << "<" << ">" << "." << ","
                                               << "a.b <x,y> c.d <e,f,g> h.i";
        // A start marker with no end marker after it opens no span.
        QTest::newRow("start marker without end marker") << "<a.b> <c.d" << "<" << ">" << "." << ","
                                                         << "<a,b> <c.d";
        QTest::newRow("no start marker") << "a.b>" << "<" << ">" << "." << "," << "a.b>";
        // An end marker before any start marker ends nothing.
        QTest::newRow("end marker before the start marker") << "x.y>a.b<c.d>" << "<" << ">" << "." << ","
                                                            << "x.y>a.b<c,d>";
        // With one marker for both, markers pair off in order: the first two bound a span and the
        // third has no partner.
        QTest::newRow("same marker opens and closes") << "a|b.c|d.e|f.g" << "|" << "|" << "." << ","
                                                      << "a|b,c|d.e|f.g";
        // The markers themselves lie in the span, so the start marker, being find, is replaced
        // too.
        QTest::newRow("markers belong to the span") << "<.>" << "<" << ">" << "<" << "[" << "[.>";
        // The markers are found case-blind, as replaceAll finds its text.
        QTest::newRow("markers ignore the case of the text") << "[B]x.y[/B] x.y" << "[b]" << "[/b]" << "." << ","
                                                             << "[B]x,y[/B] x.y";
        QTest::newRow("empty start marker") << "<a.b>" << "" << ">" << "." << "," << "<a.b>";
        QTest::newRow("empty end marker") << "<a.b>" << "<" << "" << "." << "," << "<a.b>";
        QTest::newRow("empty find") << "<a.b>" << "<" << ">" << "" << "," << "<a.b>";
    }
    void replaceBetween()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QCOMPARE(::replaceBetween(text, start, end, find, replacement), expected);
    }
};

QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_textutils.moc"
