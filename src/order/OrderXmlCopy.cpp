/*
 * Builds an XML copy of an order from its header values and its t_lineitem rows, and writes it to
 * a dated file in a copies folder. exportSingleOrder reads the t_order rows for an id and hands
 * each one, with its comments joined, to services.exportOrder. exportOrder skips orders listed in
 * t_order_export and orders without lines, and creates the folder when it is missing. It then
 * builds the whole text in memory through orderCopy and lineElement, removes leftover temporary
 * files and writes through a temporary name. Every attribute value passes through attributeValue,
 * and failures are both shown in an error box and logged.
 */
#include "OrderXmlCopy.h"

#include "Connection.h"
#include "DataSet.h"
#include "FormatSettings.h"
#include "Log.h"
#include "MainDefinitions.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "ReplaceFile.h"
#include "TextUtils.h"
#include "Translation.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Prefixed to every log line written here.
const QString exportOperation = QStringLiteral("TMainForm::exportOrder()");

// The encoding declared here must match the bytes that latin1WithReferences produces; the CR LF
// keeps the whole file on one line-ending style.
const QByteArray declaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n");

using Attributes = std::vector<std::pair<const char*, QString>>;

void writeLog(Log* log, const QString& text)
{
    // A null log silently drops the line; both parts are converted to UTF-8 for the "%s" format.
    if (log)
        log->write(LogInfo, "%s %s", exportOperation.toUtf8().constData(), text.toUtf8().constData());
}

void reportFailure(Log* log, const QString& text)
{
    // The box comes first, so the log line is written only after the box has been shown.
    showError(text);
    writeLog(log, text);
}

