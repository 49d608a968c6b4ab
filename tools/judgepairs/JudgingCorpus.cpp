#include "JudgingCorpus.h"

#include "DataLines.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

using Pair = JudgingCorpus::Pair;

const QChar listParting(0x00A6);
const QString blankParting = QStringLiteral("||");
const QString itemParting = QStringLiteral("、");
const QString rangeSigns = QStringLiteral("～~-–—〜");
const QString raisedDigits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
const QString loweredDigits = QStringLiteral("₀₁₂₃₄₅₆₇₈₉");
// Raised allele letters: the capital and the small one at the same place.
const QString raisedCapitals = QStringLiteral("ᴬᴮᴰᴴ");
const QString raisedSmall = QStringLiteral("ᵃᵇᵈʰ");
// Every dash a key may hold, on the line, raised and lowered; tildes are none.
const QString dashSigns = QStringLiteral("-‐‑‒–—―−﹣－⁻₋");
// What a dash of a key is, as the file writes it by hand, one letter each:
// only a hyphen may be left out.
const QString dashKinds = QStringLiteral("hmrgcd");
const QStringList dashKindNames = {"hyphen", "minus", "range sign", "Gram sign", "charge", "deletion sign"};
const QStringList families = {"lower",  "upper",   "fullwidth", "letters", "arabic", "signs",  "online",
                              "caret",  "parting", "commas",    "brackets", "accents", "unit",
                              "digit",  "numeral", "charge",    "case",    "blanks", "items",  "exponent"};

bool isLatinLetter(QChar c)
{
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

bool isRaised(QChar c)
{
    return c.decompositionTag() == QChar::Super;
}

bool isLowered(QChar c)
{
    return c.decompositionTag() == QChar::Sub;
}

bool isRomanSign(QChar c)
{
    return c.unicode() >= 0x2160 && c.unicode() <= 0x216B;
}

// The digits of one style (on the line, raised, lowered) that c is one of.
const QString *digitsOf(QChar c)
{
    static const QString onLine = QStringLiteral("0123456789");
    for (const QString *digits : {&onLine, &raisedDigits, &loweredDigits}) {
        if (digits->contains(c))
            return digits;
    }
    return nullptr;
}

bool isDigitLike(QChar c)
{
    return digitsOf(c) != nullptr;
}

QString onTheLine(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

// The text with each character replaced by what map makes of it.
QString mapped(const QString &text, const std::function<QString(QChar)> &map)
{
    QString out;
    for (QChar c : text)
        out += map(c);
    return out;
}

QString latinLetters(const QString &text, bool capitals)
{
    return mapped(text, [capitals](QChar c) {
        return !isLatinLetter(c) ? QString(c) : QString(capitals ? c.toUpper() : c.toLower());
    });
}

QString fullWidth(const QString &text)
{
    return mapped(text, [](QChar c) {
        return c.unicode() >= 0x21 && c.unicode() <= 0x7E ? QString(QChar(c.unicode() + 0xFEE0)) : QString(c);
    });
}

// Lowered text on the line, and raised text too unless it is an exponent,
// which goes after a caret.
QString typedOnTheLine(const QString &text, bool caret)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (caret && isRaised(text.at(i)) && (i == 0 || !isRaised(text.at(i - 1))))
            out += QLatin1Char('^');
        out += isRaised(text.at(i)) || isLowered(text.at(i)) ? onTheLine(text.mid(i, 1)) : text.mid(i, 1);
    }
    return out;
}

QString brackets(const QString &text)
{
    static const QString keyboard = QStringLiteral("[]()<>");
    static const QString inputMethod = QStringLiteral("【】（）《》");
    return mapped(text, [](QChar c) {
        const int at = keyboard.indexOf(c);
        return at < 0 ? QString(c) : QString(inputMethod.at(at));
    });
}

// Accented Latin letters decomposed, their accents kept or left out.
QString decomposed(const QString &text, bool accents)
{
    return mapped(text, [accents](QChar c) {
        if (!isLatinLetter(c) || c.decompositionTag() != QChar::Canonical)
            return QString(c);
        const QString parts = QString(c).normalized(QString::NormalizationForm_D);
        return accents ? parts : parts.left(1);
    });
}

