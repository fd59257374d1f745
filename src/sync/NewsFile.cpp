/*
 * Reads the update server's news XML into a NewsFile using pugixml. Content that starts with a
 * byte-order mark is parsed as it is; any other content is first turned into UTF-8. A parse fault
 * or a missing required attribute throws FormatError, and readNewsFile turns that into
 * NewsFile::error while keeping the groups appended before it. NewsReader walks the root element's
 * children: non-empty "updates" elements supply the update text and link, and non-empty "messages"
 * elements add one group per non-empty "group". newsSyntaxError reuses the same parse to vet
 * fetched content.
 */
#include "NewsFile.h"

#include "PlatformError.h"

#include <QFile>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <stdexcept>
#include <string_view>

namespace {

// A local type, so readNewsFile and newsSyntaxError catch only format faults and let every other
// exception pass.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& text)
        : std::runtime_error(text.toStdString())
    {
    }
};

QString textOf(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

bool startsWithByteOrderMark(const QByteArray& content)
{
    return content.startsWith("\xEF\xBB\xBF") || content.startsWith("\xFE\xFF") || content.startsWith("\xFF\xFE");
}

// A byte-order mark decides; otherwise the file is UTF-8 when it reads as UTF-8, and else in the
// code page of the company's Windows machines, windows-1252.
QByteArray inUtf8(const QByteArray& content)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoded text is discarded; decoding the whole buffer only serves to learn whether any
    // byte sequence was invalid UTF-8.
    [[maybe_unused]] const QString decoded = utf8(content);
    if (!utf8.hasError())
        return content;
    QStringDecoder windows1252("windows-1252");
    // The result is UTF-8 either way, which lets parse tell pugixml encoding_utf8 for unmarked
    // content.
    return QString(windows1252(content)).toUtf8();
}

void parse(pugi::xml_document& document, const QByteArray& content)
{
    const bool marked = startsWithByteOrderMark(content);
    const QByteArray text = marked ? content : inUtf8(content);
    const pugi::xml_parse_result parsed = document.load_buffer(
        text.constData(), static_cast<size_t>(text.size()), pugi::parse_default,
        marked ? pugi::encoding_auto : pugi::encoding_utf8);
    // The offset counts bytes of the buffer that was parsed, which differs from the file's offsets
    // after a windows-1252 conversion.
    if (!parsed)
        throw FormatError(QStringLiteral("%1 at offset %2").arg(textOf(parsed.description())).arg(parsed.offset));
}

QString requiredAttribute(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    // Only an absent attribute fails; a present but empty one gives an empty string.
    if (!attribute)
        throw FormatError(QStringLiteral("Attribute \"%1\" missing in element \"%2\"")
                              .arg(textOf(name), textOf(element.name())));
    return textOf(attribute.value());
}

bool isNamed(const pugi::xml_node& node, const char* name)
{
    // The match is exact and case-sensitive; comments and processing instructions never match.
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

class NewsReader {
public:
    NewsReader(const ProgramVersion& running, NewsFile& result)
        : running(running)
        , result(result)
    {
    }

    void read(const QByteArray& content)
    {
        parse(document, content);
        // Only direct children of the root element are read, and the root's own name is not
        // checked.
        for (const pugi::xml_node& child : document.document_element().children()) {
            // An element with no child nodes is skipped.
            if (isNamed(child, "updates") && child.first_child())
                readUpdates(child);
            else if (isNamed(child, "messages") && child.first_child())
                readMessages(child);
        }
    }

private:
    void readUpdates(const pugi::xml_node& updates)
    {
        for (const pugi::xml_node& update : updates.children("update")) {
            // A missing id throws. An equal version is skipped, and an entry without text or link
            // leaves the earlier value in place.
            if (!ProgramVersion::fromText(requiredAttribute(update, "id")).isNewerThan(running))
                continue;
            for (const pugi::xml_node& part : update.children()) {
                if (isNamed(part, "text"))
                    result.updateText = textOf(part.text().get());
                else if (isNamed(part, "link"))
                    result.updateLink = textOf(part.text().get());
            }
        }
    }

    void readMessages(const pugi::xml_node& messages)
    {
        for (const pugi::xml_node& group : messages.children("group")) {
            if (!group.first_child())
                continue;
            // The id's presence is enforced but its value is unused.
            requiredAttribute(group, "id");
            // The group is appended before its news, so a group whose news all lack text remains
            // as an empty group.
            result.groups.append(NewsGroup());
            for (const pugi::xml_node& news : group.children("news"))
                readNews(news);
        }
    }

    void readNews(const pugi::xml_node& news)
    {
        requiredAttribute(news, "id");
        NewsMessage message{requiredAttribute(news, "date"), QString(), QString()};
        for (const pugi::xml_node& part : news.children()) {
            if (isNamed(part, "text"))
                message.text = textOf(part.text().get());
            else if (isNamed(part, "link"))
                message.link = textOf(part.text().get());
        }
        // A message with only a link and no text is dropped.
        if (!message.text.isEmpty())
            result.groups.last().append(message);
    }

    const ProgramVersion& running;
    NewsFile& result;
    // Owns the parsed tree; the nodes visited stay valid only while the reader lives.
    pugi::xml_document document;
};

} // namespace

QString newsFileName(int majorVersion)
{
    // For example, 7 gives "news_07.xml" and 123 gives "news_123.xml".
    return QStringLiteral("news_%1.xml").arg(majorVersion, 2, 10, QLatin1Char('0'));
}

NewsFile readNewsFile(const QString& path, const ProgramVersion& running)
{
    NewsFile result;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        // The reader writes straight into result, so whatever it added before a throw survives
        // into the returned file.
        NewsReader(running, result).read(file.readAll());
    } catch (const FormatError& error) {
        result.error = errorText(error);
        // An update read before the fault may be the one the fault hides; none is offered.
        result.updateText.clear();
        result.updateLink.clear();
    }
    return result;
}

QString newsSyntaxError(const QByteArray& content)
{
    try {
        pugi::xml_document document;
        // Only well-formedness is checked here; a document missing a required attribute passes and
        // fails later in readNewsFile.
        parse(document, content);
        return QString();
    } catch (const FormatError& error) {
        return errorText(error);
    }
}
