#include "ChoiceAnswer.h"

#include "OptionData.h"

#include <QStringList>

namespace {

// A true/false text as it is compared: without blanks, the emoji selector
// a sign may carry ("✔️") and a final full stop or exclamation mark
// ("正确。"); a sign written twice ("√√") once.
QString bareText(const QString &text)
{
    QString bare;
    for (const QChar c : text) {
        const bool selector = c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F;
        if (!c.isSpace() && !selector)
            bare += c;
    }
    static const QString finalStops = QStringLiteral("\u3002.\uFF0E!\uFF01");
    while (!bare.isEmpty() && finalStops.contains(bare.back()))
        bare.chop(1);
    if (bare.size() > 1 && bare.count(bare.at(0)) == bare.size())
        bare.truncate(1);
    return bare;
}

// 1 for a text that reads true, -1 for one that reads false, else 0: the
// words, signs and letters banks mark a true/false answer with. Letters and
// words read without case, full-width forms as half-width.
int truthOf(const QString &text)
{
    static const QStringList trueTexts = {QStringLiteral("正确"), QStringLiteral("对"),    QStringLiteral("是"),
                                          QStringLiteral("√"),    QStringLiteral("✓"),    QStringLiteral("✔"),
                                          QStringLiteral("✅"),   QStringLiteral("t"),    QStringLiteral("true"),
                                          QStringLiteral("y"),    QStringLiteral("yes")};
    static const QStringList falseTexts = {QStringLiteral("错误"), QStringLiteral("错"),    QStringLiteral("否"),
                                           QStringLiteral("×"),    QStringLiteral("✗"),    QStringLiteral("✘"),
                                           QStringLiteral("✕"),    QStringLiteral("✖"),    QStringLiteral("❌"),
                                           QStringLiteral("x"),    QStringLiteral("f"),    QStringLiteral("false"),
                                           QStringLiteral("n"),    QStringLiteral("no"),   QStringLiteral("不正确"),
                                           QStringLiteral("不对")};
    const QString folded = text.normalized(QString::NormalizationForm_KC).toLower();
    if (trueTexts.contains(folded))
        return 1;
    return falseTexts.contains(folded) ? -1 : 0;
}

// The option's name and its text, read as a stored answer is.
QStringList ownTexts(const OptionData &option)
{
    return {bareText(option.optName), bareText(option.optText)};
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
    const QString text = bareText(stored);
    if (text.isEmpty())
        return QString();
    const QString own = optionLetters(options);
    for (int i = 0; i < options.size(); ++i) {
        if (ownTexts(*options.at(i)).contains(text))
            return QString(own.at(i));
    }
    const QString named = letters(text);
    if (named.size() == 1 && own.contains(named))
        return named;
    const int truth = truthOf(text);
    for (int i = 0; truth != 0 && i < options.size(); ++i) {
        for (const QString &ownText : ownTexts(*options.at(i))) {
            if (truthOf(ownText) == truth)
                return QString(own.at(i));
        }
    }
    return QString();
}

} // namespace ChoiceAnswer