int romanNumber(const QString &capitals)
{
    const auto worth = [](QChar c) { return c == QLatin1Char('X') ? 10 : c == QLatin1Char('V') ? 5 : 1; };
    int value = 0;
    for (int i = 0; i < capitals.size(); ++i) {
        const int w = worth(capitals.at(i));
        value += i + 1 < capitals.size() && worth(capitals.at(i + 1)) > w ? -w : w;
    }
    return value;
}

QString romanLetters(int value)
{
    static const QVector<QPair<int, QString>> parts = {{10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    QString letters;
    for (const auto &part : parts) {
        for (; value >= part.first; value -= part.first)
            letters += part.second;
    }
    return letters;
}

// As a bank prints it: one sign up to twelve, tens before it beyond.
QString romanSigns(int value)
{
    return value <= 12 ? QString(QChar(0x215F + value)) : QString(QChar(0x2169)) + romanSigns(value - 10);
}

// A numeral of a key: a run of numeral signs or of the capitals I, V, X.
struct Numeral {
    int start = 0;
    int length = 0;
    int value = 0;
    bool signs = false;
};

bool isRomanCapital(QChar c)
{
    return c == QLatin1Char('I') || c == QLatin1Char('V') || c == QLatin1Char('X');
}

// The numerals of a key: its runs of numeral signs, and the runs of
// capitals its class names, in order; an empty why when all were found.
QVector<Numeral> numeralsOf(const QString &key, const QStringList &letterRuns, QString &why)
{
    QVector<Numeral> numerals;
    for (int i = 0; i < key.size();) {
        int end = i;
        while (end < key.size() && isRomanSign(key.at(end)))
            ++end;
        if (end == i) {
            ++i;
            continue;
        }
        const QString letters = onTheLine(key.mid(i, end - i));
        numerals.append({i, end - i, romanNumber(letters), true});
        if (romanLetters(numerals.back().value) != letters)
            why = QStringLiteral("the signs %1 are no numeral").arg(key.mid(i, end - i));
        i = end;
    }
    int from = 0;
    for (const QString &run : letterRuns) {
        const int at = key.indexOf(run, from);
        const bool whole = at >= 0 && (at == 0 || !isRomanCapital(key.at(at - 1)))
                           && (at + run.size() == key.size() || !isRomanCapital(key.at(at + run.size())));
        if (!whole || romanLetters(romanNumber(run)) != run) {
            why = QStringLiteral("no numeral %1 after place %2").arg(run).arg(from);
            break;
        }
        numerals.append({at, run.size(), romanNumber(run), false});
        from = at + run.size();
    }
    std::sort(numerals.begin(), numerals.end(), [](const Numeral &a, const Numeral &b) { return a.start < b.start; });
    return numerals;
}

QString spelled(const QString &key, const QVector<Numeral> &numerals,
                const std::function<QString(const Numeral &)> &spell)
{
    QString out;
    int at = 0;
    for (const Numeral &numeral : numerals) {
        out += key.mid(at, numeral.start - at) + spell(numeral);
        at = numeral.start + numeral.length;
    }
    return out + key.mid(at);
}

QString numeralAs(const Numeral &numeral, int value)
{
    return numeral.signs ? romanSigns(value) : romanLetters(value);
}

// Whether the key's character at i is a plus that is a charge: raised, or
// after a letter or a digit. The minus side of a charge is a dash.
bool isPlusCharge(const QString &key, int i)
{
    const QChar c = key.at(i);
    if (c.unicode() == 0x207A)
        return true;
    return c == QLatin1Char('+') && i > 0 && (isLatinLetter(key.at(i - 1)) || isDigitLike(key.at(i - 1)));
}

// A charge or a dash that is a sign, with the other sign: raised where it is.
QChar flippedSign(QChar c)
{
    if (c.unicode() == 0x207A)
        return QChar(0x207B);
    if (c.unicode() == 0x207B)
        return QChar(0x207A);
    return c == QLatin1Char('+') ? QLatin1Char('-') : QLatin1Char('+');
}

// Which letters of the key pair off as one letter twice ("Aa", "YY", "yy"),
// left to right: such a pair is a pair of alleles, whatever its letter.
QVector<bool> letterPairs(const QString &key)
{
    QVector<bool> paired(key.size(), false);
    for (int i = 0; i + 1 < key.size(); ++i) {
        if (isLatinLetter(key.at(i)) && key.at(i).toLower() == key.at(i + 1).toLower()) {
            paired[i] = paired[i + 1] = true;
            ++i;
        }
    }
    return paired;
}

// An allele letter with its case flipped; a null character for the X and
// Y of the chromosomes (not in a pair of one letter) and for any other
// character.
QChar flippedAllele(QChar c, bool paired)
{
    if (const int at = raisedCapitals.indexOf(c); at >= 0)
        return raisedSmall.at(at);
    if (const int at = raisedSmall.indexOf(c); at >= 0)
        return raisedCapitals.at(at);
    if (!isLatinLetter(c) || (!paired && (c == QLatin1Char('X') || c == QLatin1Char('Y'))))
        return QChar();
    return c.isUpper() ? c.toLower() : c.toUpper();
}

// The key's first range with its unit at both ends where it is written
// once after the range, or once where it is written at both ends; the key
// itself where its first range has no such unit.
QString unitMoved(const QString &key, const QString &unit)
{
    const auto blankAt = [&key](int i) { return i >= 0 && i < key.size() && key.at(i) == QLatin1Char(' '); };
    for (int sign = 1; sign < key.size(); ++sign) {
        if (!rangeSigns.contains(key.at(sign)))
            continue;
        int startEnd = sign;
        while (blankAt(startEnd - 1))
            --startEnd;
        if (startEnd >= unit.size() && key.mid(startEnd - unit.size(), unit.size()) == unit) {
            int from = startEnd - unit.size();
            while (blankAt(from - 1))
                --from;
            return key.left(from) + key.mid(startEnd);
        }
        int after = sign + 1;
        while (blankAt(after))
            ++after;
        while (after < key.size() && (isDigitLike(key.at(after)) || key.at(after) == QLatin1Char('.')))
            ++after;
        while (blankAt(after))
            ++after;
        if (startEnd > 0 && isDigitLike(key.at(startEnd - 1)) && key.mid(after, unit.size()) == unit)
            return key.left(startEnd) + unit + key.mid(startEnd);
        return key;
    }
    return key;
}

// The key's parts at parting, each left out in turn.
QStringList partsLeftOut(const QString &key, const QString &parting)
{
    const QStringList parts = key.split(parting);
    QStringList out;
    for (int i = 0; parts.size() > 1 && i < parts.size(); ++i) {
        QStringList rest = parts;
        rest.removeAt(i);
        out.append(rest.join(parting));
    }
    return out;
}

// The typings of one key, each kept once: made in order, skipped where the
// key's class leaves their family out, and an error where one typing comes
// both right and wrong.
class KeyTypings
{
public:
    KeyTypings(QVector<Pair> &out, const QString &key, int line, const QSet<QString> &skipped)
        : out(out), key(key), line(line), skipped(skipped)
    {
        add(QStringLiteral("as stored"), QStringLiteral("as stored"), key, true);
    }

    // family names one family or several joined by "+".
    void add(const QString &family, const QString &how, const QString &typed, bool right)
    {
        for (const QString &name : family.split(QLatin1Char('+'))) {
            if (skipped.contains(name))
                return;
        }
        const auto was = verdicts.constFind(typed);
        if (was != verdicts.constEnd()) {
            if (*was != right && conflict.isEmpty())
                conflict = QStringLiteral("\"%1\" is both right and wrong for \"%2\"").arg(typed, key);
            return;
        }
        verdicts.insert(typed, right);
        out.append({key, typed, right, family, how, line});
    }

    QString conflict;

private:
    QVector<Pair> &out;
    const QString key;
    const int line;
    const QSet<QString> skipped;
    QHash<QString, bool> verdicts;
};

// A dash of a key, and what the file writes it is there.
struct Dash {
    int at = 0;
    QChar kind;   // one of dashKinds
};

struct KeyClasses {
    bool allele = false;
    bool charge = false;
    bool exponent = false;
    QString writtenDashes;   // the kinds after "dash=", one a dash
    QString unit;
    QStringList romanRuns;
    QSet<QString> skipped;
};

void readClasses(const QString &column, KeyClasses &classes, QString &why)
{
    for (const QString &word : column.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("allele"))
            classes.allele = true;
        else if (word == QLatin1String("charge"))
            classes.charge = true;
        else if (word == QLatin1String("exponent"))
            classes.exponent = true;
        else if (word.startsWith(QLatin1String("dash=")))
            classes.writtenDashes = word.mid(5);
        else if (word.startsWith(QLatin1String("unit=")))
            classes.unit = word.mid(5);
        else if (word.startsWith(QLatin1String("roman=")))
            classes.romanRuns = word.mid(6).split(QLatin1Char(','));
        else if (word.startsWith(QLatin1String("no-")) && families.contains(word.mid(3)))
            classes.skipped.insert(word.mid(3));
        else
            why = QStringLiteral("unknown class %1").arg(word);
    }
    if (classes.allele)
        classes.skipped += {QStringLiteral("lower"), QStringLiteral("upper")};
}

// The key's dashes, each with the kind its class writes for it, in order;
// none and why where a dash has no kind written, or a kind is none.
QVector<Dash> dashesOf(const QString &key, const QString &kinds, QString &why)
{
    QVector<Dash> dashes;
    for (int i = 0; i < key.size(); ++i) {
        if (dashSigns.contains(key.at(i)))
            dashes.append({i, dashes.size() < kinds.size() ? kinds.at(dashes.size()) : QChar()});
    }
    for (const QChar kind : kinds) {
        if (!dashKinds.contains(kind)) {
            why = QStringLiteral("dash=%1: %2 is no kind of dash (%3)").arg(kinds, kind, dashKinds);
            return {};
        }
    }
    if (dashes.size() != kinds.size()) {
        why = QStringLiteral("%1 dashes in \"%2\", but dash=%3 writes what %4 of them are")
                  .arg(dashes.size()).arg(key, kinds).arg(kinds.size());
        return {};
    }
    return dashes;
}

QString dashName(const Dash &dash)
{
    return dashKindNames.at(dashKinds.indexOf(dash.kind));
}

bool isHyphen(const Dash &dash)
{
    return dash.kind == QLatin1Char('h');
}

// Why the key has not what its classes say it has; empty when it has.
QString missingClass(const QString &key, const KeyClasses &classes)
{
    if (!classes.unit.isEmpty() && unitMoved(key, classes.unit) == key)
        return QStringLiteral("no range with the unit %1").arg(classes.unit);
    bool raised = false;
    bool charge = false;
    for (int i = 0; i < key.size(); ++i) {
        raised = raised || isRaised(key.at(i));
        charge = charge || isPlusCharge(key, i);
    }
    if (classes.exponent && !raised)
        return QStringLiteral("no exponent");
    if (classes.charge && !charge)
        return QStringLiteral("no plus that is a charge");
    return QString();
}

// The key with the dashes at the places given typed as typed.
QString dashesAs(const QString &key, const QVector<int> &at, const QString &typed)
{
    QString out = key;
    for (int k = at.size() - 1; k >= 0; --k)
        out.replace(at.at(k), 1, typed);
    return out;
}

// Whether the key has a dash right before or after the one at i.
bool besideDash(const QString &key, int i)
{
    return (i > 0 && dashSigns.contains(key.at(i - 1))) || (i + 1 < key.size() && dashSigns.contains(key.at(i + 1)));
}

// Each dash left out and typed as a blank, right for a hyphen and wrong
// for a sign, which typed as a plus is wrong too; but a sign beside another
// dash is not left out, as the dash left standing may be read as it
// ("Cl-HCO₃⁻" for "Cl⁻-HCO₃⁻"). All of them left out; the hyphens together
// left out, as blanks and with blanks beside them; the dashes on the line
// typed with the keyboard's "-".
void addDashTypings(KeyTypings &typings, const QString &key, const QVector<Dash> &dashes)
{
    QVector<int> all;
    QVector<int> hyphens;
    QVector<int> onLine;
    for (const Dash &dash : dashes) {
        const QString what = QStringLiteral("%1 %2 at %3").arg(dashName(dash)).arg(key.at(dash.at)).arg(dash.at);
        if (isHyphen(dash) || !besideDash(key, dash.at)) {
            typings.add("dash", what + QStringLiteral(" left out"), QString(key).remove(dash.at, 1), isHyphen(dash));
            typings.add("dash", what + QStringLiteral(" as a blank"), QString(key).replace(dash.at, 1, ' '),
                        isHyphen(dash));
        }
        if (!isHyphen(dash))
            typings.add("dash", what + QStringLiteral(" as a plus"),
                        QString(key).replace(dash.at, 1, flippedSign(key.at(dash.at))), false);
        all.append(dash.at);
        if (isHyphen(dash))
            hyphens.append(dash.at);
        if (!isRaised(key.at(dash.at)) && !isLowered(key.at(dash.at)) && key.at(dash.at) != QLatin1Char('-'))
            onLine.append(dash.at);
    }
    if (all.size() > 1)
        typings.add("dash", "dashes left out", dashesAs(key, all, QString()), hyphens.size() == all.size());
    if (!hyphens.isEmpty()) {
        typings.add("dash", "hyphens left out", dashesAs(key, hyphens, QString()), true);
        typings.add("dash", "hyphens as blanks", dashesAs(key, hyphens, QStringLiteral(" ")), true);
        typings.add("dash", "blanks after hyphens", dashesAs(key, hyphens, QStringLiteral("- ")), true);
        typings.add("dash", "blanks before hyphens", dashesAs(key, hyphens, QStringLiteral(" -")), true);
    }
    if (!onLine.isEmpty())
        typings.add("dash", "dashes typed as -", dashesAs(key, onLine, QStringLiteral("-")), true);
}

void addRightTypings(KeyTypings &typings, const QString &key, const KeyClasses &classes,
                     const QVector<Numeral> &numerals, const QVector<Dash> &dashes)
{
    typings.add("lower", "small letters", latinLetters(key, false), true);
    typings.add("upper", "capitals", latinLetters(key, true), true);
    typings.add("fullwidth", "full-width forms", fullWidth(key), true);
    const auto letters = [](const Numeral &n) { return romanLetters(n.value); };
    const auto arabic = [](const Numeral &n) { return QString::number(n.value); };
    const auto signs = [](const Numeral &n) { return romanSigns(n.value); };
    if (!numerals.isEmpty()) {
        const QString inLetters = spelled(key, numerals, letters);
        typings.add("letters", "numerals in letters", inLetters, true);
        typings.add("letters+lower", "numerals in small letters", latinLetters(inLetters, false), true);
        typings.add("arabic", "numerals in digits", spelled(key, numerals, arabic), true);
        typings.add("signs", "numerals in signs", spelled(key, numerals, signs), true);
    }
    const QString onLine = typedOnTheLine(key, false);
    if (classes.exponent) {
        typings.add("caret", "exponents after a caret", typedOnTheLine(key, true), true);
    } else {
        typings.add("online", "on the line", onLine, true);
        typings.add("online+lower", "on the line in small letters", latinLetters(onLine, false), true);
    }
    if (key.contains(blankParting)) {
        for (const QString parting : {"，", "、", ";", " "})
            typings.add("parting", QStringLiteral("blanks parted by \"%1\"").arg(parting),
                        QString(key).replace(blankParting, parting), true);
    }
    typings.add("commas", "list parted by commas", QString(key).replace(itemParting, QStringLiteral("，")), true);
    typings.add("brackets", "the input method's brackets", brackets(key), true);
    typings.add("accents", "accents left out", decomposed(key, false), true);
    typings.add("accents", "accents decomposed", decomposed(key, true), true);
    addDashTypings(typings, key, dashes);
    if (!classes.unit.isEmpty()) {
        const QString moved = unitMoved(key, classes.unit);
        const QString how = QLatin1String(moved.size() > key.size() ? "unit at both ends" : "unit once");
        typings.add("unit", how, moved, true);
        if (!classes.exponent)
            typings.add("unit+online", how + QStringLiteral(", on the line"), typedOnTheLine(moved, false), true);
    }
}

void addChanges(KeyTypings &typings, const QString &key, const KeyClasses &classes, const QVector<Numeral> &numerals)
{
    for (int i = 0; i < key.size(); ++i) {
        const QString *digits = digitsOf(key.at(i));
        if (!digits)
            continue;
        const int value = digits->indexOf(key.at(i));
        for (int other : {(value + 1) % 10, (value + 9) % 10})
            typings.add("digit", QStringLiteral("digit %1 at %2 as %3").arg(key.at(i)).arg(i).arg(digits->at(other)),
                        QString(key).replace(i, 1, digits->at(other)), false);
    }
    for (const Numeral &numeral : numerals) {
        for (int value : {numeral.value - 1, numeral.value + 1}) {
            if (value < 1)
                continue;
            const QString other = numeralAs(numeral, value);
            const QString how = QStringLiteral("numeral %1 as %2").arg(key.mid(numeral.start, numeral.length), other);
            typings.add("numeral", how, QString(key).replace(numeral.start, numeral.length, other), false);
        }
    }
    for (int i = 0; classes.charge && i < key.size(); ++i) {
        if (!isPlusCharge(key, i))
            continue;
        typings.add("charge", QStringLiteral("charge %1 at %2 flipped").arg(key.at(i)).arg(i),
                    QString(key).replace(i, 1, flippedSign(key.at(i))), false);
        typings.add("charge", QStringLiteral("charge %1 at %2 left out").arg(key.at(i)).arg(i),
                    QString(key).remove(i, 1), false);
    }
    const QVector<bool> paired = letterPairs(key);
    for (int i = 0; classes.allele && i < key.size(); ++i) {
        const QChar flipped = flippedAllele(key.at(i), paired.at(i));
        if (!flipped.isNull())
            typings.add("case", QStringLiteral("allele %1 at %2 as %3").arg(key.at(i)).arg(i).arg(flipped),
                        QString(key).replace(i, 1, flipped), false);
    }
    for (const QString &rest : partsLeftOut(key, blankParting))
        typings.add("blanks", "a blank left out", rest, false);
    for (int at = key.indexOf(blankParting); at >= 0; at = key.indexOf(blankParting, at + 1))
        typings.add("blanks", "two blanks run together", QString(key).remove(at, blankParting.size()), false);
    for (const QString &rest : partsLeftOut(key, itemParting))
        typings.add("items", "an item left out", rest, false);
    if (classes.exponent)
        typings.add("exponent", "exponents on the line", typedOnTheLine(key, false), false);
}

QStringList listed(const QStringList &columns, int index)
{
    return index < columns.size() ? columns.at(index).split(listParting, Qt::SkipEmptyParts) : QStringList();
}

} // namespace

