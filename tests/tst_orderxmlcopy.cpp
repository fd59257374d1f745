// The order's XML copy: its exact bytes on a small database, the escaping of its values, the copy read
// back by a validating parser against a DTD of its layout, the orders that get no copy, and failures to
// write it, which are shown and logged and leave an earlier copy as it was.

#include "FakeMainServices.h"
#include "FormatSettings.h"
#include "Log.h"
#include "OrderXmlCopy.h"
#include "TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <functional>
#include <memory>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the free functions exportSingleOrder, exportOrder, attributeValue and joinedComment through
// a fake of the main window's services, then checks what they leave behind. Each test function
// gets a fresh TestFixture from init and fills a database with rows built by headerRow and
// lineRow. makeServices then binds a CopyServices to that database, to a log file and to the
// copies folder inside the fixture. Calling exportSingleOrder on the services leads back into
// their exportOrder override, which records each result. The checks read the copy's bytes, the
// log's lines, the message boxes the fixture recorded and the files in the folder, while the
// libxml2 reader and the inotify watcher give separate views of the copy's structure and of the
// files it creates.
const QString user = QStringLiteral("MARIO");
const QString order = QStringLiteral("A01-MARIO-7");
const QString version = QStringLiteral("1.0.0");

// The stand-in for the main window's services, writing the copy as the main window does, to the
// copies folder and with a log of the test.
class CopyServices : public FakeMainServices {
public:
    // Only the copies folder and the version string are set beyond what the base fake takes; agent
    // A01 and the user match the values headerRow and lineRow insert, so the inserted order
    // belongs to this user.
    CopyServices(const QString& databaseFile, const QString& logFile, const QString& folder)
        : FakeMainServices(databaseFile, QStringLiteral("A01"), user)
        , copyLog(8, false, QFile::encodeName(logFile).constData())
    {
        settings.saveSendOrdersDirectory = folder;
        versionString = version;
    }

    // Passes every argument unchanged to the free exportOrder with this fake's connection and
    // keeps its return code; results stays empty when exportOrder is never reached, as with an
    // empty order id.
    int exportOrder(Log* log, const QString& orderId, const QString& userId, const QString& customerId,
                    const QString& agentId, const QString& destinationId, const QString& softwareVersion,
                    const QString& comment, const QString& folder) override
    {
        results << ::exportOrder(connection(), log, orderId, userId, customerId, agentId, destinationId,
                                 softwareVersion, comment, folder);
        return results.last();
    }
    // Passes the fake itself, so the free exportSingleOrder reaches exportOrder through the
    // override above and its result lands in results.
    int exportSingleOrder(const QString& orderId) override { return ::exportSingleOrder(*this, orderId); }
    // getLog is const, yet the log it hands out is written to, which is why copyLog is mutable.
    Log* getLog() const override { return &copyLog; }

    // The result of each exportOrder.
    QList<int> results;

private:
    mutable Log copyLog;
};

