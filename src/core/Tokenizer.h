#pragma once
// Splits a text into fields at a one-character separator; a field may be enclosed in double quotes
// (then it may hold the separator, and \" stands for a double quote inside it).

#include <QChar>
#include <QString>

class Tokenizer {
public:
    // Only the first character of separator counts.
    explicit Tokenizer(const QString& separator);
    virtual ~Tokenizer() = default;

    // Removes the next field from the text not yet split and returns it; empty once the text is used up.
    virtual QString nextToken();
    // Starts splitting text from its beginning.
    virtual void setText(const QString& text);

private:
    QString takeUnquotedField();
    QString takeQuotedField();

    QChar separator;
    QString remaining;
};
