#include "Catalogue.h"

#include <QFile>
#include <QtEndian>
#include <QtGlobal>

#include <boost/locale/gnu_gettext.hpp>

#include <exception>
#include <vector>

namespace {

const char* const textDomain = "default";

// A .mo file as gettext writes it: a header, two tables of (length, offset) of the original and the
// translated texts, each text followed by a NUL, and a hash table of 1-based text numbers.
class MoFile {
public:
    explicit MoFile(const QByteArray& content)
        : content_(content)
    {
    }

    // Boost.Locale trusts the offsets of a .mo file when it looks texts up: it reads past the end
    // of a damaged file, or divides by zero. Every offset is checked here before it sees the file.
    bool isWellFormed()
    {
        if (content_.size() < headerSize || !readByteOrder())
            return false;
        const quint64 count = word(8);
        const quint64 hashSize = word(20);
        return texts(word(12), count) && texts(word(16), count)
            && (hashSize == 0 || (hashSize > 2 && hashTable(word(24), hashSize, count)));
    }

private:
    static constexpr qsizetype headerSize = 28;

    bool readByteOrder()
    {
        const quint32 magic = qFromLittleEndian<quint32>(content_.constData());
        littleEndian_ = magic == 0x950412de;
        return littleEndian_ || magic == 0xde120495;
    }

    bool fits(quint64 offset, quint64 length) const
    {
        return offset <= quint64(content_.size()) && length <= quint64(content_.size()) - offset;
    }

    // The 32-bit word at offset, which fits.
    quint32 word(quint64 offset) const
    {
        const char* at = content_.constData() + offset;
        return littleEndian_ ? qFromLittleEndian<quint32>(at) : qFromBigEndian<quint32>(at);
    }

    bool texts(quint64 table, quint64 count) const
    {
        if (!fits(table, count * 8))
            return false;
        for (quint64 i = 0; i < count; ++i) {
            const quint64 length = word(table + 8 * i);
            const quint64 offset = word(table + 8 * i + 4);
            if (!fits(offset, length + 1) || content_.at(qsizetype(offset + length)) != '\0')
                return false;
        }
        return true;
    }

    bool hashTable(quint64 table, quint64 size, quint64 count) const
    {
        if (!fits(table, size * 4))
            return false;
        for (quint64 i = 0; i < size; ++i) {
            if (word(table + 4 * i) > count)
                return false;
        }
        return true;
    }

    const QByteArray& content_;
    bool littleEndian_ = true;
};

std::vector<char> readCatalogueFile(const std::string& fileName, const std::string& /*encoding*/)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    if (!MoFile(content).isWellFormed()) {
        qWarning("The catalogue %s is damaged; its texts stay untranslated", fileName.c_str());
        return {};
    }
    return {content.begin(), content.end()};
}

} // namespace

Catalogue::Catalogue(const std::string& code, const std::string& root)
{
    boost::locale::gnu_gettext::messages_info info;
    info.language = code;
    info.encoding = "UTF-8";
    info.paths.emplace_back(root);
    info.domains.emplace_back(textDomain);
    info.callback = readCatalogueFile;
    try {
        locale_ = std::locale(locale_, boost::locale::gnu_gettext::create_messages_facet<char>(info));
    } catch (const std::exception& error) {
        qWarning("The catalogue of language %s cannot be read: %s", code.c_str(), error.what());
        return;
    }
    messages_ = &std::use_facet<Messages>(locale_);
    domain_ = messages_->domain(textDomain);
}

const char* Catalogue::find(const char* msgid) const
{
    return messages_ ? messages_->get(domain_, nullptr, msgid) : nullptr;
}
