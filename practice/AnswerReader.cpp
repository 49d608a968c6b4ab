#include "AnswerReader.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>

namespace {

using AnswerGlyph = AnswerReader::Glyph;
using AnswerPiece = TypedAnswer::Piece;
using PieceKind = TypedAnswer::Kind;
using ReadingRole = TypedAnswer::Role;
namespace Sign = AnswerSign;

// The double prime as two primes, which "″" folds to, and what the
// keyboard's double quote may be typed for.
const QString doublePrime = QStringLiteral("''");

// Signs typed for one another (step 3): the first reads as the second, and
// as nothing where the second is empty. Full-width forms are folded before.
struct SignForm {
    char16_t typed;
    const char16_t *reads;
};
const SignForm signForms[] = {
    // Quotes and corner brackets around a term; the keyboard's double quote
    // is read on its own (step 6).
    {u'\u201C', u""}, {u'\u201D', u""}, {u'\u300C', u""}, {u'\u300D', u""}, {u'\u300E', u""}, {u'\u300F', u""},
    // Hyphens and dashes; the long dashes stay long, as a run of them is
    // one dash, and the minus sign stays what it is.
    {u'\u2010', u"-"}, {u'\u2011', u"-"}, {u'\u2012', u"-"}, {u'\u2013', u"-"}, {u'\uFE58', u"-"},
    {u'\u2015', u"\u2014"},
    // Tildes of typesetting and of Japanese input.
    {u'\u223C', u"~"}, {u'\u301C', u"~"},
    // Single quotes: a prime after a digit or a letter, else a quote.
    {u'\u2018', u"'"}, {u'\u2019', u"'"},
    {u'\u2236', u":"}, {u'\u2044', u"/"}, {u'\u2266', u"\u2264"}, {u'\u2267', u"\u2265"},
    // Look-alikes: the sum and increment of a symbol font, the times signs
    // of a dingbat font, the division sign, much less or greater than, and
    // the angle brackets of mathematics.
    {u'\u2211', u"\u03A3"}, {u'\u2206', u"\u0394"}, {u'\u25B3', u"\u0394"}, {u'\u2715', u"\u00D7"},
    {u'\u2716', u"\u00D7"}, {u'\u00F7', u"/"}, {u'\u226A', u"<<"}, {u'\u226B', u">>"},
    {u'\u27E8', u"\u3008"}, {u'\u27E9', u"\u3009"},
};

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLatinLetter(QChar c)
{
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

// A blank; not the ideographic space, which parts the blanks of a stored
// answer and so is a separator of its own, as a comma is.
bool isBlank(QChar c)
{
    return c.isSpace() && c != Sign::ideographicSpace;
}

bool isHan(QChar c)
{
    return c.script() == QChar::Script_Han;
}

bool isPoint(QChar c)
{
    return c == QLatin1Char('.') || c == Sign::ideographicFullStop;
}

// A dash as step 3 leaves it: the hyphen, a long dash, or the minus sign.
bool isDash(QChar c)
{
    return c == QLatin1Char('-') || c == Sign::emDash || c == Sign::minusSign;
}

bool isAccent(QChar c)
{
    return c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing;
}

// The number of a Roman numeral sign, Ⅰ to Ⅻ or ⅰ to ⅻ; 0 for any other.
int numeralSignValue(QChar c)
{
    for (const char16_t one : {Sign::romanOne, Sign::smallRomanOne}) {
        if (c.unicode() >= one && c.unicode() < one + Sign::romanSigns)
            return c.unicode() - one + 1;
    }
    return 0;
}

// The letters a numeral sign is printed with ("XII" for "Ⅻ", "xii" for "ⅻ"),
// written once: a paste of a megabyte of numeral signs shares them.
QString numeralLetters(QChar sign)
{
    static const QStringList letters = [] {
        QStringList written = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
        for (int value = 0; value < Sign::romanSigns; ++value)
            written.append(written.at(value).toLower());
        return written;
    }();
    const bool small = sign.unicode() >= Sign::smallRomanOne;
    return letters.at(numeralSignValue(sign) - 1 + (small ? Sign::romanSigns : 0));
}

// A character without what its canonical form adds: a Latin or Greek
// letter without its accents, a sign that is another character ("Å" the
// unit as the letter, a compatibility ideograph as the ideograph).
QChar canonicalBase(QChar c)
{
    while (c.decompositionTag() == QChar::Canonical) {
        const QString parts = c.decomposition();
        const bool letter = c.isLetter() && (c.script() == QChar::Script_Latin || c.script() == QChar::Script_Greek);
        if (parts.isEmpty() || (parts.size() > 1 && !letter))
            break;
        c = parts.at(0);
    }
    return c;
}

// Steps 1 to 3, character by character. A pasted text repeats few
// characters of its own, so each compatibility form is folded once.
QVector<AnswerGlyph> foldedGlyphs(const QString &text)
{
    static const QHash<ushort, const char16_t *> signs = [] {
        QHash<ushort, const char16_t *> table;
        for (const SignForm &form : signForms)
            table.insert(form.typed, form.reads);
        return table;
    }();
    QHash<uint, QString> folds;
    QVector<AnswerGlyph> glyphs;
    glyphs.reserve(text.size());
    const auto add = [&glyphs](QChar c, bool raised) {
        const auto sign = signs.constFind(c.unicode());
        if (sign == signs.cend()) {
            glyphs.append({c, raised, 0});
            return;
        }
        for (const char16_t *reads = *sign; *reads; ++reads)
            glyphs.append({QChar(*reads), raised, 0});
    };
    const auto fold = [&folds](uint code, const QString &written) -> const QString & {
        auto folded = folds.find(code);
        if (folded == folds.end())
            folded = folds.insert(code, written.normalized(QString::NormalizationForm_KC));
        return *folded;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.category() == QChar::Other_Format)
            continue;
        if (isAccent(c) && !glyphs.isEmpty() && glyphs.back().c.isLetter())
            continue;
        if (const int value = numeralSignValue(c)) {
            glyphs.append({c, false, value});
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const QString pair = text.mid(i++, 2);
            for (QChar folded : fold(QChar::surrogateToUcs4(pair.at(0), pair.at(1)), pair))
                add(canonicalBase(folded), false);
            continue;
        }
        const QChar::Decomposition tag = c.decompositionTag();
        if (tag == QChar::NoDecomposition || c == Sign::ideographicSpace) {
            add(c, false);
        } else if (tag == QChar::Canonical) {
            add(canonicalBase(c), false);
        } else {
            // "1½" is 1 1/2, not 11/2.
            if (tag == QChar::Fraction && !glyphs.isEmpty() && isDigit(glyphs.back().c))
                glyphs.append({QLatin1Char(' ')});
            for (QChar folded : fold(c.unicode(), QString(c)))
                add(canonicalBase(folded), tag == QChar::Super);
        }
    }
    return glyphs;
}

AnswerPiece makePiece(PieceKind kind, const QString &text, int numeral = 0)
{
    AnswerPiece piece;
    piece.kind = kind;
    piece.text = text;
    piece.numeral = numeral;
    return piece;
}

// A number by its value: "0.70", "0.7" and ".70" alike, "1.0" as 1; "07"
// stays what it is.
AnswerPiece numberPiece(const QString &digits)
{
    const int point = digits.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    AnswerPiece piece = makePiece(PieceKind::Number, whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!fraction.isEmpty())
        piece.text += QLatin1Char('.') + fraction;
    return piece;
}

bool isBlanks(const AnswerPiece &piece)
{
    return piece.kind == PieceKind::Gap && piece.text.count(QLatin1Char(' ')) == piece.text.size();
}

bool hasExponent(const AnswerPiece &piece)
{
    return piece.kind == PieceKind::Number && piece.text.contains(QLatin1Char('^'));
}

bool numberLike(const AnswerPiece &piece)
{
    return piece.kind == PieceKind::Number || piece.kind == PieceKind::Numeral;
}

bool isMark(const AnswerPiece &piece, QChar sign)
{
    return piece.kind == PieceKind::Mark && piece.text.size() == 1 && piece.text.at(0) == sign;
}

bool isHanMark(const AnswerPiece &piece)
{
    return piece.kind == PieceKind::Mark && isHan(piece.text.at(0));
}

bool isGreekMark(const AnswerPiece &piece)
{
    return piece.kind == PieceKind::Mark && piece.text.at(0).isLetter()
           && piece.text.at(0).script() == QChar::Script_Greek;
}

// A prime, or a typed quote that may be one.
bool isPrime(const AnswerPiece &piece)
{
    return (piece.kind == PieceKind::Mark || piece.kind == PieceKind::Either) && piece.text == QLatin1String("'");
}

// A comparison sign, or a sign that may be one as a title mark may.
bool isComparison(const AnswerPiece &piece)
{
    static const QString signs = QStringLiteral("<>=") + QChar(Sign::atMost) + QChar(Sign::atLeast);
    return (piece.kind == PieceKind::Mark || piece.kind == PieceKind::Either) && piece.text.size() == 1
           && signs.contains(piece.text);
}

bool isBracket(const AnswerPiece &piece)
{
    return piece.kind == PieceKind::Mark && QStringLiteral("()[]{}").contains(piece.text);
}

bool isDashPiece(const AnswerPiece &piece)
{
    return piece.kind == PieceKind::Dash || isMark(piece, QLatin1Char('-'));
}

// The number the letters I, V and X write as a Roman numeral, any case; 0
// for letters that write none ("HIV", "IIII") and for X alone ("X", "XX"),
// which is the letter of "X线", "X染色体" and "46,XX" far more often.
int romanValue(const QString &letters)
{
    int value = 0;
    int largest = 0;
    for (int i = letters.size() - 1; i >= 0; --i) {
        const QChar c = letters.at(i).toLower();
        const int worth = c == QLatin1Char('i') ? 1 : c == QLatin1Char('v') ? 5 : c == QLatin1Char('x') ? 10 : 0;
        if (!worth)
            return 0;
        value += worth < largest ? -worth : worth;
        largest = std::max(largest, worth);
    }
    if (value <= 0 || value > 39 || value % 10 == 0)
        return 0;
    // Only the one way each number is written.
    static const char *const ones[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
    const QString written = QString(QLatin1Char('x')).repeated(value / 10) + QLatin1String(ones[value % 10]);
    return letters.compare(written, Qt::CaseInsensitive) == 0 ? value : 0;
}

// A part of allele notation (step 9), and how many letters it takes.
struct AllelePart {
    enum Kind : quint8 { Pair, Chromosome, BloodGroup };
    Kind kind;
    quint8 length;
};

// A letter of a word in small letters, as a pasted word of a megabyte
// needs it: Latin letters are mostly ASCII.
QChar smallLetter(QChar c)
{
    const ushort code = c.unicode();
    return code < 0x80 ? QChar(code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code) : c.toLower();
}

// The parts of allele notation that may start at i of a word, in the order
// a reading prefers them: a blood-group allele (I with A or B, and i); a
// pair of one letter ("Aa", "Yy"; not of X, the chromosome's letter, nor
// "II", a numeral); X or Y with an allele letter ("Xᵇ"); Y alone.
QVarLengthArray<AllelePart, 4> allelePartsAt(const QString &word, int i)
{
    QVarLengthArray<AllelePart, 4> parts;
    const QChar c = word.at(i);
    const QChar next = i + 1 < word.size() ? word.at(i + 1) : QChar();
    const QChar small = smallLetter(c);
    const QChar nextSmall = smallLetter(next);
    const bool chromosome = small == QLatin1Char('x') || small == QLatin1Char('y');
    if (c == QLatin1Char('i'))
        parts.append({AllelePart::BloodGroup, 1});
    if (c == QLatin1Char('I') && (next == QLatin1Char('A') || next == QLatin1Char('B')))
        parts.append({AllelePart::BloodGroup, 2});
    if (nextSmall == small && small != QLatin1Char('x') && !(c == QLatin1Char('I') && next == c))
        parts.append({AllelePart::Pair, 2});
    if (chromosome && !next.isNull() && nextSmall != QLatin1Char('x') && nextSmall != QLatin1Char('y'))
        parts.append({AllelePart::Chromosome, 2});
    if (small == QLatin1Char('y'))
        parts.append({AllelePart::Chromosome, 1});
    return parts;
}

// The parts of a stored answer's word written only in allele notation
// (step 9), in any order, each as the reading prefers where the rest can
// still be read; empty for a word that is not. A genotype has both alleles
// of the blood group or none, and two sex chromosomes or more, an X among
// them with its allele, or none: "IA" and "XO" are no genotypes.
QVector<AllelePart> alleleNotation(const QString &word)
{
    // The part preferred at each place where the letters from there on are
    // parts; one of no letters where they are not.
    QVector<AllelePart> preferred(word.size(), AllelePart{AllelePart::Pair, 0});
    const auto readsOn = [&word, &preferred](int i) { return i == word.size() || preferred.at(i).length > 0; };
    for (int i = word.size() - 1; i >= 0; --i) {
        for (const AllelePart &part : allelePartsAt(word, i)) {
            if (readsOn(i + part.length)) {
                preferred[i] = part;
                break;
            }
        }
    }
    if (!readsOn(0))
        return {};
    QVector<AllelePart> parts;
    int bloodGroup = 0;
    int chromosomes = 0;
    bool xAllele = false;
    for (int i = 0; i < word.size(); i += parts.back().length) {
        const AllelePart &part = preferred.at(i);
        bloodGroup += part.kind == AllelePart::BloodGroup;
        chromosomes += part.kind == AllelePart::Chromosome;
        xAllele = xAllele || (part.kind == AllelePart::Chromosome && smallLetter(word.at(i)) == QLatin1Char('x'));
        parts.append(part);
    }
    const bool genotype = (bloodGroup == 0 || bloodGroup == 2) && (chromosomes == 0 || (chromosomes >= 2 && xAllele));
    return genotype ? parts : QVector<AllelePart>();
}

// A word in allele notation as pieces: the letters of the sex chromosomes
// as a word, which keeps no case, the allele letters as allele notation.
void appendAlleles(const QString &word, const QVector<AllelePart> &parts, QVector<AnswerPiece> &out)
{
    const int first = out.size();
    const auto add = [&out, first](PieceKind kind, QChar letter) {
        if (out.size() > first && out.back().kind == kind)
            out.back().text += letter;
        else
            out.append(makePiece(kind, QString(letter)));
    };
    int i = 0;
    for (const AllelePart &part : parts) {
        add(part.kind == AllelePart::Chromosome ? PieceKind::Word : PieceKind::Allele, word.at(i));
        for (int letter = 1; letter < part.length; ++letter)
            add(PieceKind::Allele, word.at(i + letter));
        i += part.length;
    }
}

// The piece before i, blanks passed over; -1 at the start.
int nonBlankBefore(const QVector<AnswerPiece> &pieces, int i)
{
    do
        --i;
    while (i >= 0 && isBlanks(pieces.at(i)));
    return i;
}

// The piece after i, blanks passed over; the size at the end.
int nonBlankAfter(const QVector<AnswerPiece> &pieces, int i)
{
    do
        ++i;
    while (i < pieces.size() && isBlanks(pieces.at(i)));
    return i;
}

bool afterNumber(const QVector<AnswerPiece> &pieces, int i)
{
    const int before = nonBlankBefore(pieces, i);
    return before >= 0 && pieces.at(before).kind == PieceKind::Number;
}

// Whether a comparison sign follows the piece at i ("RR>1"): the word is
// the name of a quantity.
bool comparedAfter(const QVector<AnswerPiece> &pieces, int i)
{
    const int after = nonBlankAfter(pieces, i);
    return after < pieces.size() && isComparison(pieces.at(after));
}

// Step 9, in the stored answer. Small letters after a number are its unit
// ("5 mm"), letters before one or before a comparison sign a name ("pp65",
// "RR>1"), not alleles; and a word of pairs of one letter alone is a name
// too beside a word of the answer that is no allele ("PT、APTT、TT").
void readAlleles(QVector<AnswerPiece> &pieces)
{
    struct AlleleWord {
        int piece;
        QVector<AllelePart> parts;
    };
    QVector<AlleleWord> alleles;
    bool otherWord = false;
    for (int i = 0; i < pieces.size(); ++i) {
        const AnswerPiece &word = pieces.at(i);
        if (word.kind != PieceKind::Word)
            continue;
        const bool unit = word.text == word.text.toLower() && afterNumber(pieces, i);
        const bool name = unit || comparedAfter(pieces, i)
                          || (i + 1 < pieces.size() && pieces.at(i + 1).kind == PieceKind::Number);
        QVector<AllelePart> parts = name ? QVector<AllelePart>() : alleleNotation(word.text);
        if (parts.isEmpty())
            otherWord = otherWord || word.text.size() > 1;
        else
            alleles.append({i, std::move(parts)});
    }
    if (alleles.isEmpty())
        return;
    const auto pairsOnly = [](const QVector<AllelePart> &parts) {
        const auto pair = [](const AllelePart &part) { return part.kind == AllelePart::Pair; };
        return std::all_of(parts.cbegin(), parts.cend(), pair);
    };
    QVector<AnswerPiece> read;
    read.reserve(pieces.size());
    auto allele = alleles.cbegin();
    for (int i = 0; i < pieces.size(); ++i) {
        const bool notation = allele != alleles.cend() && allele->piece == i;
        if (notation && !(otherWord && pairsOnly(allele->parts)))
            appendAlleles(pieces.at(i).text, allele->parts, read);
        else
            read.append(pieces.at(i));
        if (notation)
            ++allele;
    }
    pieces = read;
}

// Whether letters may write a numeral: in the stored answer only in
// capitals ("iv" is the route, "ii" the genotype).
bool numeralCase(const QString &letters, ReadingRole role)
{
    return role == ReadingRole::Typed || letters == letters.toUpper();
}

// The number of a word of numeral letters.
int lettersNumeral(const QString &letters, ReadingRole role)
{
    return numeralCase(letters, role) ? romanValue(letters) : 0;
}

bool touchesNumber(const QVector<AnswerPiece> &pieces, int i)
{
    return (i > 0 && pieces.at(i - 1).kind == PieceKind::Number)
           || (i + 1 < pieces.size() && pieces.at(i + 1).kind == PieceKind::Number);
}

// A single letter after a number and blanks is its unit ("220 V").
bool unitAfterNumber(const QVector<AnswerPiece> &pieces, int i)
{
    return pieces.at(i).text.size() == 1 && i > 1 && isBlanks(pieces.at(i - 1))
           && pieces.at(i - 2).kind == PieceKind::Number;
}

// A numeral with a stage or subtype letter after it, beside a Chinese
// character: "IIIB期", "IB2期", "IIa型", "因子VIIa"; not "IVC" alone.
bool readStage(const QVector<AnswerPiece> &pieces, int i, ReadingRole role, QVector<AnswerPiece> &out)
{
    const AnswerPiece &word = pieces.at(i);
    const QString letters = word.text;
    if (word.kind != PieceKind::Word || letters.size() < 2 || !QStringLiteral("abcABC").contains(letters.back())
        || (i > 0 && pieces.at(i - 1).kind == PieceKind::Number))
        return false;
    const int value = lettersNumeral(letters.chopped(1), role);
    int after = i + 1;
    if (after < pieces.size() && pieces.at(after).kind == PieceKind::Number)
        ++after;
    const bool besideHan =
        (i > 0 && isHanMark(pieces.at(i - 1))) || (after < pieces.size() && isHanMark(pieces.at(after)));
    if (!value || !besideHan)
        return false;
    out.append(makePiece(PieceKind::Numeral, letters.chopped(1), value));
    out.append(makePiece(PieceKind::Word, letters.right(1)));
    return true;
}

// X alone as a whole item of a list beside another numeral is ten ("IX、X").
bool tenInList(const QVector<AnswerPiece> &pieces, int i, ReadingRole role)
{
    const AnswerPiece &word = pieces.at(i);
    const bool x = word.kind == PieceKind::Word && word.text.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0
                   && numeralCase(word.text, role);
    const auto inside = [&pieces](int at) { return at >= 0 && at < pieces.size(); };
    const auto gap = [&](int at) { return !inside(at) || TypedAnswer::isGap(pieces.at(at).kind); };
    const auto numeral = [&](int at) { return inside(at) && pieces.at(at).kind == PieceKind::Numeral; };
    return x && gap(i - 1) && gap(i + 1) && (numeral(i - 2) || numeral(i + 2));
}

// Step 10, for words of letters.
void readWordNumerals(QVector<AnswerPiece> &pieces, ReadingRole role)
{
    QVector<AnswerPiece> read;
    read.reserve(pieces.size());
    for (int i = 0; i < pieces.size(); ++i) {
        const AnswerPiece &word = pieces.at(i);
        const bool standsAlone =
            word.kind == PieceKind::Word && !touchesNumber(pieces, i) && !unitAfterNumber(pieces, i);
        if (const int value = standsAlone ? lettersNumeral(word.text, role) : 0)
            read.append(makePiece(PieceKind::Numeral, word.text, value));
        else if (!readStage(pieces, i, role, read))
            read.append(word);
    }
    for (int i = 0; i < read.size(); ++i) {
        if (tenInList(read, i, role))
            read[i] = makePiece(PieceKind::Numeral, read.at(i).text, 10);
    }
    pieces = read;
}

// No gaps at the start and end of an answer.
void trimGaps(QVector<AnswerPiece> &pieces)
{
    while (!pieces.isEmpty() && pieces.back().kind == PieceKind::Gap)
        pieces.removeLast();
    while (!pieces.isEmpty() && pieces.front().kind == PieceKind::Gap)
        pieces.removeFirst();
}

// The pieces, those marked left out gone.
void removeLeftOut(QVector<AnswerPiece> &pieces, const QVector<bool> &leftOut)
{
    int kept = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        if (leftOut.at(i))
            continue;
        if (kept != i)
            pieces[kept] = std::move(pieces[i]);
        ++kept;
    }
    pieces.resize(kept);
}

// Whether the number at i may open a range: not a formula's ("H2O",
// "m2"), nor a unit's ("/24h"), nor a factor ("×10^9"), nor a name's after
// its dash ("IL-4 IL-5": no range of the unit IL).
bool opensRange(const QVector<AnswerPiece> &pieces, int i)
{
    if (pieces.at(i).kind != PieceKind::Number || i == 0)
        return pieces.at(i).kind == PieceKind::Number;
    const AnswerPiece &before = pieces.at(i - 1);
    if (isDashPiece(before) && i > 1 && TypedAnswer::isLetters(pieces.at(i - 2).kind))
        return false;
    return !TypedAnswer::isLetters(before.kind) && !numberLike(before) && !isMark(before, QLatin1Char('/'))
           && !isMark(before, Sign::times) && !isMark(before, Sign::middleDot);
}

// Whether the pieces from i on, blanks passed over, begin with the unit
// from to end, as written; letters without case.
bool unitFollows(const QVector<AnswerPiece> &pieces, int from, int end, int i)
{
    for (int unit = from; unit < end; ++unit) {
        if (isBlanks(pieces.at(unit)))
            continue;
        i = nonBlankAfter(pieces, i - 1);
        if (i == pieces.size())
            return false;
        const AnswerPiece &a = pieces.at(unit);
        const AnswerPiece &b = pieces.at(i++);
        const bool letters = TypedAnswer::isLetters(a.kind) && TypedAnswer::isLetters(b.kind);
        if (letters ? a.text.compare(b.text, Qt::CaseInsensitive) != 0 : a.kind != b.kind || a.text != b.text)
            return false;
    }
    return true;
}

// Whether a unit (or a factor) follows both the number that opens the
// range in the pieces from segment to before and the number at after; if
// so it is marked left out at the range's start.
bool unitAtBothEnds(const QVector<AnswerPiece> &pieces, int segment, int before, int after, QVector<bool> &leftOut)
{
    if (pieces.at(after).kind != PieceKind::Number)
        return false;
    int start = -1;
    for (int i = segment; i < before; ++i) {
        if (opensRange(pieces, i))
            start = i;
    }
    if (start < 0)
        return false;
    const int unit = nonBlankAfter(pieces, start);
    if (numberLike(pieces.at(unit)) || !unitFollows(pieces, unit, before + 1, after + 1))
        return false;
    std::fill(leftOut.begin() + start + 1, leftOut.begin() + before + 1, true);
    return true;
}

// Whether the dash at dash, read in the pieces from segment on, is a range
// sign: between two numbers, or a unit and the same unit.
bool readRange(const QVector<AnswerPiece> &pieces, int segment, int dash, QVector<bool> &leftOut)
{
    const int before = nonBlankBefore(pieces, dash);
    int after = nonBlankAfter(pieces, dash);
    if (before < segment || after == pieces.size())
        return false;
    // After a tilde, the end may be negative ("-30°～-90°"): its minus stays.
    const int end = nonBlankAfter(pieces, after);
    if (pieces.at(dash).text == QLatin1String("~") && pieces.at(after).kind == PieceKind::Dash
        && pieces.at(after).text != QLatin1String("~") && end < pieces.size()
        && pieces.at(end).kind == PieceKind::Number)
        after = end;
    if (unitAtBothEnds(pieces, segment, before, after, leftOut))
        return true;
    return numberLike(pieces.at(before)) && numberLike(pieces.at(after));
}

// A dash read as a sign.
void makeSign(AnswerPiece &dash)
{
    dash = makePiece(PieceKind::Mark, QStringLiteral("-"));
}

// Brackets around a range, or a value and its deviation, before a factor
// or a unit: "(4~10)×10^9" as 4~10×10^9, "(22±2)℃" as 22±2℃.
void markRangeBrackets(const QVector<AnswerPiece> &pieces, QVector<bool> &leftOut)
{
    for (int open = 0; open < pieces.size(); ++open) {
        if (!isMark(pieces.at(open), QLatin1Char('(')))
            continue;
        int i = open;
        const auto next = [&pieces, &i]() -> const AnswerPiece * {
            i = nonBlankAfter(pieces, i);
            return i < pieces.size() ? &pieces.at(i) : nullptr;
        };
        const auto number = [&next]() {
            const AnswerPiece *piece = next();
            if (piece && isDashPiece(*piece))
                piece = next();
            return piece && piece->kind == PieceKind::Number;
        };
        const auto sign = [&next](QChar c, QChar other) {
            const AnswerPiece *piece = next();
            return piece && (isMark(*piece, c) || isMark(*piece, other));
        };
        // "+-" typed for "±" too.
        const auto middle = [&]() {
            const int at = i;
            if (sign(QLatin1Char('-'), Sign::plusMinus))
                return true;
            i = at;
            const AnswerPiece *minus = sign(QLatin1Char('+'), QChar()) ? next() : nullptr;
            return minus && isDashPiece(*minus);
        };
        if (!number() || !middle() || !number() || !sign(QLatin1Char(')'), QChar()))
            continue;
        const int close = i;
        const AnswerPiece *after = next();
        const bool unit = after && (TypedAnswer::isLetters(after->kind) || isMark(*after, QLatin1Char('%'))
                                    || isMark(*after, Sign::degree));
        if (unit || (after && isMark(*after, Sign::times)))
            leftOut[open] = leftOut[close] = true;
    }
}

// Step 11. A range is read in its segment: from the last gap or dash
// before it, so that a unit is looked for once.
void readRanges(QVector<AnswerPiece> &pieces)
{
    QVector<bool> leftOut(pieces.size(), false);
    int segment = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        if (pieces.at(i).kind == PieceKind::Dash && readRange(pieces, segment, i, leftOut))
            makeSign(pieces[i]);
        if (isDashPiece(pieces.at(i)) || (pieces.at(i).kind == PieceKind::Gap && !isBlanks(pieces.at(i))))
            segment = i + 1;
    }
    markRangeBrackets(pieces, leftOut);
    removeLeftOut(pieces, leftOut);
}

