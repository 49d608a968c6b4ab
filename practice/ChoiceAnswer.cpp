#include "ChoiceAnswer.h"

#include "OptionData.h"

#include <QStringList>

namespace {

QString withoutBlanks(const QString &text)
{
    QString bare;
    for (const QChar c : text) {
        if (!c.isSpace())
            bare += c;
    }
    return bare;
}

// 1 for a text that reads true, -1 for one that reads false, else 0.
int truthOf(const QString &text)
{
    static const QStringList trueTexts = {QStringLiteral("正确"), QStringLiteral("对"), QStringLiteral("√")};
    static const QStringList falseTexts = {QStringLiteral("错误"), QStringLiteral("错"), QStringLiteral("×")};
    if (trueTexts.contains(text))
        return 1;
    return falseTexts.contains(text) ? -1 : 0;
}

// Whether a stored answer without letters names the option by its name or
// text, or by a word of the same meaning.
bool namesOption(const QString &answer, const OptionData &option)
{
    const int truth = truthOf(answer);
    for (const QString &own : {withoutBlanks(option.optName), withoutBlanks(option.optText)}) {
        if (own == answer || (truth != 0 && truthOf(own) == truth))
            return true;
    }
    return false;
}

} // namespace

namespace ChoiceAnswer {

QString letters(const QString &text)
{
    bool seen[26] = {};
    for (const QChar c : text) {
        ushort code = c.unicode();
        if (code >= 0xFF21 && code <= 0xFF5A)
            code -= 0xFEE0;
        if (code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        if (code >= 'A' && code <= 'Z')
            seen[code - 'A'] = true;
    }
    QString result;
    for (int i = 0; i < 26; ++i) {
        if (seen[i])
            result += QLatin1Char(char('A' + i));
    }
    return result;
}

bool isRight(const QString &given, const QString &stored)
{
    const QString chosen = letters(given);
    return !chosen.isEmpty() && chosen == letters(stored);
}

QString optionLetters(const QList<OptionData *> &options)
{
    QString result;
    for (int i = 0; i < options.size(); ++i) {
        const QString own = letters(options.at(i)->optName);
        result += own.size() == 1 ? own.at(0) : QChar(ushort('A' + i));
    }
    return result;
}

QString trueFalseLetters(const QString &stored, const QList<OptionData *> &options)
{
    const QString named = letters(stored);
    const QString text = withoutBlanks(stored);
    if (!named.isEmpty() || text.isEmpty())
        return named;
    for (int i = 0; i < options.size(); ++i) {
        if (namesOption(text, *options.at(i)))
            return QString(optionLetters(options).at(i));
    }
    return QString();
}

} // namespace ChoiceAnswer
