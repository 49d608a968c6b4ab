#pragma once

#include <QString>

// Tells whether a reply text is one plain script literal, which the script
// engine evaluates without running code: an object, array, text, number,
// true, false, null, undefined, NaN or Infinity, with blanks around, object
// keys as names, numbers or texts, a trailing comma in a list and an
// optional ";" after the value. Any other name as a value (a variable),
// an operator (a sign before a number aside), a call, an index, a comment
// or a second statement makes it code. The length, the nesting, the number
// of values and the length of a number are capped, so evaluating what
// passes stays short and small: the engine reads a long number in time that
// grows with the square of its digits, and no time limit interrupts it.
class ScriptLiteral
{
public:
    static constexpr int maximumLength = 64 * 1024;
    static constexpr int maximumDepth = 32;
    static constexpr int maximumValues = 10000;
    // Characters of one number after its sign: room for any double
    // written out in full (some 330 digits).
    static constexpr int maximumNumberLength = 400;

    static bool isPlainLiteral(const QString &text);

private:
    explicit ScriptLiteral(const QString &text);

    bool value();
    // The items of an object or array up to close, commas between them.
    bool items(QChar close, bool (ScriptLiteral::*item)());
    bool member();
    bool key();
    bool string();
    // A sign is taken only where signable (a value, not a key).
    bool number(bool signable);
    bool unsignedNumber();
    QStringRef name();
    // Takes the character when it is next, after blanks.
    bool take(QChar c);
    void skipBlanks();
    int skipDigits(bool hexadecimal);
    bool atEnd() const { return at >= source.size(); }
    QChar next() const { return atEnd() ? QChar() : source.at(at); }

    const QString &source;
    int at = 0;
    int depth = 0;
    int values = 0;
};