QString withCrLf(QString text)
{
    // Every break is first reduced to LF so that an existing CR LF is not doubled: "a\r\nb\rc"
    // becomes "a\nb\nc" and then "a\r\nb\r\nc". Replacing a lone CR before CR LF would turn each
    // CR LF into two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Control characters other than tab, CR and LF, and the non-characters U+FFFE and U+FFFF, cannot stand
// in an XML document, not even as references.
bool isXmlCharacter(char32_t character)
{
    // Surrogates (0xD800 to 0xDFFF) fall in neither range, so they are refused here as well.
    return character == u'\t' || character == u'\n' || character == u'\r'
        || (character >= 0x20 && character <= 0xD7FF) || (character >= 0xE000 && character <= 0xFFFD)
        || (character >= 0x10000 && character <= 0x10FFFF);
}

// Latin-1 bytes; a character beyond it becomes "&#N;", one that XML cannot hold the replacement
// character's reference (so do unpaired surrogates, which the conversion to code points replaces).
QByteArray latin1WithReferences(const QString& text)
{
    QByteArray bytes;
    // One byte per UTF-16 unit is the least the result can need; references only make it longer.
    bytes.reserve(text.size());
    // toUcs4 joins surrogate pairs into one code point, so U+1F600 becomes the single reference
    // "&#128512;". The number is decimal: "é" (0xE9) stays the one byte 0xE9, while "€" (U+20AC)
    // becomes "&#8364;".
    for (char32_t character : text.toUcs4()) {
        if (!isXmlCharacter(character))
            character = QChar::ReplacementCharacter;
        if (character <= 0xFF)
            bytes += static_cast<char>(character);
        else
            bytes += "&#" + QByteArray::number(static_cast<uint>(character)) + ';';
    }
    return bytes;
}

QByteArray attributeText(const Attributes& attributes)
{
    QByteArray text;
    // Each pair becomes ` name="value"` with a leading space, so an empty list gives empty text
    // and the result can follow an element name directly. Names are written unencoded, while
    // values go through attributeValue.
    for (const auto& [name, value] : attributes)
        text += ' ' + QByteArray(name) + "=\"" + attributeValue(value) + '"';
    return text;
}

// The price to five decimals, a tie going to the even number.
double roundedPrice(double price)
{
    // std::nearbyint follows the current rounding mode, which gives the tie to the even number by
    // default. For example, 12.3456789 becomes 1234567.89, then 1234568, then 12.34568.
    return std::nearbyint(price * 100000) * 0.00001;
}

// Any row for this user and order counts as taken over; the order itself is not compared.
bool isTakenOver(Connection& connection, const QString& userId, const QString& orderId)
{
    Query TmpADOQuery(&connection);
    TmpADOQuery.setSql(
        QStringLiteral("select * from t_order_export where a_user_id = :uid and a_order_id = :oid"));
    TmpADOQuery.setParam(QStringLiteral("uid"), userId);
    TmpADOQuery.setParam(QStringLiteral("oid"), orderId);
    TmpADOQuery.open();
    return TmpADOQuery.recordCount() > 0;
}

void addLines(Query& query, std::initializer_list<const char*> lines)
{
    // Each text is added as a separate SQL line, converted from Latin-1.
    for (const char* line : lines)
        query.addSql(QString::fromLatin1(line));
}

// The order's lines in the database's order.
void openLines(Query& LineItemADOQuery, const QString& userId, const QString& orderId)
{
    // coalesce turns NULL quantity, price and discount into 0, and the cast to float lets asFloat
    // read them.
    addLines(LineItemADOQuery, {"select ",
                                "    A_ITEM_ID,",
                                "    A_VARIANT_ID,",
                                "    cast(coalesce(A_QUANTITY,0) as float) as A_QUANTITY,",
                                "    A_AVAILABILITY,",
                                "    cast(coalesce(A_PRICE,0) as float) as A_PRICE,",
                                "    cast(coalesce(A_DISCOUNT2,0) as float) as A_DISCOUNT2",
                                "from t_lineitem ",
                                "where a_user_id = :UID",
                                "and a_order_id = :OID"});
    LineItemADOQuery.setParam(QStringLiteral("UID"), userId);
    LineItemADOQuery.setParam(QStringLiteral("OID"), orderId);
    LineItemADOQuery.open();
}

QByteArray lineElement(const Query& line)
{
    // The attributes are written in this fixed order, and Variazione is left out when the variant
    // is empty. Only the price is rounded; the quantity and the discount are formatted as stored.
    Attributes attributes{{"NrArticolo", line.asString(QStringLiteral("A_ITEM_ID"))}};
    const QString variant = line.asString(QStringLiteral("A_VARIANT_ID"));
    if (!variant.isEmpty())
        attributes.emplace_back("Variazione", variant);
    attributes.emplace_back("Quantita", floatToText(line.asFloat(QStringLiteral("A_QUANTITY"))));
    attributes.emplace_back("Disponibilita", line.asString(QStringLiteral("A_AVAILABILITY")));
    attributes.emplace_back("Prezzo", floatToText(roundedPrice(line.asFloat(QStringLiteral("A_PRICE")))));
    attributes.emplace_back("Skonto2", floatToText(line.asFloat(QStringLiteral("A_DISCOUNT2"))));
    return "  <Riga" + attributeText(attributes) + " />\r\n";
}

// The whole file: the declaration, the root element and one element per line, lines ending in CR LF.
QByteArray orderCopy(const Attributes& root, Query& lines)
{
    QByteArray copy = declaration + "<Ordine" + attributeText(root) + ">\r\n";
    // Reads from the query's current row to its end, so it relies on the query having just been
    // opened, and it leaves the query at eof.
    for (; !lines.eof(); lines.next())
        copy += lineElement(lines);
    return copy + "</Ordine>\r\n";
}

QString copyFileName(const QString& folder, const QString& orderId)
{
    // Uses the current day, so a second copy of the same order on the same day targets the same
    // name, "<folder>/yyyyMMdd_ordine_<id>.xml".
    return folder + u'/' + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_ordine_")
        + orderId + QStringLiteral(".xml");
}

// A copy is written as "<copy>.quorlaAgent-XXXXXX" first, a name that only the program makes, and
// renamed when complete; a writer that died meanwhile leaves that file behind, which nothing else would
// ever remove. Only names of exactly that form go: the agent's own files of the folder stay, whatever
// they are called.
QString unfinishedPrefix(const QString& copyName)
{
    // removeUnfinishedCopies matches exactly this prefix followed by six letters or digits.
    return copyName + u'.' + programName + u'-';
}

void removeUnfinishedCopies(const QString& folder)
{
    // Built once; escaping programName makes a dot in it match only a dot. The anchors make the
    // whole name match, not just part of it.
    static const QRegularExpression unfinished(QStringLiteral("^[0-9]{8}_ordine_.+\\.xml\\.")
                                               + QRegularExpression::escape(programName)
                                               + QStringLiteral("-[A-Za-z0-9]{6}$"));
    QDir copies(folder);
    // Hidden files are listed as well, while symbolic links and folders are never removed whatever
    // their names.
    for (const QString& name : copies.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (unfinished.match(name).hasMatch())
            copies.remove(name);
    }
}

} // namespace

