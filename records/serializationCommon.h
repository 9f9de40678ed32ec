#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <span>
#include <variant>

// The name(value) text that every record writes itself as and reads itself
// back from, and that a PC test file holds. A token is a name, "(", a value
// and the ")" that balances it; values may hold further tokens. Between
// tokens, and at the start of a name or value, separators may stand: every
// character up to code 32 or above 126, except the escapes 27 and 28.
//
// Readers raise SerializationError; none of them ever throws anything else.
namespace serializationCommon {

bool isSeparator(QChar c);

// Removes the separators at the start of text.
void skipSeparators(QStringView &text);

// Takes the next token off the front of text. name and value are views into
// text's characters, both empty once only separators are left. Throws
// SerializationError kUnbalancedParentheses (text unchanged) when the
// remaining text has no "(" or its first "(" is never balanced.
void getToken(QStringView &text, QStringView &name, QStringView &value);

// Comments may hold parentheses: they are written as characters 27 and 28.
QString escapeParentheses(QString text);
QString unescapeParentheses(QString text);

// Reads tokens until the text is used up or a token has an empty name (a text
// that starts with "("; the rest is then ignored), handing each to onToken.
void readTokens(QStringView text, const std::function<void(QStringView name, QStringView value)> &onToken);

// indent spaces, key, "(", value, ")", CR LF.
QString fieldLine(int indent, QStringView key, const QString &value);
// indent spaces, key, "(", CR LF, content (written at indent + 4), indent
// spaces, ")", CR LF.
QString blockText(int indent, QStringView key, const QString &content);

// Number values in the regional number format, with the decimal separator of
// GenPurposeFormatRoutines::decimalSeparator(), as the writers use it.
// Integers are rounded half to even first. Throw SerializationError
// kTypeMismatch for a value that is not a number and kOverflow for one
// outside the type's range; source is key.
quint8 toByte(QStringView value, QStringView key);
qint16 toInteger(QStringView value, QStringView key);
float toSingle(QStringView value, QStringView key);

// One field line of a record: its key and the member it reads and writes.
template <typename Record>
struct FieldKey
{
    QStringView key;
    std::variant<quint8 Record::*, qint16 Record::*, float Record::*, QString Record::*> member;
};

QString valueText(quint8 value);
QString valueText(qint16 value);
QString valueText(float value);
inline QString valueText(const QString &value) { return value; }

// The field lines of keys, in their order.
template <typename Record>
QString fieldLines(const Record &record, std::span<const FieldKey<Record>> keys, int indent)
{
    QString text;
    for (const FieldKey<Record> &field : keys)
        std::visit([&](auto member) { text += fieldLine(indent, field.key, valueText(record.*member)); },
                   field.member);
    return text;
}

// Sets the field whose key is name (exact, case-sensitive) from value; false
// when no key matches.
template <typename Record>
bool readField(Record &record, std::span<const FieldKey<Record>> keys, QStringView name, QStringView value)
{
    for (const FieldKey<Record> &field : keys) {
        if (field.key != name)
            continue;
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<T, quint8>)
                    record.*member = toByte(value, name);
                else if constexpr (std::is_same_v<T, qint16>)
                    record.*member = toInteger(value, name);
                else if constexpr (std::is_same_v<T, float>)
                    record.*member = toSingle(value, name);
                else
                    record.*member = value.toString();
            },
            field.member);
        return true;
    }
    return false;
}

// The reading loop of a record made of field lines only.
template <typename Record>
void readFields(Record &record, std::span<const FieldKey<Record>> keys, QStringView text)
{
    readTokens(text, [&](QStringView name, QStringView value) { readField(record, keys, name, value); });
}

} // namespace serializationCommon
