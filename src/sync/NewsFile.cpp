#include "NewsFile.h"

#include "PlatformError.h"

#include <QFile>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <stdexcept>
#include <string_view>

namespace {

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
// 8-bit code page of the company's Windows machines, taken as Latin-1.
pugi::xml_encoding encodingOf(const QByteArray& content)
{
    if (startsWithByteOrderMark(content))
        return pugi::encoding_auto;
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = utf8(content);
    return utf8.hasError() ? pugi::encoding_latin1 : pugi::encoding_utf8;
}

QString requiredAttribute(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        throw FormatError(QStringLiteral("Attribute \"%1\" missing in element \"%2\"")
                              .arg(textOf(name), textOf(element.name())));
    return textOf(attribute.value());
}

bool isNamed(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

class NewsReader {
public:
    NewsReader(const ProgramVersion& running, NewsFile& result)
        : running(running)
        , result(result)
    {
    }

    void read(const QString& path)
    {
        const pugi::xml_node container = parse(path).document_element();
        for (const pugi::xml_node& child : container.children()) {
            if (isNamed(child, "updates") && child.first_child())
                readUpdates(child);
            else if (isNamed(child, "messages") && child.first_child())
                readMessages(child);
        }
    }

private:
    pugi::xml_document& parse(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        const QByteArray content = file.readAll();
        const pugi::xml_parse_result parsed =
            document.load_buffer(content.constData(), static_cast<size_t>(content.size()), pugi::parse_default,
                                 encodingOf(content));
        if (!parsed)
            throw FormatError(QStringLiteral("%1 at offset %2").arg(textOf(parsed.description())).arg(parsed.offset));
        return document;
    }

    void readUpdates(const pugi::xml_node& updates)
    {
        for (const pugi::xml_node& update : updates.children("update")) {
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
            requiredAttribute(group, "id");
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
        if (!message.text.isEmpty())
            result.groups.last().append(message);
    }

    const ProgramVersion& running;
    NewsFile& result;
    pugi::xml_document document;
};

} // namespace

QString newsFileName(int majorVersion)
{
    return QStringLiteral("news_%1.xml").arg(majorVersion, 2, 10, QLatin1Char('0'));
}

NewsFile readNewsFile(const QString& path, const ProgramVersion& running)
{
    NewsFile result;
    try {
        NewsReader(running, result).read(path);
    } catch (const FormatError& error) {
        result.error = errorText(error);
    }
    return result;
}