// Whether the word at i is the single letter of a sign after it: the Gram
// stain's ("G-杆菌"), or a chromosome arm's deletion after its number
// ("5p-综合征").
bool letterOfASign(const QVector<AnswerPiece> &pieces, int i)
{
    const QString letter = pieces.at(i).text.toLower();
    if (!TypedAnswer::isLetters(pieces.at(i).kind) || letter.size() != 1)
        return false;
    const bool arm = (letter == QLatin1String("p") || letter == QLatin1String("q")) && i > 0
                     && pieces.at(i - 1).kind == PieceKind::Number;
    return letter == QLatin1String("g") || arm;
}

// Letters of a term: a word, or a letter read as a sign (a Greek letter, a
// Chinese character).
bool lettersOfTerm(const AnswerPiece &piece)
{
    return TypedAnswer::isLetters(piece.kind) || (piece.kind == PieceKind::Mark && piece.text.at(0).isLetter());
}

bool isVariable(const AnswerPiece &piece)
{
    return TypedAnswer::isLetters(piece.kind) && piece.text.size() == 1;
}

// Whether the piece at i is a letter standing alone, no letter or digit
// right after it: a variable ("1-p"), a Greek letter ("1-β").
bool loneLetter(const QVector<AnswerPiece> &pieces, int i)
{
    const bool letter = isVariable(pieces.at(i)) || isGreekMark(pieces.at(i));
    return letter && (i + 1 == pieces.size() || !(lettersOfTerm(pieces.at(i + 1)) || numberLike(pieces.at(i + 1))));
}