JudgingCorpus::JudgingCorpus(const QString &path)
{
    const QString unread = readDataLines(path, [this](const QString &text, int line) { return readLine(text, line); });
    if (!unread.isEmpty())
        failure = unread;
}

QStringList JudgingCorpus::keys() const
{
    QStringList keys;
    for (const Pair &pair : made) {
        if (pair.family == QLatin1String("as stored"))
            keys.append(pair.stored);
    }
    return keys;
}

bool JudgingCorpus::readLine(const QString &text, int line)
{
    const QStringList columns = text.split(QLatin1Char('\t'));
    const QString key = columns.at(0);
    KeyClasses classes;
    QString why;
    if (key.isEmpty() || columns.size() > 4)
        why = QStringLiteral("no key in four columns");
    else if (columns.size() > 1)
        readClasses(columns.at(1), classes, why);
    const QVector<Dash> dashes = dashesOf(key, classes.writtenDashes, why);
    if (why.isEmpty())
        why = missingClass(key, classes);
    const QVector<Numeral> numerals = numeralsOf(key, classes.romanRuns, why);
    KeyTypings typings(made, key, line, classes.skipped);
    for (const QString &typed : listed(columns, 2))
        typings.add("hand", "hand-written", typed, true);
    addRightTypings(typings, key, classes, numerals, dashes);
    for (const QString &typed : listed(columns, 3))
        typings.add("hand", "hand-written", typed, false);
    addChanges(typings, key, classes, numerals);
    if (why.isEmpty())
        why = typings.conflict;
    if (!why.isEmpty())
        failure = QStringLiteral("line %1: %2").arg(line).arg(why);
    return failure.isEmpty();
}