QString joinedComment(const QString& comment, const QString& paymentComment)
{
    // With no payment comment, the comment is returned alone; an empty comment with a payment
    // comment gives ":payment".
    if (paymentComment.isEmpty())
        return comment;
    // A 149-character comment always gets the colon; a 200-character comment with a 120-character
    // payment comment is joined without one.
    if (comment.size() < 150 || paymentComment.size() < 100)
        return comment + u':' + paymentComment;
    return comment + paymentComment;
}

QByteArray attributeValue(const QString& value)
{
    // The result is meant to sit between double quotes in an attribute.
    return latin1WithReferences(withCrLf(xmlEncode(value)));
}

int exportSingleOrder(MainServices& services, const QString& orderId)
{
    Log* log = services.getLog();
    const QString version = services.getVersionString();
    Query OrderADOQuery(&services.connection());
    // Selects by order id alone, without the user.
    addLines(OrderADOQuery, {"select * from t_order ", "where ", "a_order_id = :ID"});
    OrderADOQuery.setParam(QStringLiteral("ID"), orderId);
    OrderADOQuery.open();
    // Reads the named column of the query's current row.
    const auto field = [&OrderADOQuery](const char* name) {
        return OrderADOQuery.asString(QString::fromLatin1(name));
    };
    // Each header row leads to one call; the call's result is discarded, so a failed copy still
    // gives 0.
    for (; !OrderADOQuery.eof(); OrderADOQuery.next())
        services.exportOrder(log, orderId, field("a_user_id"), field("a_customer_id"), field("a_agent_id"),
                             field("a_destination_id"), version,
                             joinedComment(field("a_comment"), field("a_payment_comment")),
                             services.getSettings().saveSendOrdersDirectory);
    return 0;
}

int exportOrder(Connection& connection, Log* log, const QString& orderId, const QString& userId,
                const QString& customerId, const QString& agentId, const QString& destinationId,
                const QString& softwareVersion, const QString& comment, const QString& folder)
{
    // Checked before anything else, so a taken-over order does not even get its folder created.
    if (isTakenOver(connection, userId, orderId))
        return 0;
    // mkdir creates only the last level, so a missing parent folder makes this fail.
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        reportFailure(log, _("Errore creazione cartella con le copie dei carrelli/ordini."));
        return 1;
    }
    Query LineItemADOQuery(&connection);
    openLines(LineItemADOQuery, userId, orderId);
    // Reported as success (0), so the caller cannot tell an empty order from a written copy.
    if (LineItemADOQuery.isEmpty()) {
        writeLog(log, QStringLiteral("Order ") + orderId + QStringLiteral(" is empty. Will be set to exported."));
        return 0;
    }
    // checksum is always written, with an empty value; commento is added at the end only when
    // there is a comment.
    Attributes root{{"id", orderId},
                    {"cliente", customerId},
                    {"versione_software", softwareVersion},
                    {"codice_agente", agentId},
                    {"checksum", QString()},
                    {"indirizzo", destinationId}};
    if (!comment.isEmpty())
        root.emplace_back("commento", comment);
    // The whole text is built before any file is touched.
    const QByteArray copy = orderCopy(root, LineItemADOQuery);
    const QString fileName = copyFileName(folder, orderId);
    writeLog(log, QStringLiteral("Filename for order ") + orderId + QStringLiteral(" is ") + fileName);
    // Removes the leftovers of every order in the folder, not only this one.
    removeUnfinishedCopies(folder);
    // Writes under a name starting with the prefix, then puts it in place as fileName; a non-empty
    // result is the error text.
    const QString error = replaceFileThrough(unfinishedPrefix(fileName), fileName, copy);
    if (!error.isEmpty()) {
        reportFailure(log, _("Errore scrittura copia del carrello/ordine: ") + fileName + u'\n' + error);
        return 1;
    }
    writeLog(log, QStringLiteral("Order ") + orderId + QStringLiteral(" exported successfully."));
    return 0;
}
