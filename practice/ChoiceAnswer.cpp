#include "ChoiceAnswer.h"

#include "OptionData.h"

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

} // namespace ChoiceAnswer