// Whether the number at i opens a range ("-3～+3"; its sign is read).
bool opensRangeAt(const QVector<AnswerPiece> &pieces, int i)
{
    const int sign = nonBlankAfter(pieces, i);
    const int end = nonBlankAfter(pieces, sign);
    return end < pieces.size() && isMark(pieces.at(sign), QLatin1Char('-')) && pieces.at(end).kind == PieceKind::Number;
}

// Whether the number at i is the middle of a chain of a name joined by
// dashes, letters on either side ("G-6-PD", "G-6-P").
bool middleOfChain(const QVector<AnswerPiece> &pieces, int i)
{
    const auto dash = [&pieces](int at) {
        return pieces.at(at).kind == PieceKind::Hyphen || isDashPiece(pieces.at(at));
    };
    return i >= 2 && i + 2 < pieces.size() && dash(i - 1) && dash(i + 1) && lettersOfTerm(pieces.at(i - 2))
           && lettersOfTerm(pieces.at(i + 2));
}

// Whether the piece at i may be a locant in the chain of a name: a number,
// a comma between numbers, a Greek letter, a single letter, a prime.
bool locantAt(const QVector<AnswerPiece> &pieces, int i)
{
    const AnswerPiece &piece = pieces.at(i);
    const bool comma = piece.kind == PieceKind::Gap && piece.text == QLatin1String(",") && i > 0
                       && i + 1 < pieces.size() && pieces.at(i - 1).kind == PieceKind::Number
                       && pieces.at(i + 1).kind == PieceKind::Number;
    return piece.kind == PieceKind::Number || comma || isGreekMark(piece) || isVariable(piece) || isPrime(piece);
}

