#pragma once
// A gettext catalogue read through Boost.Locale: "<root>/<language>/LC_MESSAGES/default.mo", where the
// root is the embedded ":/locale" of the build or any folder.

#include <boost/locale/message.hpp>

#include <locale>
#include <string>

// The catalogue of one language; a missing or unreadable catalogue leaves every text untranslated.
class Catalogue {
public:
    explicit Catalogue(const std::string& code, const std::string& root = ":/locale");

    // nullptr when the catalogue has no translation.
    const char* find(const char* msgid) const;

private:
    using Messages = boost::locale::message_format<char>;
    std::locale locale_ = std::locale::classic();
    const Messages* messages_ = nullptr; // owned by locale_
    int domain_ = 0;
};
