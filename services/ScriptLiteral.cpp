/*
 * Checks a text with a recursive-descent scan that shares one cursor, at, across all methods: each
 * consumes what it matches and returns false on the first mismatch, without rewinding.
 * isPlainLiteral asks value for one literal, then lets one ';' and blanks follow. value peeks at
 * the next character and hands braces and brackets to items, with member or value as the parser of
 * each item, quotes to string, a name to the list of value names, and anything else to number.
 * depth and values are counted on the way down against the caps.
 */
#include "ScriptLiteral.h"

#include <QStringList>

namespace {

bool isLiteralNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// ASCII digits only, unlike QChar::isDigit, which also takes other scripts' digits.
bool isLiteralDigit(QChar c, bool hexadecimal)
{
    const ushort unit = c.unicode();
    return (unit >= '0' && unit <= '9')
        || (hexadecimal && ((unit >= 'a' && unit <= 'f') || (unit >= 'A' && unit <= 'F')));
}

// The names that stand for a value; any other is a variable, code.
const QStringList literalValueNames{QStringLiteral("true"), QStringLiteral("false"),
                                    QStringLiteral("null"), QStringLiteral("undefined"),
                                    QStringLiteral("NaN"),  QStringLiteral("Infinity")};

} // namespace

ScriptLiteral::ScriptLiteral(const QString &text)
    : source(text)
{
}

bool ScriptLiteral::isPlainLiteral(const QString &text)
{
    if (text.size() > maximumLength)
        return false;
    ScriptLiteral scanner(text);
    if (!scanner.value())
        return false;
    scanner.take(QLatin1Char(';'));
    scanner.skipBlanks();
    return scanner.atEnd();
}

bool ScriptLiteral::value()
{
    // Every value counts, nested ones too: [1,[2]] makes four.
    if (++values > maximumValues)
        return false;
    skipBlanks();
    const QChar c = next();
    if (c == QLatin1Char('{'))
        return items(QLatin1Char('}'), &ScriptLiteral::member);
    if (c == QLatin1Char('['))
        return items(QLatin1Char(']'), &ScriptLiteral::value);
    if (c == QLatin1Char('"') || c == QLatin1Char('\''))
        return string();
    const QStringRef word = name();
    // name takes every name character, so "true1" or "trueX" is one word and fails.
    if (!word.isEmpty())
        return literalValueNames.contains(word.toString());
    return number(true);
}

bool ScriptLiteral::items(QChar close, bool (ScriptLiteral::*item)())
{
    // Steps over the bracket that value left unconsumed after peeking.
    ++at;
    if (++depth > maximumDepth)
        return false;
    // For [1,2,] the second comma is followed by ], which ends the list; [,] fails when value
    // meets the comma, and [1 2] when no comma follows 1.
    for (bool first = true; !take(close); first = false) {
        if (!first && !take(QLatin1Char(',')))
            return false;
        // A comma may also end the list.
        if (!first && take(close))
            break;
        if (!(this->*item)())
            return false;
    }
    --depth;
    return true;
}

bool ScriptLiteral::member()
{
    return key() && take(QLatin1Char(':')) && value();
}

bool ScriptLiteral::key()
{
    skipBlanks();
    if (next() == QLatin1Char('"') || next() == QLatin1Char('\''))
        return string();
    // name refuses a leading digit, so 1 reaches number; with no sign allowed, {-1:2} fails.
    return !name().isEmpty() || number(false);
}

bool ScriptLiteral::string()
{
    const QChar quote = source.at(at++);
    while (!atEnd()) {
        const QChar c = source.at(at++);
        if (c == quote)
            return true;
        // An unescaped line break ends no string, so the text fails; an escaped one passes through
        // the branch below.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
        if (c != QLatin1Char('\\') || atEnd())
            continue;
        // An escape takes the next character whatever it is; CR LF after
        // the backslash continues the line as one.
        const QChar escaped = source.at(at++);
        if (escaped == QLatin1Char('\r') && next() == QLatin1Char('\n'))
            ++at;
    }
    return false;
}

bool ScriptLiteral::number(bool signable)
{
    // Blanks may follow the sign, as in "- 5"; of the names only Infinity may be signed, so "-NaN"
    // fails.
    if (signable && (next() == QLatin1Char('-') || next() == QLatin1Char('+'))) {
        ++at;
        skipBlanks();
        const QStringRef word = name();
        if (!word.isEmpty())
            return word == QLatin1String("Infinity");
    }
    const int start = at;
    return unsignedNumber() && at - start <= maximumNumberLength;
}

bool ScriptLiteral::unsignedNumber()
{
    // Hexadecimal takes no fraction or exponent, and "0x" alone fails.
    if (source.midRef(at, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        at += 2;
        return skipDigits(true) > 0;
    }
    int digits = skipDigits(false);
    if (next() == QLatin1Char('.')) {
        ++at;
        digits += skipDigits(false);
    }
    // ".5" and "5." both pass, while "." alone has no digits.
    if (digits == 0)
        return false;
    if (next() != QLatin1Char('e') && next() != QLatin1Char('E'))
        return true;
    ++at;
    if (next() == QLatin1Char('+') || next() == QLatin1Char('-'))
        ++at;
    return skipDigits(false) > 0;
}

QStringRef ScriptLiteral::name()
{
    const int start = at;
    if (!isLiteralDigit(next(), false))
        while (isLiteralNamePart(next()))
            ++at;
    return source.midRef(start, at - start);
}

bool ScriptLiteral::take(QChar c)
{
    skipBlanks();
    if (next() != c)
        return false;
    ++at;
    return true;
}

void ScriptLiteral::skipBlanks()
{
    while (next().isSpace() || next() == QChar(0xFEFF))
        ++at;
}

int ScriptLiteral::skipDigits(bool hexadecimal)
{
    const int start = at;
    while (isLiteralDigit(next(), hexadecimal))
        ++at;
    return at - start;
}