// Whether the dash at dash is one of the two around a locant in the chain
// of a name, a term beyond each: "葡萄糖-6-磷酸酶", "果糖-1,6-二磷酸",
// "胆固醇-7α-羟化酶", "1-α-羟化酶", "HLA-B-27".
bool inChain(const QVector<AnswerPiece> &pieces, int dash)
{
    const auto inside = [&pieces](int i) { return i >= 0 && i < pieces.size(); };
    const auto term = [&](int i) { return inside(i) && (lettersOfTerm(pieces.at(i)) || numberLike(pieces.at(i))); };
    // The other dash: a hyphen, or one not yet told; not a sign.
    const auto joint = [&](int i) {
        return inside(i)
               && (pieces.at(i).kind == PieceKind::Hyphen
                   || (pieces.at(i).kind == PieceKind::Dash && pieces.at(i).text == QLatin1String("-")));
    };
    // A locant is short: a few pieces at most.
    const int longest = 4;
    for (const int step : {1, -1}) {
        int i = dash + step;
        int locant = 0;
        for (; locant < longest && inside(i) && locantAt(pieces, i); ++locant)
            i += step;
        if (locant > 0 && joint(i) && term(i + step) && term(dash - step))
            return true;
    }
    return false;
}

// Whether a capital before a dash and a number after it, at before and
// after, are a name beside a Chinese one: "维生素B-12", "H-1受体"; not
// the variable of "自由度n-1".
bool nameBesideChinese(const QVector<AnswerPiece> &pieces, int before, int after)
{
    const bool beside = (before > 0 && isHanMark(pieces.at(before - 1)))
                        || (after + 1 < pieces.size() && isHanMark(pieces.at(after + 1)));
    return beside && pieces.at(before).text.at(0).isUpper();
}

// Whether the dash at dash, between the pieces at before and after (blanks
// passed over), can be a minus, which keeps its meaning (step 12): before
// a number after a blank, a separator, a Chinese character, a bracket or
// a comparison sign ("T值 -2.5", "身高低于-2SD"), or before a number that
// opens a range ("BE-3～+3"); between a variable and a number ("n-1",
// "2n-1"; between two numbers it is a range sign already), a variable or
// a number and a lone Greek letter, a number and a lone letter ("1-β",
// "1-p"), two variables ("N-k"); but not in the chain of a name
// ("G-6-PD", "葡萄糖-6-磷酸酶"), between letters of a name ("R-S细胞"),
// nor between a letter and a number beside a Chinese name ("H-1受体"). In
// a typed answer, one after a name of letters before a range may be its
// hyphen ("CA-19-9"), which meets the key's minus too.
bool canBeMinus(const QVector<AnswerPiece> &pieces, int dash, int before, int after, ReadingRole role)
{
    const AnswerPiece &left = pieces.at(before);
    const AnswerPiece &right = pieces.at(after);
    if (right.kind == PieceKind::Number) {
        if (inChain(pieces, dash))
            return false;
        const bool signBefore = isBlanks(pieces.at(dash - 1)) || TypedAnswer::isGap(left.kind) || isHanMark(left)
                                || isBracket(left) || isComparison(left);
        if (signBefore)
            return true;
        if (opensRangeAt(pieces, after))
            return role == ReadingRole::Stored || !TypedAnswer::isLetters(left.kind) || isVariable(left);
        return isVariable(left) && !middleOfChain(pieces, after) && !nameBesideChinese(pieces, before, after);
    }
    if ((isGreekMark(right) || isVariable(right)) && isVariable(left))
        return loneLetter(pieces, after);
    return left.kind == PieceKind::Number && loneLetter(pieces, after) && !middleOfChain(pieces, before)
           && !inChain(pieces, dash);
}

// Whether the piece at i opens a name in brackets ("1,25-(OH)₂D₃").
bool nameInBrackets(const QVector<AnswerPiece> &pieces, int i)
{
    return i + 2 < pieces.size() && isMark(pieces.at(i), QLatin1Char('('))
           && TypedAnswer::isLetters(pieces.at(i + 1).kind) && isMark(pieces.at(i + 2), QLatin1Char(')'));
}

// Whether the piece at i is the charge of an ion, a plus or minus sign
// after its letters or the digits after them ("Na⁺", "Ca²⁺").
bool chargeAt(const QVector<AnswerPiece> &pieces, int i)
{
    const AnswerPiece &sign = pieces.at(i);
    const bool charge = isMark(sign, QLatin1Char('+')) || isMark(sign, QLatin1Char('-'));
    const auto letters = [&pieces](int at) { return at >= 0 && TypedAnswer::isLetters(pieces.at(at).kind); };
    return charge && (letters(i - 1) || (i > 0 && pieces.at(i - 1).kind == PieceKind::Number && letters(i - 2)));
}