// Turns a value into an SQL literal: a null QString becomes NULL and anything else is quoted with
// each apostrophe doubled, so l'ordine gives 'l''ordine'. An empty but non-null QString gives '',
// which is how the tests tell an empty comment from a missing one.
QString sqlText(const QString& text)
{
    return text.isNull() ? QStringLiteral("NULL") : u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Inserts the order header for the test user with agent A01, customer C100 and destination D2,
// which reappear in the copy as codice_agente, cliente and indirizzo; the id and both comments go
// through sqlText, so they may hold quotes or be NULL.
QString headerRow(const QString& orderId, const QString& comment, const QString& paymentComment)
{
    return QStringLiteral("insert into t_order (A_USER_ID, A_AGENT_ID, A_ORDER_ID, A_ORDER_TYPE, A_CUSTOMER_ID, "
                          "A_DESTINATION_ID, A_COMMENT, A_PAYMENT_COMMENT) values ('%1', 'A01', %2, '1', 'C100', "
                          "'D2', %3, %4)")
        .arg(user, sqlText(orderId), sqlText(comment), sqlText(paymentComment));
}

// Quantity, price and second discount are pasted in unquoted, so they must be SQL number literals
// such as 2.5. The first discount is fixed at 10 and has no attribute in the copy, and a null
// variant leaves Variazione out of its Riga.
QString lineRow(int lineId, const QString& orderId, const QString& itemId, const QString& variantId,
                const QString& quantity, const QString& availability, const QString& price, const QString& discount2)
{
    return QStringLiteral("insert into t_lineitem (A_LINEITEM_ID, A_USER_ID, A_ORDER_ID, A_ITEM_ID, A_VARIANT_ID, "
                          "A_QUANTITY, A_AVAILABILITY, A_PRICE, A_DISCOUNT, A_DISCOUNT2) "
                          "values (%1, '%2', %3, %4, %5, %6, %7, %8, 10, %9)")
        .arg(QString::number(lineId), user, sqlText(orderId), sqlText(itemId), sqlText(variantId), quantity,
             sqlText(availability), price, discount2);
}

// The order of the fixture: two lines, the second without a variant.
QStringList twoLineOrder(const QString& comment = QStringLiteral("Consegna & ritiro lunedì"),
                         const QString& paymentComment = QStringLiteral("Bonifico"))
{
    return {headerRow(order, comment, paymentComment),
            lineRow(1, order, "ART-1", "V01", "3", "Disponibile", "12.3456789", "0"),
            lineRow(2, order, "ART-2", QString(), "2.5", "Esaurito", "4", "7.5")};
}

QString copyName(const QString& orderId)
{
    // The name a copy is expected under: the current date as eight digits, then _ordine_, the
    // order id as it stands and .xml.
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_ordine_") + orderId
        + QStringLiteral(".xml");
}

// The texts of the log lines after their timestamp and level.
QStringList logTexts(const QString& logFile)
{
    QStringList texts;
    // Log lines end in CRLF and empty pieces are dropped; each kept line is cut after the padded
    // INFO marker, so a line without that marker yields an empty text rather than being skipped.
    const QString log = QString::fromUtf8(contentOf(logFile));
    for (const QString& line : log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        texts << line.section(QStringLiteral("INFO      "), 1);
    return texts;
}

// A value as a parser hands back an attribute: every line break and tab a blank.
QString normalisedAttribute(QString value)
{
    // A parser turns a CRLF pair into a single line feed before blanking it, so the pair must
    // become one blank; replacing it before the lone characters keeps it from becoming two. A tab
    // that attributeValue keeps also comes back from the parser as a blank.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return value.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
}

// Every attribute of both elements is declared, so an unknown one fails validation. commento and
// Variazione are #IMPLIED because the copy leaves them out when there is no comment or no variant,
// and Riga is EMPTY, so text or children inside a line are rejected.
const char* const copyDtd = R"(
<!ELEMENT Ordine (Riga*)>
<!ATTLIST Ordine id CDATA #REQUIRED cliente CDATA #REQUIRED versione_software CDATA #REQUIRED
          codice_agente CDATA #REQUIRED checksum CDATA #REQUIRED indirizzo CDATA #REQUIRED
          commento CDATA #IMPLIED>
<!ELEMENT Riga EMPTY>
<!ATTLIST Riga NrArticolo CDATA #REQUIRED Variazione CDATA #IMPLIED Quantita CDATA #REQUIRED
          Disponibilita CDATA #REQUIRED Prezzo CDATA #REQUIRED Skonto2 CDATA #REQUIRED>
)";

using Element = QMap<QString, QString>;

// Structured error callback for libxml2: the void pointer is the QStringList that
// validatedElements registers, and each message is trimmed so trailing whitespace stays out of the
// failure text.
void collectError(void* errors, xmlErrorPtr error)
{
    *static_cast<QStringList*>(errors) << QString::fromUtf8(error->message).trimmed();
}

// The copy parsed and validated against the DTD of its layout by libxml2: its elements with their
// attributes, root first; the parser's errors when the copy is not well-formed or not valid.
QList<Element> validatedElements(const QByteArray& copy, QStringList& errors)
{
    // The error handler is global to the thread, so it is set only for this parse and cleared
    // before returning; the errors list, taken by reference, outlives the call.
    xmlSetStructuredErrorFunc(&errors, collectError);
    // XML_PARSE_NONET keeps the parser off the network. The parser converts the declared
    // ISO-8859-1 bytes, so the values read back are UTF-8 and compare directly with QStrings.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(copy.constData(), int(copy.size()), "copy.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
    // The copy has no DOCTYPE, so the DTD is parsed from the in-memory text and applied by
    // xmlValidateDtd below.
    std::unique_ptr<xmlDtd, decltype(&xmlFreeDtd)> dtd(
        xmlIOParseDTD(nullptr, xmlParserInputBufferCreateMem(copyDtd, int(strlen(copyDtd)), XML_CHAR_ENCODING_UTF8),
                      XML_CHAR_ENCODING_UTF8),
        xmlFreeDtd);
    std::unique_ptr<xmlValidCtxt, decltype(&xmlFreeValidCtxt)> validation(xmlNewValidCtxt(), xmlFreeValidCtxt);
    QList<Element> elements;
    // A null document or DTD short-circuits before validation, so the validation context only ever
    // sees both present.
    if (document && dtd && xmlValidateDtd(validation.get(), document.get(), dtd.get())) {
        const xmlNode* root = xmlDocGetRootElement(document.get());
        // Only the root and its direct element children are collected. The type check skips the
        // whitespace text between lines, so the list holds the root first, then each Riga in file
        // order.
        QList<const xmlNode*> nodes{root};
        for (const xmlNode* child = root->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                nodes << child;
        for (const xmlNode* node : nodes) {
            // The key #name cannot clash with an attribute, since an XML name may not start with
            // #.
            Element element{{QStringLiteral("#name"), QString::fromUtf8(reinterpret_cast<const char*>(node->name))}};
            for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
                // With inLine set to 1, entity and character references are replaced, so &amp;
                // comes back as & and &#8364; as €; the string is freed at once because libxml2
                // allocated it.
                xmlChar* value = xmlNodeListGetString(document.get(), attribute->children, 1);
                element.insert(QString::fromUtf8(reinterpret_cast<const char*>(attribute->name)),
                               QString::fromUtf8(reinterpret_cast<const char*>(value)));
                xmlFree(value);
            }
            elements << element;
        }
    } else if (errors.isEmpty()) {
        // Even a rejection with no message reaching collectError leaves errors non-empty, so
        // callers can test errors alone.
        errors << QStringLiteral("not valid");
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return elements;
}

// The names of the files created in folder while work ran, in order.
QStringList filesCreatedDuring(const QString& folder, const std::function<void()>& work)
{
    // Non-blocking, so once the queue is empty the drain loop below stops on a failed read instead
    // of waiting for further events.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder must already exist; otherwise the test aborts through qFatal.
    if (watcher < 0 || ::inotify_add_watch(watcher, QFile::encodeName(folder).constData(), IN_CREATE) < 0)
        qFatal("cannot watch %s", qPrintable(folder));
    // Events queue while work runs and are read only afterwards. A file created and then renamed
    // during work shows up only under its first name, since a rename brings IN_MOVED_TO, not
    // IN_CREATE.
    work();
    QStringList names;
    // Aligned so each event header can be read in place; every event is a fixed header followed by
    // len bytes of padded name.
    alignas(inotify_event) char events[4096];
    for (ssize_t size = 0; (size = ::read(watcher, events, sizeof events)) > 0;) {
        for (ssize_t offset = 0; offset < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + offset);
            // Events about the watched folder itself carry no name, so a zero length is skipped.
            if (event->len > 0)
                names << QFile::decodeName(event->name);
            // With the 16-byte Linux header and a name padded to 32 bytes, the next event starts
            // 48 bytes further on.
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watcher);
    return names;
}

// One value per way of making the write fail, chosen in failureIsShownAndLogged;
// Q_DECLARE_METATYPE below lets QTest carry it in a data column.
enum class Failure { FolderWithoutParent, NameTakenByFolder, DiskLimitReached };

} // namespace

Q_DECLARE_METATYPE(Failure)

class TestOrderXmlCopy : public QObject {
    Q_OBJECT

private slots:
    // Each test function gets its own fixture, so folders, databases and logs never carry over
    // from one to the next.
    void init() { fixture = std::make_unique<TestFixture>(); }
    void cleanup()
    {
        // The services go before the fixture because they hold a log and a database whose paths
        // lie inside it.
        services.reset();
        fixture.reset();
        // copyHasTheLayoutsBytes changes formatSettings(), so setFixedFormats runs after every
        // test function, failed ones included.
        setFixedFormats();
    }

    // The four markup characters become entities, while the apostrophe stays because attributes
    // are quoted with double quotes. Every kind of line break becomes CRLF, and a CRLF pair stays
    // one break. Latin-1 letters stay single bytes and anything above becomes a decimal reference:
    // € (U+20AC) gives &#8364;, and the emoji's surrogate pair gives a single &#128512;.
    void attributeValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain text unchanged") << "ART-1/B_2.5 x;y" << QByteArray("ART-1/B_2.5 x;y");
        QTest::newRow("ampersand") << "A & B" << QByteArray("A &amp; B");
        QTest::newRow("entity text encoded again") << "&amp;" << QByteArray("&amp;amp;");
        QTest::newRow("angle brackets") << "<b>" << QByteArray("&lt;b&gt;");
        QTest::newRow("double quote") << "12\" pollici" << QByteArray("12&quot; pollici");
        QTest::newRow("apostrophe stays") << "l'ordine" << QByteArray("l'ordine");
        QTest::newRow("line feed") << "a\nb" << QByteArray("a\r\nb");
        QTest::newRow("carriage return") << "a\rb" << QByteArray("a\r\nb");
        QTest::newRow("CR LF stays one break") << "a\r\nb\n\nc" << QByteArray("a\r\nb\r\n\r\nc");
        QTest::newRow("tab stays") << "a\tb" << QByteArray("a\tb");
        QTest::newRow("Latin-1 as one byte") << "città è ü ÿ" << QByteArray("citt\xe0 \xe8 \xfc \xff");
        QTest::newRow("beyond Latin-1") << "5 € – Ω" << QByteArray("5 &#8364; &#8211; &#937;");
        QTest::newRow("beyond the basic plane") << "ok 😀" << QByteArray("ok &#128512;");
        // Characters XML cannot carry, such as U+0001 or a lone surrogate, come out as &#65533;,
        // the replacement character, and never as a reference a reader would reject.
        QTest::newRow("control character") << QString(QStringLiteral("a") + QChar(1) + QStringLiteral("b"))
                                           << QByteArray("a&#65533;b");
        QTest::newRow("unpaired surrogate") << QString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"))
                                            << QByteArray("a&#65533;b");
        // The empty string maps to an empty array; QByteArray equality ignores the difference
        // between null and empty.
        QTest::newRow("empty") << "" << QByteArray();
    }
    void attributeValue()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(::attributeValue(value), expected);
    }

    // The rows fix where the colon goes: it is left out when there is no payment comment and in
    // the 150/100 row, while the 149/100 and 150/99 rows and an empty comment keep it.
    void joinedComment_data()
    {
        QTest::addColumn<int>("commentLength");
        QTest::addColumn<int>("paymentLength");
        QTest::addColumn<QString>("separator");
        QTest::newRow("both short") << 10 << 10 << ":";
        QTest::newRow("comment 149, payment 100") << 149 << 100 << ":";
        QTest::newRow("comment 150, payment 99") << 150 << 99 << ":";
        QTest::newRow("comment 150, payment 100") << 150 << 100 << "";
        QTest::newRow("empty comment") << 0 << 8 << ":";
        QTest::newRow("no payment comment") << 10 << 0 << "";
        QTest::newRow("neither") << 0 << 0 << "";
    }
    void joinedComment()
    {
        QFETCH(int, commentLength);
        QFETCH(int, paymentLength);
        QFETCH(QString, separator);
        const QString comment(commentLength, u'c');
        const QString payment(paymentLength, u'p');
        // The expected value joins both full texts, so at these lengths joinedComment must cut
        // neither; a row decides only whether the colon sits between them.
        QCOMPARE(::joinedComment(comment, payment), comment + separator + payment);
    }
    // One row per decimal separator: both lines' numbers take formatSettings' separator, while 3,
    // 4 and 0 get no decimals at all.
    void copyHasTheLayoutsBytes_data()
    {
        QTest::addColumn<QChar>("decimalSeparator");
        QTest::addColumn<QByteArray>("numbers1");
        QTest::addColumn<QByteArray>("numbers2");
        QTest::newRow("SQLite: point") << QChar(u'.') << QByteArray("Quantita=\"3\" Disponibilita=\"Disponibile\" "
                                                                    "Prezzo=\"12.34568\" Skonto2=\"0\"")
                                       << QByteArray("Quantita=\"2.5\" Disponibilita=\"Esaurito\" Prezzo=\"4\" "
                                                     "Skonto2=\"7.5\"");
        QTest::newRow("Oracle: comma") << QChar(u',') << QByteArray("Quantita=\"3\" Disponibilita=\"Disponibile\" "
                                                                    "Prezzo=\"12,34568\" Skonto2=\"0\"")
                                       << QByteArray("Quantita=\"2,5\" Disponibilita=\"Esaurito\" Prezzo=\"4\" "
                                                     "Skonto2=\"7,5\"");
    }
    void copyHasTheLayoutsBytes()
    {
        QFETCH(QChar, decimalSeparator);
        QFETCH(QByteArray, numbers1);
        QFETCH(QByteArray, numbers2);
        makeServices(twoLineOrder());
        // Set after makeServices and before the export, so only the writing of numbers sees it.
        formatSettings().decimalSeparator = decimalSeparator;

        QCOMPARE(services->exportSingleOrder(order), 0);

        QCOMPARE(services->results, QList<int>{0});
        const QByteArray expected =
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
            "<Ordine id=\"A01-MARIO-7\" cliente=\"C100\" versione_software=\"1.0.0\" codice_agente=\"A01\" "
            "checksum=\"\" indirizzo=\"D2\" commento=\"Consegna &amp; ritiro luned\xec:Bonifico\">\r\n"
            "  <Riga NrArticolo=\"ART-1\" Variazione=\"V01\" "
            + numbers1 + " />\r\n  <Riga NrArticolo=\"ART-2\" " + numbers2 + " />\r\n</Ordine>\r\n";
        QCOMPARE(contentOf(copyPath(order)), expected);
        // The log holds exactly these two lines, the path line before the success line.
        QCOMPARE(logTexts(logFile()),
                 QStringList({"TMainForm::exportOrder() Filename for order " + order + " is " + copyPath(order),
                              "TMainForm::exportOrder() Order " + order + " exported successfully."}));
        // A written copy brings up no message box.
        QVERIFY(fixture->boxes.boxes.isEmpty());
    }

    // An empty comment still gives commento, with a leading colon, when there is a payment
    // comment; with both null the attribute is absent.
    void commentAttributeOnlyWithAComment_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("paymentComment");
        QTest::addColumn<QByteArray>("rootEnd");
        QTest::newRow("payment comment only")
            << "" << "Contanti" << QByteArray("indirizzo=\"D2\" commento=\":Contanti\">");
        QTest::newRow("comment only") << "Urgente" << QString() << QByteArray("indirizzo=\"D2\" commento=\"Urgente\">");
        QTest::newRow("no comments") << QString() << QString() << QByteArray("indirizzo=\"D2\">");
    }
    void commentAttributeOnlyWithAComment()
    {
        QFETCH(QString, comment);
        QFETCH(QString, paymentComment);
        QFETCH(QByteArray, rootEnd);
        makeServices(twoLineOrder(comment, paymentComment));
        services->exportSingleOrder(order);
        // Requiring the first Riga right after the root's end proves that no attribute follows
        // indirizzo or commento.
        QVERIFY(contentOf(copyPath(order)).contains(rootEnd + "\r\n  <Riga "));
    }

    // An empty id stops before exportOrder is called. A t_order_export row for the same user makes
    // exportOrder return 0 with no file and no log line, while a row for another user does not
    // hold the copy back. Only an order without lines logs its own message.
    void orderWithoutCopy_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("log");
        const QString taken = QStringLiteral("insert into t_order_export (A_USER_ID, A_ORDER_ID) values ('%1', '%2')");
        QTest::newRow("new order: empty id") << "" << twoLineOrder() << false << QStringList();
        QTest::newRow("taken over by the company")
            << order << twoLineOrder() + QStringList{taken.arg(user, order)} << false << QStringList();
        QTest::newRow("listed for another user only")
            << order << twoLineOrder() + QStringList{taken.arg("LUIGI", order)} << true
            << QStringList{"Filename for order " + order + " is ", "Order " + order + " exported successfully."};
        QTest::newRow("no lines") << order << QStringList{headerRow(order, "x", "y")} << false
                                  << QStringList{"Order " + order + " is empty. Will be set to exported."};
    }
    void orderWithoutCopy()
    {
        QFETCH(QString, orderId);
        QFETCH(QStringList, statements);
        QFETCH(bool, written);
        QFETCH(QStringList, log);
        makeServices(statements);

        QCOMPARE(services->exportSingleOrder(orderId), 0);

        // Every row but the empty id reaches exportOrder exactly once, with result 0.
        QCOMPARE(services->results, orderId.isEmpty() ? QList<int>() : QList<int>{0});
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), written ? 1 : 0);
        const QStringList texts = logTexts(logFile());
        QCOMPARE(texts.size(), log.size());
        // Log lines are compared by prefix because the first one goes on with the copy path.
        for (qsizetype i = 0; i < log.size(); ++i)
            QVERIFY2(texts[i].startsWith("TMainForm::exportOrder() " + log[i]), qPrintable(texts[i]));
    }

    // The copy's name depends only on the date and the order, so a second export on the same day
    // overwrites the first; Hidden is listed so that a leftover temporary file would also fail the
    // comparison.
    void sameDayCopyReplacesTheFirst()
    {
        makeServices(twoLineOrder());
        services->exportSingleOrder(order);
        // Changing a quantity between the two exports shows that the file holds the second
        // export's data.
        TestFixture::execute(database, {"update t_lineitem set A_QUANTITY = 9 where A_LINEITEM_ID = 1"});
        services->exportSingleOrder(order);
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{copyName(order)});
        QVERIFY(contentOf(copyPath(order)).contains("Variazione=\"V01\" Quantita=\"9\" "));
    }

    // A writer killed while writing a copy leaves its temporary file "<copy>.quorlaAgent-XXXXXX"; the
    // next copy written into the folder removes it, and none of the agent's own files, whatever its name.
    void unfinishedCopiesAreRemoved_data()
    {
        // The rows outline the name that gets removed: eight date digits, _ordine_, any text,
        // .xml, the marker and exactly six letters or digits. Each false row breaks one of these
        // parts.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("this copy's") << copyName(order) + ".quorlaAgent-x1Y2z3" << true;
        QTest::newRow("another order's of another day") << "20240101_ordine_7.xml.quorlaAgent-Ab3dE9" << true;
        QTest::newRow("a finished copy") << "20240101_ordine_7.xml" << false;
        QTest::newRow("the agent's backup") << copyName(order) + ".backup" << false;
        QTest::newRow("the agent's old copy") << copyName(order) + ".old123" << false;
        QTest::newRow("the agent's notes") << "20230115_ordine_mynotes.xml.orig01" << false;
        QTest::newRow("six characters without the marker") << "20240101_ordine_7.xml.Ab3dE9" << false;
        QTest::newRow("five characters") << "20240101_ordine_7.xml.quorlaAgent-Ab3dE" << false;
        QTest::newRow("seven characters") << "20240101_ordine_7.xml.quorlaAgent-Ab3dE9z" << false;
        QTest::newRow("not a letter or digit") << "20240101_ordine_7.xml.quorlaAgent-Ab-dE9" << false;
        QTest::newRow("no date") << "2024_ordine_7.xml.quorlaAgent-Ab3dE9" << false;
        QTest::newRow("another file's") << "notes.xml.quorlaAgent-Ab3dE9" << false;
        QTest::newRow("another extension") << "20240101_ordine_7.txt.quorlaAgent-Ab3dE9" << false;
    }
    void unfinishedCopiesAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        makeServices(twoLineOrder());
        // The length is given because the bytes hold a NUL, which would otherwise end the array
        // early; the content is a cut-off copy, as a killed writer might leave.
        const QByteArray content("<?xml version=\"1.0\" enc\r\n\0\xe8", 27);
        const QString file = fixture->writeFile(QStringLiteral("copies/") + name, content);

        QCOMPARE(services->exportSingleOrder(order), 0);

        // A removed file reads back as the text contentOf gives for an unreadable file; a kept
        // file must be untouched byte for byte.
        QCOMPARE(contentOf(file), removed ? QByteArray("<unreadable>") : content);
        // The new copy is complete whether or not a leftover was removed.
        QVERIFY(contentOf(copyPath(order)).endsWith("</Ordine>\r\n"));
    }

    // The name a copy is written under until it is complete is one that the next copy removes when a
    // killed writer left it behind.
    void ownUnfinishedCopyIsRemoved()
    {
        makeServices(twoLineOrder());
        // The folder is made first because the inotify watch needs it to exist.
        QVERIFY(QDir().mkpath(folder()));
        const QStringList created = filesCreatedDuring(folder(), [this] { services->exportSingleOrder(order); });
        // A single creation starting with the copy name and a dot shows that the copy is written
        // under a temporary name and renamed, since the rename adds no creation event.
        QCOMPARE(created.size(), 1);
        QVERIFY2(created[0].startsWith(copyName(order) + u'.'), qPrintable(created[0]));
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{copyName(order)});
        // A file under that exact temporary name is planted as a killed writer's leftover; the
        // second export must remove it and leave only the finished copy.
        const QString leftover = fixture->writeFile(QStringLiteral("copies/") + created[0], "<?xml");

        QCOMPARE(services->exportSingleOrder(order), 0);

        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{copyName(order)});
    }

    // A new copy is made as any new file of the user; one that replaces another keeps its permissions.
    void copyPermissions_data()
    {
        // A new copy follows the umask 022 set in the test, which gives 0644. An existing copy's
        // mode must survive the replacement, including a group write bit that the umask would
        // drop.
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<uint>("mode");
        QTest::newRow("new copy") << false << 0644u;
        QTest::newRow("replacing a private copy") << true << 0600u;
        QTest::newRow("replacing a copy the group may write") << true << 0664u;
    }
    void copyPermissions()
    {
        QFETCH(bool, earlier);
        QFETCH(uint, mode);
        makeServices(twoLineOrder());
        if (earlier) {
            const QString earlierCopy = fixture->writeFile(QStringLiteral("copies/") + copyName(order), "earlier");
            QVERIFY(::chmod(QFile::encodeName(earlierCopy).constData(), mode) == 0);
        }
        // The umask is changed only around the export and restored before any check, so a failing
        // check cannot leave it changed for later tests.
        const mode_t savedMask = ::umask(022);

        services->exportSingleOrder(order);

        ::umask(savedMask);
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(copyPath(order)).constData(), &status) == 0);
        // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
        // type.
        QCOMPARE(uint(status.st_mode & 07777), mode);
        QVERIFY(contentOf(copyPath(order)).endsWith("</Ordine>\r\n"));
    }

    // What an agent may type or the company may send: the copy stays valid and gives every value back.
    void hostileValuesAreReadBack()
    {
        // The id, item and variant hold each markup character, letters beyond Latin-1 and an
        // emoji; through copyPath the id also ends up in the file name.
        const QString orderId = QStringLiteral("A01-<&\"'>-é€😀");
        const QString itemId = QStringLiteral("ART<1>&\"2\"ß€");
        QString comment;
        // Appends numbered sentences holding quotes, &, <, €, a CRLF and a reversed LF CR pair
        // until there are at least 750 characters, then cuts to exactly 750.
        for (int i = 0; comment.size() < 750; ++i)
            comment += QStringLiteral("Riga %1: \"prezzo\" & <sconto> 5€,\r\nvedi l'altra\n\r").arg(i);
        comment.truncate(750);
        const QString payment = QStringLiteral("Pagherà & \"subito\"");
        makeServices({headerRow(orderId, comment, payment),
                      lineRow(1, orderId, itemId, "V<&>", "1", "Disp. \"a\" & <b>", "1", "0")});

        QCOMPARE(services->exportSingleOrder(orderId), 0);

        const QByteArray copy = contentOf(copyPath(orderId));
        // Each line feed must belong to a CRLF pair and no two CRs or two LFs may be adjacent, so
        // the value's breaks were converted one for one.
        QVERIFY(!copy.contains("\n\n") && !copy.contains("\r\r") && copy.count('\n') == copy.count("\r\n"));
        QStringList errors;
        const QList<Element> elements = validatedElements(copy, errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(elements.size(), 2);
        QCOMPARE(elements[0].value("id"), orderId);
        // The joined value is compared after the parser's attribute normalisation, so each break
        // in the comment counts as one blank.
        QCOMPARE(elements[0].value("commento"), normalisedAttribute(comment + u':' + payment));
        QCOMPARE(elements[1].value("NrArticolo"), itemId);
        QCOMPARE(elements[1].value("Variazione"), QStringLiteral("V<&>"));
        QCOMPARE(elements[1].value("Disponibilita"), QStringLiteral("Disp. \"a\" & <b>"));
    }

    void layoutIsValid()
    {
        makeServices(twoLineOrder());
        services->exportSingleOrder(order);
        QStringList errors;
        const QList<Element> elements = validatedElements(contentOf(copyPath(order)), errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        // Three elements, the root and both lines; the parser hands back ì and & decoded from the
        // ISO-8859-1 byte and the entity.
        QCOMPARE(elements.size(), 3);
        QCOMPARE(elements[0].value("commento"), QStringLiteral("Consegna & ritiro lunedì:Bonifico"));
        QCOMPARE(elements[2].value("#name"), QStringLiteral("Riga"));
        QVERIFY(!elements[2].contains("Variazione"));
    }

    // The reader that the tests above trust finds the faults that a copy could have.
    void readerRejectsBrokenCopies_data()
    {
        // Each row breaks either well-formedness (a bare &, a quote that ends the value early, a
        // reference to U+0001, which XML 1.0 forbids) or the DTD (a Riga without its required
        // NrArticolo, an undeclared attribute), so validatedElements must fail in both ways.
        QTest::addColumn<QByteArray>("copy");
        const QByteArray root = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Ordine id=\"1\" cliente=\"C\" "
                                "versione_software=\"1.0.0\" codice_agente=\"A\" checksum=\"\" indirizzo=\"D\"";
        QTest::newRow("raw ampersand") << root + " commento=\"A & B\">\r\n</Ordine>\r\n";
        QTest::newRow("raw quote") << root + " commento=\"12\" pollici\">\r\n</Ordine>\r\n";
        QTest::newRow("control character reference") << root + " commento=\"&#1;\">\r\n</Ordine>\r\n";
        QTest::newRow("line without its article") << root + ">\r\n  <Riga Quantita=\"1\" Disponibilita=\"\" "
                                                             "Prezzo=\"1\" Skonto2=\"0\" />\r\n</Ordine>\r\n";
        QTest::newRow("unknown attribute") << root + " extra=\"\">\r\n</Ordine>\r\n";
    }
    void readerRejectsBrokenCopies()
    {
        QFETCH(QByteArray, copy);
        QStringList errors;
        // A rejected copy yields no elements at all and at least one error text.
        QVERIFY(validatedElements(copy, errors).isEmpty());
        QVERIFY(!errors.isEmpty());
    }

    void failureIsShownAndLogged_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::newRow("folder without parent") << Failure::FolderWithoutParent;
        QTest::newRow("name taken by a folder") << Failure::NameTakenByFolder;
        QTest::newRow("disk limit reached") << Failure::DiskLimitReached;
    }
    void failureIsShownAndLogged()
    {
        QFETCH(Failure, failure);
        makeServices(twoLineOrder());
        const QByteArray earlierCopy = "an earlier copy";
        QString expectedText;
        std::unique_ptr<FileSizeLimit> limit;
        switch (failure) {
        case Failure::FolderWithoutParent:
            // The copies folder is set beneath a directory that does not exist, and the expected
            // text is the one about creating the folder.
            services->settings.saveSendOrdersDirectory = fixture->path(QStringLiteral("missing/copies"));
            expectedText = QStringLiteral("Errore creazione cartella con le copie dei carrelli/ordini.");
            break;
        case Failure::NameTakenByFolder:
            // A directory at the copy's own path blocks the write; the expected message names the
            // path and may go on after the line break.
            QVERIFY(QDir().mkpath(copyPath(order)));
            expectedText = "Errore scrittura copia del carrello/ordine: " + copyPath(order) + '\n';
            break;
        case Failure::DiskLimitReached:
            // An earlier copy is planted so the checks below can prove that it survives the failed
            // write.
            fixture->writeFile(QStringLiteral("copies/") + copyName(order), earlierCopy);
            // The new copy outgrows the limit; the log stays below it.
            TestFixture::execute(database, {"update t_order set A_COMMENT = '" + QString(4000, u'x') + "'"});
            // The limit object lives only through the export and is reset straight after it,
            // before anything is read back.
            limit = std::make_unique<FileSizeLimit>(3000);
            expectedText = "Errore scrittura copia del carrello/ordine: " + copyPath(order) + '\n';
            break;
        }

        QCOMPARE(services->exportSingleOrder(order), 0);
        limit.reset();

        // The failure shows as exportOrder returning 1, while exportSingleOrder still returns 0.
        QCOMPARE(services->results, QList<int>{1});
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const MessageBoxRequest& box = fixture->boxes.boxes.first();
        // The box text must start with the expected one, so further detail may follow it.
        QVERIFY2(box.text.startsWith(expectedText) && box.text.size() > expectedText.size() - 1, qPrintable(box.text));
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.caption, QStringLiteral("Errore"));
        QCOMPARE(box.buttons, QList<int>{MsgOk});
        // The last log line repeats the message box text.
        QCOMPARE(logTexts(logFile()).last(), "TMainForm::exportOrder() " + box.text);
        if (failure == Failure::DiskLimitReached) {
            // The earlier copy keeps its bytes, and no temporary file remains beside it.
            QCOMPARE(contentOf(copyPath(order)), earlierCopy);
            QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{copyName(order)});
        }
    }

private:
    // Database and services are built per test from the row's statements; the copies folder is not
    // created here, so the export or the test makes it.
    void makeServices(const QStringList& statements)
    {
        database = fixture->createDatabase(QStringLiteral("local.db"), statements);
        services = std::make_unique<CopyServices>(database, logFile(), folder());
    }
    QString folder() const { return fixture->path(QStringLiteral("copies")); }
    QString logFile() const { return fixture->path(QStringLiteral("trace.log")); }
    // Joins folder and copyName with a slash, matching the path the export logs.
    QString copyPath(const QString& orderId) const { return folder() + u'/' + copyName(orderId); }

    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<CopyServices> services;
    // Path returned by createDatabase, kept for TestFixture::execute when a test changes rows
    // after the first export.
    QString database;
};

QTEST_MAIN(TestOrderXmlCopy)
#include "tst_orderxmlcopy.moc"
