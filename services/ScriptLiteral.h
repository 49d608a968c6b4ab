#pragma once

#include <QString>
#include <QVariant>

// Reads a reply written as a script literal (a JSON text, or an object
// literal with single-quoted texts or bare names) without running anything:
// objects, arrays, texts, numbers, true, false, null and undefined, with an
// optional ";" after the value. Anything else, an expression or a call
// above all, is no literal and is refused, as are values nested or counted
// beyond what a reply of the service holds.
//
// Values: an object is a QVariantMap (a later member of the same name wins),
// an array a QVariantList, a text a QString, a number a double, true and
// false bools, null a std::nullptr_t and undefined an invalid QVariant.
class ScriptLiteral
{
public:
    static constexpr int maximumDepth = 32;
    static constexpr int maximumValues = 10000;

    // false when the text is not one literal.
    static bool read(const QString &text, QVariant &value);
    // A number as the script's Number() reads a text: blanks around a sign
    // and decimal digits with a fraction and an exponent, or 0x and
    // hexadecimal digits, or Infinity. false for anything else.
    static bool number(const QString &text, double &value);
    // The value as the script's String() writes it: "undefined", "null",
    // "true", numbers without a fraction of zeros, arrays joined with ",",
    // "[object Object]" for an object.
    static QString text(const QVariant &value);

private:
    explicit ScriptLiteral(const QString &text);

    bool value(QVariant &value);
    // The items of an object or array up to close, commas between them.
    template<typename Item>
    bool items(QChar close, Item item);
    bool object(QVariant &value);
    bool array(QVariant &value);
    bool string(QString &value);
    bool escape(QString &value);
    bool numberValue(double &value);
    QString name();
    // Takes the character when it is next, after blanks.
    bool take(QChar c);
    void skipBlanks();
    bool atEnd() const { return at >= source.size(); }
    QChar next() const { return atEnd() ? QChar() : source.at(at); }

    const QString &source;
    int at = 0;
    int depth = 0;
    int values = 0;
};