// Whether a dash that can be no minus, between the pieces at before and
// after (blanks passed over), is a hyphen joining the parts of one name
// (step 12): before a Chinese name, but after a separator or a letter of a
// sign; after a charge before a name ("Na⁺-K⁺-ATP酶", "K⁺-2Cl⁻"); after a
// prime before letters ("3′-UTR"); before a name in brackets; inside a term
// of letters, digits, numerals and Chinese, but between two numbers or two
// terms ending in one ("C3-C5"), a range.
bool joinsTerm(const QVector<AnswerPiece> &pieces, int before, int after)
{
    const AnswerPiece &left = pieces.at(before);
    const AnswerPiece &right = pieces.at(after);
    if (isHanMark(right))
        return !TypedAnswer::isGap(left.kind) && !letterOfASign(pieces, before);
    const bool nameAfter = TypedAnswer::isLetters(right.kind)
                           || (right.kind == PieceKind::Number && after + 1 < pieces.size()
                               && TypedAnswer::isLetters(pieces.at(after + 1).kind));
    if (chargeAt(pieces, before))
        return nameAfter;
    if (isPrime(left))
        return TypedAnswer::isLetters(right.kind) || isGreekMark(right);
    const auto inTerm = [](const AnswerPiece &piece) { return lettersOfTerm(piece) || numberLike(piece); };
    if (nameInBrackets(pieces, after))
        return inTerm(left);
    const auto endsInNumber = [&pieces](int term, int number) {
        return term >= 0 && number < pieces.size() && TypedAnswer::isLetters(pieces.at(term).kind)
               && numberLike(pieces.at(number));
    };
    const bool range = numberLike(left)
                       && (numberLike(right) || (endsInNumber(before - 1, before) && endsInNumber(after, after + 1)));
    return inTerm(left) && inTerm(right) && !range;
}

// Step 12: every dash not yet a range sign is a hyphen or a sign; neither
// a tilde nor the minus sign is ever typed for a hyphen, and a dash that
// opens or ends a piece is a sign. From the last, so that no dash before
// the one told is a sign yet, which would read as a charge.
void readDashes(QVector<AnswerPiece> &pieces, ReadingRole role, bool formula)
{
    for (int i = pieces.size() - 1; i >= 0; --i) {
        if (pieces.at(i).kind != PieceKind::Dash)
            continue;
        const int before = nonBlankBefore(pieces, i);
        const int after = nonBlankAfter(pieces, i);
        const bool hyphen = pieces.at(i).text == QLatin1String("-") && !formula && before >= 0
                            && after < pieces.size() && !canBeMinus(pieces, i, before, after, role)
                            && joinsTerm(pieces, before, after);
        if (hyphen)
            pieces[i].kind = PieceKind::Hyphen;
        else
            makeSign(pieces[i]);
    }
}

// The digits of a number before its point or exponent.
int wholeDigits(const QString &number)
{
    int digits = 0;
    while (digits < number.size() && isDigit(number.at(digits)))
        ++digits;
    return digits;
}

// Step 13: a gap between two numbers keeps them apart, but a single comma
// before three digits, which may be a thousands comma.
void readGaps(QVector<AnswerPiece> &pieces)
{
    for (int i = 1; i + 1 < pieces.size(); ++i) {
        AnswerPiece &gap = pieces[i];
        const AnswerPiece &before = pieces.at(i - 1);
        const AnswerPiece &after = pieces.at(i + 1);
        if (gap.kind != PieceKind::Gap || !numberLike(before) || !numberLike(after))
            continue;
        const bool thousands = gap.text == QLatin1String(",") && before.kind == PieceKind::Number
                               && after.kind == PieceKind::Number && wholeDigits(after.text) == 3;
        gap.kind = thousands ? PieceKind::Thousands : PieceKind::Apart;
    }
}

// Whether a number, or a sign and a number, follows the piece at i.
bool numberAfter(const QVector<AnswerPiece> &pieces, int i)
{
    i = nonBlankAfter(pieces, i);
    if (i < pieces.size() && (isDashPiece(pieces.at(i)) || isMark(pieces.at(i), QLatin1Char('+'))))
        ++i;
    return i < pieces.size() && pieces.at(i).kind == PieceKind::Number;
}

// Whether the piece at i is a name, or a part of one: letters, a numeral,
// a letter of another script; or a number, where numbers count.
bool nameAt(const QVector<AnswerPiece> &pieces, int i, bool numbers)
{
    if (i < 0 || i >= pieces.size())
        return false;
    const AnswerPiece &piece = pieces.at(i);
    return lettersOfTerm(piece) || piece.kind == PieceKind::Numeral || (numbers && piece.kind == PieceKind::Number);
}

// Whether the title mark at i, alone, may be one: one opening before a name
// ("《执业医师法"), or closing after a name and before no number
// ("执业医师法》"; not "〈60", "尿蛋白》3.5").
bool loneTitleMark(const QVector<AnswerPiece> &pieces, int i)
{
    const QChar sign = pieces.at(i).text.at(0);
    if (sign == QLatin1Char('<') || sign == Sign::atMost)
        return nameAt(pieces, i + 1, false);
    return nameAt(pieces, i - 1, true) && !numberAfter(pieces, i);
}

// Either pieces of a pair whose other never came: a title mark alone may
// still be one, as the key tells (a stored answer's is); others are the
// sign. Those that can read as nothing but nothing, quotes, are not there.
void settleLonePairs(QVector<AnswerPiece> &pieces, int pairs, const QVector<bool> &titlePairs)
{
    QVector<quint8> seen(pairs + 1, 0);
    for (const AnswerPiece &piece : pieces) {
        if (piece.kind == PieceKind::Either && piece.partner > 0)
            ++seen[piece.partner];
    }
    QVector<bool> leftOut;
    for (int i = 0; i < pieces.size(); ++i) {
        AnswerPiece &piece = pieces[i];
        if (piece.kind != PieceKind::Either)
            continue;
        if (!piece.text.isEmpty() || !piece.letter.isNull()) {
            const bool lone = piece.partner > 0 && seen.at(piece.partner) < 2;
            if (lone && !(titlePairs.at(piece.partner) && loneTitleMark(pieces, i))) {
                piece.kind = PieceKind::Mark;
                piece.partner = -1;
            }
            continue;
        }
        if (leftOut.isEmpty())
            leftOut.resize(pieces.size());
        leftOut[i] = true;
    }
    if (!leftOut.isEmpty())
        removeLeftOut(pieces, leftOut);
}

// The Either pieces of a stored answer as it is written with care: title
// marks (of the pairs titlePairs names) and the keyboard's double quote
// are not there, an x with a letter is the letter, other signs are signs.
void settleStored(QVector<AnswerPiece> &pieces, const QVector<bool> &titlePairs)
{
    QVector<bool> leftOut;
    for (int i = 0; i < pieces.size(); ++i) {
        AnswerPiece &piece = pieces[i];
        if (piece.kind != PieceKind::Either)
            continue;
        const bool notThere = (piece.partner > 0 && titlePairs.at(piece.partner)) || piece.text == doublePrime;
        piece.partner = -1;
        if (!piece.letter.isNull()) {
            piece = makePiece(PieceKind::Word, piece.letter);
        } else if (!notThere && !piece.text.isEmpty()) {
            piece.kind = PieceKind::Mark;
        } else {
            if (leftOut.isEmpty())
                leftOut.resize(pieces.size());
            leftOut[i] = true;
        }
    }
    if (!leftOut.isEmpty())
        removeLeftOut(pieces, leftOut);
}

// The pairs of a typed answer by place: the first of each names the other,
// whose reading follows its own.
void linkPairs(QVector<AnswerPiece> &pieces, int pairs)
{
    QVector<int> first(pairs + 1, -1);
    for (int i = 0; i < pieces.size(); ++i) {
        AnswerPiece &piece = pieces[i];
        const int pair = piece.kind == PieceKind::Either ? piece.partner : -1;
        piece.partner = -1;
        if (pair <= 0)
            continue;
        if (first.at(pair) < 0)
            first[pair] = i;
        else
            pieces[first.at(pair)].partner = i;
    }
}

// Whether the answer holds the sign of a formula, "=".
bool hasFormulaSign(const QVector<AnswerPiece> &pieces)
{
    const auto equals = [](const AnswerPiece &piece) { return isMark(piece, QLatin1Char('=')); };
    return std::any_of(pieces.cbegin(), pieces.cend(), equals);
}

// Brackets around the signs of a result alone are not there: "(+)" as +,
// "(++)", "(-)".
void dropResultBrackets(QVector<AnswerPiece> &pieces)
{
    const auto resultSign = [](const AnswerPiece &piece) {
        return isMark(piece, QLatin1Char('+')) || isMark(piece, QLatin1Char('-')) || isMark(piece, Sign::plusMinus)
               || isBlanks(piece);
    };
    QVector<bool> leftOut;
    for (int open = 0; open < pieces.size(); ++open) {
        if (!isMark(pieces.at(open), QLatin1Char('(')))
            continue;
        int close = open + 1;
        while (close < pieces.size() && resultSign(pieces.at(close)))
            ++close;
        if (nonBlankAfter(pieces, open) == close || close == pieces.size()
            || !isMark(pieces.at(close), QLatin1Char(')')))
            continue;
        if (leftOut.isEmpty())
            leftOut.resize(pieces.size());
        leftOut[open] = leftOut[close] = true;
        open = close;
    }
    if (!leftOut.isEmpty())
        removeLeftOut(pieces, leftOut);
}

} // namespace

AnswerReader::AnswerReader(const QString &text, TypedAnswer::Role role) : role(role), glyphs(foldedGlyphs(text))
{
}

