#include "ScriptLiteral.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hexDigitValue(QChar c)
{
    if (isDecimalDigit(c))
        return c.unicode() - '0';
    const ushort lower = c.toLower().unicode();
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

QString numberText(double number)
{
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // Whole numbers are written out below 1e21; adding 0 makes -0 a plain 0.
    if (number == std::trunc(number) && std::fabs(number) < 1e21)
        return QString::number(number + 0.0, 'f', 0);
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

bool isNullish(const QVariant &value)
{
    return !value.isValid() || value.userType() == QMetaType::Nullptr;
}

} // namespace

ScriptLiteral::ScriptLiteral(const QString &text)
    : source(text)
{
}

bool ScriptLiteral::read(const QString &text, QVariant &value)
{
    ScriptLiteral reader(text);
    if (!reader.value(value))
        return false;
    reader.take(QLatin1Char(';'));
    reader.skipBlanks();
    return reader.atEnd();
}

bool ScriptLiteral::number(const QString &text, double &value)
{
    const QString trimmed = text.trimmed();
    ScriptLiteral reader(trimmed);
    return reader.numberValue(value) && reader.atEnd();
}

QString ScriptLiteral::text(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("undefined");
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        return numberText(value.toDouble());
    case QMetaType::QVariantMap:
        return QStringLiteral("[object Object]");
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts.append(isNullish(element) ? QString() : text(element));
        return parts.join(QLatin1Char(','));
    }
    default:
        return value.toString();
    }
}

bool ScriptLiteral::value(QVariant &value)
{
    if (++values > maximumValues)
        return false;
    skipBlanks();
    const QChar c = next();
    if (c == QLatin1Char('{'))
        return object(value);
    if (c == QLatin1Char('['))
        return array(value);
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        QString text;
        if (!string(text))
            return false;
        value = text;
        return true;
    }
    const int start = at;
    const QString word = name();
    if (word == QLatin1String("true") || word == QLatin1String("false")) {
        value = word == QLatin1String("true");
    } else if (word == QLatin1String("null")) {
        value = QVariant::fromValue(nullptr);
    } else if (word == QLatin1String("undefined")) {
        value = QVariant();
    } else if (word == QLatin1String("NaN")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (word.isEmpty() || word == QLatin1String("Infinity")) {
        at = start;
        double number = 0;
        if (!numberValue(number))
            return false;
        value = number;
    } else {
        return false;
    }
    return true;
}

template<typename Item>
bool ScriptLiteral::items(QChar close, Item item)
{
    ++at;
    if (++depth > maximumDepth)
        return false;
    for (bool first = true; !take(close); first = false) {
        if (!first && !take(QLatin1Char(',')))
            return false;
        // A comma may also end the list.
        if (!first && take(close))
            break;
        if (!item())
            return false;
    }
    --depth;
    return true;
}

bool ScriptLiteral::object(QVariant &value)
{
    QVariantMap members;
    const bool read = items(QLatin1Char('}'), [this, &members] {
        QString key;
        skipBlanks();
        if (next() == QLatin1Char('"') || next() == QLatin1Char('\'')) {
            if (!string(key))
                return false;
        } else if ((key = name()).isEmpty()) {
            double number = 0;
            if (!numberValue(number))
                return false;
            key = numberText(number);
        }
        QVariant member;
        if (!take(QLatin1Char(':')) || !this->value(member))
            return false;
        members.insert(key, member);
        return true;
    });
    value = members;
    return read;
}

bool ScriptLiteral::array(QVariant &value)
{
    QVariantList elements;
    const bool read = items(QLatin1Char(']'), [this, &elements] {
        QVariant element;
        if (!this->value(element))
            return false;
        elements.append(element);
        return true;
    });
    value = elements;
    return read;
}

bool ScriptLiteral::string(QString &value)
{
    const QChar quote = source.at(at++);
    while (!atEnd()) {
        const QChar c = source.at(at++);
        if (c == quote)
            return true;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
        if (c != QLatin1Char('\\'))
            value += c;
        else if (!escape(value))
            return false;
    }
    return false;
}

bool ScriptLiteral::escape(QString &value)
{
    if (atEnd())
        return false;
    const QChar c = source.at(at++);
    switch (c.unicode()) {
    case 'b': value += QLatin1Char('\b'); break;
    case 'f': value += QLatin1Char('\f'); break;
    case 'n': value += QLatin1Char('\n'); break;
    case 'r': value += QLatin1Char('\r'); break;
    case 't': value += QLatin1Char('\t'); break;
    case 'v': value += QLatin1Char('\v'); break;
    case '0': value += QChar(0); break;
    case 'x':
    case 'u': {
        // \xHH or \uHHHH: one UTF-16 unit.
        const int digits = c == QLatin1Char('x') ? 2 : 4;
        ushort unit = 0;
        for (int i = 0; i < digits; ++i) {
            const int digit = hexDigitValue(next());
            if (digit < 0)
                return false;
            unit = ushort(unit * 16 + digit);
            ++at;
        }
        value += QChar(unit);
        break;
    }
    case '\r':
        // A line continuation adds nothing.
        if (next() == QLatin1Char('\n'))
            ++at;
        break;
    case '\n':
    case 0x2028:
    case 0x2029:
        break;
    default:
        value += c;
    }
    return true;
}

bool ScriptLiteral::numberValue(double &value)
{
    skipBlanks();
    const int start = at;
    const bool negative = next() == QLatin1Char('-');
    if (negative || next() == QLatin1Char('+'))
        ++at;
    if (source.midRef(at, 8) == QLatin1String("Infinity")) {
        at += 8;
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    const QChar afterZero = at + 1 < source.size() ? source.at(at + 1) : QChar();
    if (next() == QLatin1Char('0') && (afterZero == QLatin1Char('x') || afterZero == QLatin1Char('X'))) {
        at += 2;
        const int digits = at;
        double whole = 0;
        for (int digit; (digit = hexDigitValue(next())) >= 0; ++at)
            whole = whole * 16 + digit;
        value = negative ? -whole : whole;
        return at > digits;
    }
    const auto skipDigits = [this] {
        const int from = at;
        while (isDecimalDigit(next()))
            ++at;
        return at - from;
    };
    int digits = skipDigits();
    if (next() == QLatin1Char('.')) {
        ++at;
        digits += skipDigits();
    }
    if (digits == 0)
        return false;
    if (next() == QLatin1Char('e') || next() == QLatin1Char('E')) {
        ++at;
        if (next() == QLatin1Char('+') || next() == QLatin1Char('-'))
            ++at;
        if (skipDigits() == 0)
            return false;
    }
    bool ok = false;
    value = source.midRef(start, at - start).toDouble(&ok);
    return ok;
}

QString ScriptLiteral::name()
{
    skipBlanks();
    const int start = at;
    if (isNameStart(next()))
        while (isNameStart(next()) || next().isNumber())
            ++at;
    return source.mid(start, at - start);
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