int AnswerReader::characters() const
{
    const auto read = [](const AnswerGlyph &glyph) { return !glyph.c.isSpace(); };
    return int(std::count_if(glyphs.cbegin(), glyphs.cend(), read));
}

QVector<TypedAnswer::Piece> AnswerReader::read()
{
    pieces.reserve(glyphs.size());
    while (next < glyphs.size()) {
        const AnswerGlyph &glyph = glyphs.at(next);
        if (next == skipped)
            ++next;
        else if (glyph.numeral)
            readNumerals();
        else if (raisedAt(next) || glyph.c == QLatin1Char('^'))
            readRaised();
        else if (separatorAt(next))
            readSeparators();
        else if (isDigit(glyph.c) || (decimalPointAt(next) && pointOpensNumber()))
            readNumber();
        else if (readProduct())
            continue;
        else if (isDash(glyph.c) || (glyph.c == QLatin1Char('~') && !opensPiece()))
            readDash();
        else if (isLatinLetter(glyph.c))
            readWord();
        else
            readSign();
    }
    finish();
    // Handed over, not shared: the comparison writes the readings it
    // chooses into them.
    return std::move(pieces);
}

// Steps 9 to 13.
void AnswerReader::finish()
{
    settleLonePairs(pieces, pairs, titlePairs);
    trimGaps(pieces);
    if (role == TypedAnswer::Role::Stored)
        readAlleles(pieces);
    readWordNumerals(pieces, role);
    readRanges(pieces);
    readDashes(pieces, role, formula || hasFormulaSign(pieces));
    dropResultBrackets(pieces);
    readGaps(pieces);
    for (AnswerPiece &piece : pieces) {
        if (piece.kind == PieceKind::Abbreviation)
            piece.kind = PieceKind::Word;
    }
    if (role == TypedAnswer::Role::Typed) {
        if (pairs > 0)
            linkPairs(pieces, pairs);
        return;
    }
    settleStored(pieces, titlePairs);
    trimGaps(pieces);
}

int AnswerReader::pastBlanks(int i) const
{
    while (isBlank(at(i)))
        ++i;
    return i;
}

int AnswerReader::beforeBlanks(int i) const
{
    while (isBlank(at(i)))
        --i;
    return i;
}

// Whether the blanks at next part a formula's number from the digits and
// sign of its charge, which go on with it ("SO4 2-" as SO4²⁻).
bool AnswerReader::chargeAfterBlanks() const
{
    const int size = pieces.size();
    if (!isBlank(at(next)) || size < 2 || pieces.back().kind != PieceKind::Number || hasExponent(pieces.back())
        || !TypedAnswer::isLetters(pieces.at(size - 2).kind))
        return false;
    int i = pastBlanks(next);
    const int digits = i;
    while (isDigit(at(i)))
        ++i;
    if (i == digits)
        return false;
    i = pastBlanks(i);
    if (at(i) != QLatin1Char('+') && !isDash(at(i)))
        return false;
    // The sign ends the charge.
    const QChar after = at(i + 1);
    return !(after.isLetterOrNumber() || isDash(after) || after == QLatin1Char('+'));
}

bool AnswerReader::separatorAt(int i) const
{
    const QChar c = at(i);
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';') || c == Sign::enumerationComma
           || (c == QLatin1Char('|') && at(i + 1) == QLatin1Char('|'));
}

bool AnswerReader::decimalPointAt(int i) const
{
    return isPoint(at(i)) && isDigit(at(i + 1)) && !raisedAt(i + 1);
}

// A point with no letter, digit or point before it opens a decimal (".70").
bool AnswerReader::pointOpensNumber() const
{
    const QChar before = at(next - 1);
    return !isLatinLetter(before) && !isDigit(before) && !isPoint(before);
}

// The piece before the last skip pieces, blanks not counted; null at the start.
const TypedAnswer::Piece *AnswerReader::lastNonBlank(int skip) const
{
    int i = nonBlankBefore(pieces, pieces.size());
    for (; skip > 0 && i >= 0; --skip)
        i = nonBlankBefore(pieces, i);
    return i >= 0 ? &pieces.at(i) : nullptr;
}

// Whether a sign read now opens a piece: nothing but blanks before it, or a
// separator or an opening bracket.
bool AnswerReader::opensPiece() const
{
    const AnswerPiece *before = lastNonBlank();
    return !before || before->kind == PieceKind::Gap || isMark(*before, QLatin1Char('('));
}

void AnswerReader::dropBlanksBefore()
{
    if (!pieces.isEmpty() && isBlanks(pieces.back()))
        pieces.removeLast();
}

void AnswerReader::push(PieceKind kind, const QString &text)
{
    pieces.append(makePiece(kind, text));
}

// The text of a sign of one character, made once for a reading: a paste
// of a megabyte of signs shares them.
QString AnswerReader::oneSign(QChar sign)
{
    auto text = signTexts.constFind(sign.unicode());
    if (text == signTexts.cend())
        text = signTexts.insert(sign.unicode(), QString(sign));
    return *text;
}

// Numeral signs in a row are one numeral where they write one ("ⅩⅢ" 13).
void AnswerReader::readNumerals()
{
    ++names;
    const int start = next;
    while (next < glyphs.size() && glyphs.at(next).numeral)
        ++next;
    // No numeral up to 39 takes more than four signs ("ⅩⅩⅩⅧ").
    QString letters;
    for (int i = start; next - start <= 4 && i < next; ++i)
        letters += numeralLetters(at(i));
    const int value = next - start > 1 ? romanValue(letters) : glyphs.at(start).numeral;
    if (value > 0) {
        pieces.append(makePiece(PieceKind::Numeral, letters, value));
        return;
    }
    for (int i = start; i < next; ++i)
        pieces.append(makePiece(PieceKind::Numeral, numeralLetters(at(i)), glyphs.at(i).numeral));
}

void AnswerReader::readSeparators()
{
    if (chargeAfterBlanks()) {
        next = pastBlanks(next);
        chargeGoesOn = true;
        return;
    }
    QString text;
    while (next < glyphs.size() && separatorAt(next)) {
        const QChar c = at(next);
        if (c == QLatin1Char('|')) {
            text += QLatin1String("||");
            next += 2;
        } else {
            text += isBlank(c) ? QLatin1Char(' ') : c;
            ++next;
        }
    }
    // A title is not parted: its marks, where one is parted, are signs.
    if (!isBlanks(makePiece(PieceKind::Gap, text)))
        openTitles.clear();
    if (!pieces.isEmpty() && pieces.back().kind == PieceKind::Gap)
        pieces.back().text += text;
    else
        push(PieceKind::Gap, text);
}

// Digits with points between digits; a number by its value where one point
// makes it a decimal, the numbers as they stand in a run of points. Raised
// digits read on the line go on with the number before them ("SO4²⁻"), as
// do the digits of a charge after blanks ("SO4 2-").
void AnswerReader::readNumber()
{
    ++names;
    const bool raised = glyphs.at(next).raised;
    QString digits;
    int points = 0;
    for (;;) {
        const QChar c = at(next);
        if (isDigit(c) && !raisedAt(next)) {
            digits += c;
        } else if (decimalPointAt(next)) {
            digits += QLatin1Char('.');
            ++points;
        } else {
            break;
        }
        ++next;
    }
    const bool goesOn = (raised || chargeGoesOn) && points == 0 && !pieces.isEmpty()
                        && pieces.back().kind == PieceKind::Number && !hasExponent(pieces.back());
    chargeGoesOn = false;
    if (goesOn) {
        pieces.back().text += digits;
        return;
    }
    if (points <= 1) {
        pieces.append(numberPiece(digits));
        return;
    }
    const QStringList parts = digits.split(QLatin1Char('.'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            push(PieceKind::Mark, QStringLiteral("."));
        if (!parts.at(i).isEmpty())
            push(PieceKind::Number, parts.at(i));
    }
}

// Latin letters. A point between letters and letters, or a name and
// digits, is a gap: an abbreviation's ("b.i.d.", "iv.gtt") or a product's
// ("kg.d", "min.1.73"), which the key's product dot meets (step 15). Other
// points after a single letter are an abbreviation's, not there ("q.8h",
// "q.12.h", "q."). The letters of an abbreviation are no numeral. Letters
// read on the line after raised ones ("XᴬXᵃ") go on with the word before
// them.
void AnswerReader::readWord()
{
    ++names;
    QString letters;
    Kind kind = PieceKind::Word;
    for (;;) {
        const int start = next;
        while (isLatinLetter(at(next)) && !raisedAt(next))
            letters += at(next++);
        const bool single = next - start == 1;
        if (at(next) != QLatin1Char('.'))
            break;
        // What follows the point on the line; raised text is read apart.
        const QChar after = raisedAt(next + 1) ? QChar() : at(next + 1);
        if (isLatinLetter(after) || (!single && isDigit(after))) {
            ++next;
            if (single)
                kind = PieceKind::Abbreviation;
            pushLetters(letters, kind);
            letters.clear();
            push(PieceKind::Gap, QStringLiteral("."));
            if (isLatinLetter(after))
                continue;
            return;
        }
        if (single && (!isDigit(after) || abbreviationGoesOn(next + 1))) {
            ++next;
            kind = PieceKind::Abbreviation;
        }
        break;
    }
    pushLetters(letters, kind);
}

// Letters of a word, which go on with a word just before them.
void AnswerReader::pushLetters(const QString &letters, Kind kind)
{
    if (!pieces.isEmpty() && (pieces.back().kind == PieceKind::Word || pieces.back().kind == PieceKind::Abbreviation)) {
        pieces.back().text += letters;
        if (kind == PieceKind::Abbreviation)
            pieces.back().kind = kind;
        return;
    }
    push(kind, letters);
}

// Whether digits after a point after a single letter go on with the
// abbreviation: a letter follows them, or a point and a letter ("q.8h",
// "q.12.h"; not "B.12").
bool AnswerReader::abbreviationGoesOn(int i) const
{
    while (isDigit(at(i)))
        ++i;
    if (at(i) == QLatin1Char('.'))
        ++i;
    return isLatinLetter(at(i));
}

// Raised text, or a caret: the exponent of a number standing alone, else
// text on the line.
void AnswerReader::readRaised()
{
    const bool caret = !raisedAt(next);
    if (caret) {
        dropBlanksBefore();
        next = pastBlanks(next + 1);
    }
    const bool base = exponentBase();
    if (base && readExponent(caret))
        return;
    // A bracket raised to a power ("(ad-bc)²") is a formula's. Brackets
    // holding brackets before a power may group what the key writes
    // without them ("[身高(m)]²"), which the key tells; a stored answer's
    // are brackets.
    const bool bracketRaised = closedBracket.closes >= 0 && closedBracket.closes == pieces.size() - 1;
    formula = formula || bracketRaised;
    if (bracketRaised && closedBracket.holds) {
        const int pair = newPair(false);
        for (const int bracket : {closedBracket.opens, closedBracket.closes}) {
            pieces[bracket].kind = PieceKind::Either;
            pieces[bracket].partner = pair;
        }
        closedBracket = Bracket();
    }
    if (!caret) {
        lineFrom = next;
        while (lineFrom < glyphs.size() && glyphs.at(lineFrom).raised)
            ++lineFrom;
        return;
    }
    // A caret after a number that no exponent follows stays ("10^n").
    if (base)
        push(PieceKind::Mark, QStringLiteral("^"));
    else
        skipRaisedBrackets();
}

// After a caret that raises text on the line, brackets around digits and
// signs are not there: "Ca^(2+)" as Ca2+, "lg^(-1)" as lg-1.
void AnswerReader::skipRaisedBrackets()
{
    if (at(next) != QLatin1Char('('))
        return;
    int close = next + 1;
    while (isDigit(at(close)) || at(close) == QLatin1Char('+') || isDash(at(close)))
        ++close;
    if (close > next + 1 && at(close) == QLatin1Char(')')) {
        ++next;
        skipped = close;
    }
}

// Whether the last piece is a number standing alone, the base of an
// exponent: not a formula's ("SO4", "β2"), nor one with an exponent already.
bool AnswerReader::exponentBase() const
{
    if (pieces.isEmpty() || pieces.back().kind != PieceKind::Number || hasExponent(pieces.back()))
        return false;
    if (pieces.size() == 1)
        return true;
    const AnswerPiece &before = pieces.at(pieces.size() - 2);
    const bool letter = before.kind == PieceKind::Mark && before.text.back().isLetter() && !isHan(before.text.back());
    return !TypedAnswer::isLetters(before.kind) && !letter;
}

// A sign and digits after the base: its exponent, in brackets after a
// caret or not.
bool AnswerReader::readExponent(bool caret)
{
    const auto inRun = [this, caret](int i) { return i < glyphs.size() && (caret || raisedAt(i)); };
    int i = next;
    const bool bracket = caret && at(i) == QLatin1Char('(');
    if (bracket)
        ++i;
    QString exponent;
    if (inRun(i) && (isDash(at(i)) || at(i) == QLatin1Char('+'))) {
        if (at(i) != QLatin1Char('+'))
            exponent += QLatin1Char('-');
        ++i;
    }
    const int digits = i;
    for (; inRun(i) && isDigit(at(i)); ++i)
        exponent += at(i);
    if (i == digits || (bracket && at(i++) != QLatin1Char(')')))
        return false;
    pieces.back().text += QLatin1Char('^') + exponent;
    next = i;
    return true;
}

void AnswerReader::readSign()
{
    const QChar c = at(next);
    ++next;
    switch (c.unicode()) {
    case '\'':
        readQuote();
        return;
    case '"':
        readDoubleQuote();
        return;
    case Sign::prime:
        push(PieceKind::Mark, QStringLiteral("'"));
        return;
    case Sign::leftTitleMark:
    case Sign::leftAngleBracket:
        openTitle(QLatin1Char('<'), true);
        return;
    case '<':
        openTitle(c, false);
        return;
    case Sign::leftBlackBracket:
        openTitle(QLatin1Char('['), false);
        return;
    case Sign::rightTitleMark:
    case Sign::rightAngleBracket:
        closeTitle(QLatin1Char('>'), true);
        return;
    case '>':
        closeTitle(c, false);
        return;
    case Sign::rightBlackBracket:
        closeTitle(QLatin1Char(']'), false);
        return;
    case '(':
    case '[':
    case '{':
        openBracket(c);
        return;
    case ')':
    case ']':
    case '}':
        closeBracket(c);
        return;
    case '+':
        // "+/-" is typed for "±".
        if (at(next) == QLatin1Char('/') && isDash(at(next + 1))) {
            next += 2;
            push(PieceKind::Mark, oneSign(Sign::plusMinus));
        } else if (!plusOfNumber()) {
            push(PieceKind::Mark, QStringLiteral("+"));
        }
        return;
    case '.':
    case Sign::ideographicFullStop: {
        // A full stop ending a piece, quotes after it or not, and the point
        // after the number of an abbreviation ("q.12.h").
        int after = next;
        while (at(after) == QLatin1Char('"'))
            ++after;
        if (after == glyphs.size() || separatorAt(after) || pointOfAbbreviation())
            return;
        break;
    }
    default:
        names += c.isLetter();
        break;
    }
    push(PieceKind::Mark, oneSign(c));
}

void AnswerReader::openBracket(QChar bracket)
{
    if (!openBrackets.isEmpty())
        openBrackets.back().holds = true;
    Bracket bracketOpen;
    bracketOpen.opens = pieces.size();
    openBrackets.append(bracketOpen);
    push(PieceKind::Mark, oneSign(bracket));
}

// A closing bracket. Square or curly brackets holding brackets are the
// outer ones of a formula, as round ones ("[(a+b)(c+d)]").
void AnswerReader::closeBracket(QChar bracket)
{
    push(PieceKind::Mark, oneSign(bracket));
    if (openBrackets.isEmpty())
        return;
    closedBracket = openBrackets.takeLast();
    closedBracket.closes = pieces.size() - 1;
    if (closedBracket.holds && bracket != QLatin1Char(')')) {
        pieces[closedBracket.opens].text = QStringLiteral("(");
        pieces.back().text = QStringLiteral(")");
    }
}

// Whether the point just read follows the number of an abbreviation before
// its letter ("q.12.h").
bool AnswerReader::pointOfAbbreviation() const
{
    const int size = pieces.size();
    return isLatinLetter(at(next)) && size >= 2 && pieces.at(size - 1).kind == PieceKind::Number
           && pieces.at(size - 2).kind == PieceKind::Abbreviation;
}

// Whether the last piece is a letter, a Greek letter or a number, which a
// prime may follow.
bool AnswerReader::afterLetterOrDigit() const
{
    if (pieces.isEmpty())
        return false;
    const AnswerPiece &before = pieces.back();
    return TypedAnswer::isLetters(before.kind) || isGreekMark(before) || before.kind == PieceKind::Number;
}

// A new pair of Either pieces; whether title marks may be what it is.
int AnswerReader::newPair(bool titleMarks)
{
    if (titlePairs.isEmpty())
        titlePairs.append(false);
    titlePairs.append(titleMarks);
    return ++pairs;
}

// A typed sign of two readings (step 6): as the sign, or as the letter, or
// nothing where there is none; one of a pair reads as the other does.
void AnswerReader::pushEither(const QString &sign, int pair, QChar letter)
{
    AnswerPiece either = makePiece(PieceKind::Either, sign);
    either.letter = letter;
    either.partner = pair;
    pieces.append(either);
}

// A single quote just read, or a run of them. A run after a letter or a
// digit is as many primes ("Fab''", "1'30''"). One alone is a quote where
// no letter or digit is before it, or where it closes a quote so opened
// ("‘4’字"); after a letter or a digit it is a prime ("F(ab')₂", "5'端"),
// but where a quote may close after it, or it may close one, it may be a
// quote too, which the key tells (step 6), it and the one it pairs with
// alike ("Charcot'三联征'").
void AnswerReader::readQuote()
{
    int run = 1;
    while (at(next) == QLatin1Char('\'') && !raisedAt(next)) {
        ++run;
        ++next;
    }
    const bool primed = afterLetterOrDigit();
    if (primed && run > 1) {
        for (; run > 0; --run)
            push(PieceKind::Mark, QStringLiteral("'"));
        return;
    }
    if (!primed && openQuote > 0) {
        // Closing a quote whose opening one may be a prime: a quote.
        pushEither(QString(), openQuote);
        openQuote = 0;
        return;
    }
    if (!primed || openQuote < 0) {
        openQuote = openQuote == 0 ? -1 : 0;
        return;
    }
    if (openQuote > 0) {
        pushEither(QStringLiteral("'"), openQuote);
        openQuote = 0;
        return;
    }
    openQuote = newPair(false);
    pushEither(QStringLiteral("'"), openQuote);
}

// The keyboard's double quote just read: after a letter or a digit it may
// be a double prime ("1'30\""), which the key tells (a stored answer's is a
// quote); else it is a quote, which is not there.
void AnswerReader::readDoubleQuote()
{
    if (afterLetterOrDigit())
        pushEither(doublePrime);
}

// A less or greater than sign with "=" after it, read as at most or at
// least: a comparison, never a title mark ("《=8分", "IgG》=IgA"), so that
// the "=" is never read away with a title mark.
bool AnswerReader::readComparison(QChar sign)
{
    const bool angle = sign == QLatin1Char('<') || sign == QLatin1Char('>');
    if (!angle || at(next) != QLatin1Char('='))
        return false;
    ++next;
    push(PieceKind::Mark, QString(QChar(sign == QLatin1Char('<') ? Sign::atMost : Sign::atLeast)));
    return true;
}

// A sign that may open a title: "《", "〈", "<" or "【". Closed by a sign
// that may close one ("》", "〉", ">", "】") before a separator parts them,
// the pair of a typed answer are title marks or signs, as the key tells
// (step 6); a stored answer's are title marks where "《" or "〈" opens
// them, else signs. Not closed, it is the sign ("《60" as <60). Inside a
// title, such a sign opens one only doubling the sign that opened it
// ("〈〈执业医师法〉〉"); else it is a sign once the title closes, and alone
// where it never does. Blanks inside title marks are not there.
void AnswerReader::openTitle(QChar sign, bool titleMark)
{
    const QChar opener = at(next - 1);
    if (readComparison(sign))
        return;
    const bool inside = !openTitles.isEmpty();
    const bool doubling = inside && openTitles.back().opener == opener && pieces.back().kind == PieceKind::Either
                          && pieces.back().partner == openTitles.back().pair;
    pushEither(oneSign(sign), newPair(titleMark));
    if (inside && !doubling) {
        openTitles.back().signs.append(pieces.size() - 1);
        return;
    }
    openTitles.append({pairs, names, opener, {}});
    next = pastBlanks(next);
}

// A title holds a name: a sign that would close one holding none closes
// nothing, nor is the one it would close closed.
void AnswerReader::closeTitle(QChar sign, bool titleMark)
{
    if (readComparison(sign))
        return;
    const QString reading = oneSign(sign);
    if (!openTitles.isEmpty() && names > openTitles.back().namesBefore) {
        const OpenTitle title = openTitles.takeLast();
        for (const int inside : title.signs) {
            pieces[inside].kind = PieceKind::Mark;
            pieces[inside].partner = -1;
        }
        dropBlanksBefore();
        pushEither(reading, title.pair);
        return;
    }
    if (!openTitles.isEmpty())
        openTitles.removeLast();
    if (titleMark)
        pushEither(reading, newPair(true));
    else
        push(PieceKind::Mark, reading);
}

// A dash or a tilde inside the text. A raised one is a sign, a charge; a
// run of them before ">" an arrow; a run of long dashes one dash. Whether
// the others are signs or hyphens is told once all is read (step 12).
void AnswerReader::readDash()
{
    if (glyphs.at(next).raised) {
        ++next;
        push(PieceKind::Mark, QStringLiteral("-"));
        return;
    }
    if (at(next) == QLatin1Char('~')) {
        ++next;
        push(PieceKind::Dash, QStringLiteral("~"));
        return;
    }
    int end = next;
    while (isDash(at(end)) && !glyphs.at(end).raised)
        ++end;
    if (at(end) == QLatin1Char('>')) {
        next = end + 1;
        push(PieceKind::Mark, QString(QChar(Sign::rightArrow)));
        return;
    }
    while (next < end) {
        const QChar dash = at(next++);
        while (dash == Sign::emDash && next < end && at(next) == Sign::emDash)
            ++next;
        // The minus sign keeps its form: it is never a hyphen (step 12).
        push(PieceKind::Dash, dash == Sign::minusSign ? QString(dash) : QStringLiteral("-"));
    }
}

// A product sign as typed for it, blanks around it not counted. An
// asterisk is "×". "×", an asterisk or "·" after a bracket (or its power)
// before a bracket or a letter may be typed where the key writes none
// ("(R-1)×(C-1)"); which the key tells (step 6), a stored answer's being a
// sign. The letter x alone is "×" between a number (or a bracket closing
// one) and a digit ("4x10^9"); where else a times sign may stand, as
// between two words apart ("AaBb x aabb"), or after a number before
// letters ("1.5xHCO3"), it is "×" or the letter, which the key tells; a
// stored answer's is "×" between two words apart, else the letter.
bool AnswerReader::readProduct()
{
    const QChar c = at(next);
    const bool x = c.toLower() == QLatin1Char('x') && !isLatinLetter(at(next - 1));
    const bool letterX = x && (!isLatinLetter(at(next + 1)) || isDigit(at(next - 1)));
    const bool sign = c == QLatin1Char('*') || c == Sign::times || c == Sign::middleDot;
    if (!sign && !letterX)
        return false;
    const int after = pastBlanks(next + 1);
    const AnswerPiece *before = lastNonBlank();
    if (sign) {
        const bool afterBracket = before
                                  && (isMark(*before, QLatin1Char(')'))
                                      || (before->kind == PieceKind::Number && lastNonBlank(1)
                                          && isMark(*lastNonBlank(1), QLatin1Char(')'))));
        const bool implied = afterBracket && (at(after) == QLatin1Char('(') || isLatinLetter(at(after)));
        if (!implied && c != QLatin1Char('*'))
            return false;
        dropBlanksBefore();
        const QString reading(QChar(c == Sign::middleDot ? Sign::middleDot : Sign::times));
        if (implied)
            pushEither(reading);
        else
            push(PieceKind::Mark, reading);
        next = after;
        return true;
    }
    const bool betweenNumbers = before && (before->kind == PieceKind::Number || isMark(*before, QLatin1Char(')')))
                                && isDigit(at(after));
    const bool betweenWords = before && TypedAnswer::isLetters(before->kind) && isBlank(at(next - 1))
                              && isBlank(at(next + 1)) && isLatinLetter(at(after));
    if (!betweenNumbers && !betweenWords && !timesAfter(after))
        return false;
    dropBlanksBefore();
    if (betweenNumbers)
        push(PieceKind::Mark, QString(QChar(Sign::times)));
    else
        pushEither(QString(QChar(Sign::times)), -1, betweenWords && role == TypedAnswer::Role::Stored ? QChar() : c);
    next = after;
    return true;
}

// Whether a times sign may stand before the glyph at after, where an x
// was typed: before a digit, a letter, a Chinese character or a bracket,
// after something (a number, a name, a bracket), or first before a digit
// ("x10^9").
bool AnswerReader::timesAfter(int after) const
{
    const QChar c = at(after);
    const AnswerPiece *before = lastNonBlank();
    if (!before)
        return isDigit(c);
    const bool factorBefore = before->kind == PieceKind::Number || TypedAnswer::isLetters(before->kind)
                              || isMark(*before, QLatin1Char(')')) || isHanMark(*before) || isGreekMark(*before);
    return factorBefore && (isDigit(c) || isLatinLetter(c) || isHan(c) || c == QLatin1Char('('));
}

// Whether a dash on the line between a number standing alone and the
// plus just read is a range's ("-3-+3"; not the charge of "HCO3-+8").
bool AnswerReader::rangeDashBefore() const
{
    const int size = pieces.size();
    if (size < 2 || pieces.back().kind != PieceKind::Dash || at(next - 2) != QLatin1Char('-')
        || pieces.at(size - 2).kind != PieceKind::Number)
        return false;
    return size == 2 || !TypedAnswer::isLetters(pieces.at(size - 3).kind);
}

// Whether the plus just read is a number's sign that may be left out: it
// opens the answer, a range's end after a tilde or a dash, a bracket or a
// comparison ("BE>+3"), or follows a separator after a number ("-3,+3");
// not the charge of "Na+", the sum of "3 +4", a sum after a charge
// ("HCO₃⁻+8") nor a karyotype's gain ("47,XX,+21").
bool AnswerReader::plusOfNumber() const
{
    if (!isDigit(at(next)) && !decimalPointAt(next))
        return false;
    const AnswerPiece *before = lastNonBlank();
    if (!before || before->text == QLatin1String("~") || isMark(*before, QLatin1Char('(')) || isComparison(*before)
        || rangeDashBefore())
        return true;
    if (before->kind != PieceKind::Gap)
        return false;
    const AnswerPiece *beforeSeparator = lastNonBlank(1);
    return !beforeSeparator || numberLike(*beforeSeparator);
}
