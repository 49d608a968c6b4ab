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

// Signs typed for one another (step 3): the first reads as the second, and
// as nothing where the second is 0. Full-width forms are folded before.
struct SignForm {
    char16_t typed;
    char16_t reads;
};
const SignForm signForms[] = {
    // Quotes and corner brackets around a term.
    {u'"', 0}, {u'\u201C', 0}, {u'\u201D', 0}, {u'\u300C', 0}, {u'\u300D', 0}, {u'\u300E', 0}, {u'\u300F', 0},
    // Hyphens and dashes; the long dashes stay long, as a run of them is
    // one dash, and the minus sign stays what it is.
    {u'\u2010', u'-'}, {u'\u2011', u'-'}, {u'\u2012', u'-'}, {u'\u2013', u'-'}, {u'\uFE58', u'-'},
    {u'\u2015', Sign::emDash},
    // Tildes of typesetting and of Japanese input.
    {u'\u223C', u'~'}, {u'\u301C', u'~'},
    // Single quotes: a prime after a digit or a letter, else a quote.
    {u'\u2018', u'\''}, {u'\u2019', u'\''},
    {u'\u2236', u':'}, {u'\u2044', u'/'}, {u'\u2266', Sign::atMost}, {u'\u2267', Sign::atLeast},
    // The input method's square brackets.
    {u'\u3010', u'['}, {u'\u3011', u']'},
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
    static const QHash<ushort, ushort> signs = [] {
        QHash<ushort, ushort> table;
        for (const SignForm &form : signForms)
            table.insert(form.typed, form.reads);
        return table;
    }();
    QHash<uint, QString> folds;
    QVector<AnswerGlyph> glyphs;
    glyphs.reserve(text.size());
    const auto add = [&glyphs](QChar c, bool raised) {
        const auto sign = signs.constFind(c.unicode());
        if (sign != signs.cend()) {
            if (*sign == 0)
                return;
            c = QChar(*sign);
        }
        glyphs.append({c, raised, 0});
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
    return {kind, text, numeral};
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

bool isComparison(const AnswerPiece &piece)
{
    static const QString signs = QStringLiteral("<>=") + QChar(Sign::atMost) + QChar(Sign::atLeast);
    return piece.kind == PieceKind::Mark && signs.contains(piece.text);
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

// Whether the number at i may open a range: not a formula's ("H2O",
// "m2"), nor a unit's ("/24h"), nor a factor ("×10^9").
bool opensRange(const QVector<AnswerPiece> &pieces, int i)
{
    if (pieces.at(i).kind != PieceKind::Number || i == 0)
        return pieces.at(i).kind == PieceKind::Number;
    const AnswerPiece &before = pieces.at(i - 1);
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

// Brackets around a range before a factor: "(4~10)×10^9" as 4~10×10^9.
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
        const auto sign = [&next](QChar c) {
            const AnswerPiece *piece = next();
            return piece && isMark(*piece, c);
        };
        if (!number() || !sign(QLatin1Char('-')) || !number() || !sign(QLatin1Char(')')))
            continue;
        const int close = i;
        if (sign(Sign::times))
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

// Whether the dash at dash, between the pieces at before and after (blanks
// passed over), can be a minus, which keeps its meaning (step 12): before
// a number after a blank, a separator, a Chinese character, a bracket or
// a comparison sign ("T值 -2.5", "身高低于-2SD"), or before a number that
// opens a range ("BE-3～+3"); between a variable and a number ("n-1",
// "2n-1"; between two numbers it is a range sign already), a variable or
// a number and a lone Greek letter, a number and a lone letter ("1-β",
// "1-p"), two variables ("N-k"); but not in the chain of a name
// ("G-6-PD") nor between letters of a name ("R-S细胞").
bool canBeMinus(const QVector<AnswerPiece> &pieces, int dash, int before, int after)
{
    const AnswerPiece &left = pieces.at(before);
    const AnswerPiece &right = pieces.at(after);
    if (right.kind == PieceKind::Number) {
        const bool signBefore = isBlanks(pieces.at(dash - 1)) || TypedAnswer::isGap(left.kind) || isHanMark(left)
                                || isBracket(left) || isComparison(left);
        if (signBefore || opensRangeAt(pieces, after))
            return true;
        return isVariable(left) && !middleOfChain(pieces, after);
    }
    if ((isGreekMark(right) || isVariable(right)) && isVariable(left))
        return loneLetter(pieces, after);
    return left.kind == PieceKind::Number && loneLetter(pieces, after) && !middleOfChain(pieces, before);
}

// Whether the piece at i opens a name in brackets ("1,25-(OH)₂D₃").
bool nameInBrackets(const QVector<AnswerPiece> &pieces, int i)
{
    return i + 2 < pieces.size() && isMark(pieces.at(i), QLatin1Char('('))
           && TypedAnswer::isLetters(pieces.at(i + 1).kind) && isMark(pieces.at(i + 2), QLatin1Char(')'));
}

// Whether the piece at i is the charge of an ion, a plus or minus sign
// after its letters or digits ("Na⁺", "Ca²⁺").
bool chargeAt(const QVector<AnswerPiece> &pieces, int i)
{
    const AnswerPiece &sign = pieces.at(i);
    const bool charge = isMark(sign, QLatin1Char('+')) || isMark(sign, QLatin1Char('-'));
    return charge && i > 0
           && (TypedAnswer::isLetters(pieces.at(i - 1).kind) || pieces.at(i - 1).kind == PieceKind::Number);
}

// Whether a dash that can be no minus, between the pieces at before and
// after (blanks passed over), is a hyphen joining the parts of one name
// (step 12): before a Chinese name, but after a separator or a letter of a
// sign; after a charge before a name ("Na⁺-K⁺-ATP酶"); before a name in
// brackets; inside a term of letters, digits, numerals and Chinese, but
// between two numbers or two terms ending in one ("C3-C5"), a range.
bool joinsTerm(const QVector<AnswerPiece> &pieces, int before, int after)
{
    const AnswerPiece &left = pieces.at(before);
    const AnswerPiece &right = pieces.at(after);
    if (isHanMark(right))
        return !TypedAnswer::isGap(left.kind) && !letterOfASign(pieces, before);
    if (chargeAt(pieces, before))
        return TypedAnswer::isLetters(right.kind);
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
void readDashes(QVector<AnswerPiece> &pieces)
{
    for (int i = pieces.size() - 1; i >= 0; --i) {
        if (pieces.at(i).kind != PieceKind::Dash)
            continue;
        const int before = nonBlankBefore(pieces, i);
        const int after = nonBlankAfter(pieces, i);
        const bool hyphen = pieces.at(i).text == QLatin1String("-") && before >= 0 && after < pieces.size()
                            && !canBeMinus(pieces, i, before, after) && joinsTerm(pieces, before, after);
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

} // namespace

AnswerReader::AnswerReader(const QString &text, TypedAnswer::Role role) : role(role), glyphs(foldedGlyphs(text))
{
    for (int i = glyphs.size() - 2; i >= 0 && lastCloser < 0; --i) {
        if (at(i) == QLatin1Char('>') && at(i + 1) == QLatin1Char('>'))
            lastCloser = i;
    }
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
        if (glyph.numeral)
            readNumerals();
        else if (raisedAt(next) || glyph.c == QLatin1Char('^'))
            readRaised();
        else if (separatorAt(next))
            readSeparators();
        else if (isDigit(glyph.c) || (decimalPointAt(next) && pointOpensNumber()))
            readNumber();
        else if (readTimes())
            continue;
        else if (isDash(glyph.c) || (glyph.c == QLatin1Char('~') && !opensPiece()))
            readDash();
        else if (isLatinLetter(glyph.c))
            readWord();
        else
            readSign();
    }
    finish();
    return pieces;
}

// Steps 9 to 13.
void AnswerReader::finish()
{
    while (!pieces.isEmpty() && pieces.back().kind == PieceKind::Gap)
        pieces.removeLast();
    if (!pieces.isEmpty() && pieces.front().kind == PieceKind::Gap)
        pieces.removeFirst();
    if (role == TypedAnswer::Role::Stored)
        readAlleles(pieces);
    readWordNumerals(pieces, role);
    readRanges(pieces);
    readDashes(pieces);
    readGaps(pieces);
    for (AnswerPiece &piece : pieces) {
        if (piece.kind == PieceKind::Abbreviation)
            piece.kind = PieceKind::Word;
    }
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

// Numeral signs in a row are one numeral where they write one ("ⅩⅢ" 13).
void AnswerReader::readNumerals()
{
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
    if (!pieces.isEmpty() && pieces.back().kind == PieceKind::Gap)
        pieces.back().text += text;
    else
        push(PieceKind::Gap, text);
}

// Digits with points between digits; a number by its value where one point
// makes it a decimal, the numbers as they stand in a run of points. Raised
// digits read on the line go on with the number before them ("SO4²⁻").
void AnswerReader::readNumber()
{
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
    const bool goesOn = raised && points == 0 && !pieces.isEmpty() && pieces.back().kind == PieceKind::Number
                        && !hasExponent(pieces.back());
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

// Latin letters; a point after a single letter is the point of an
// abbreviation ("q.d.", "i.v.", "q.8h"). Letters read on the line after
// raised ones ("XᴬXᵃ") go on with the word before them.
void AnswerReader::readWord()
{
    QString letters;
    bool abbreviation = false;
    for (;;) {
        const int start = next;
        while (isLatinLetter(at(next)) && !raisedAt(next))
            letters += at(next++);
        if (next - start != 1 || at(next) != QLatin1Char('.') || !abbreviationGoesOn(next + 1))
            break;
        abbreviation = true;
        ++next;
        if (!isLatinLetter(at(next)))
            break;
    }
    const Kind kind = abbreviation ? PieceKind::Abbreviation : PieceKind::Word;
    if (!pieces.isEmpty() && (pieces.back().kind == PieceKind::Word || pieces.back().kind == PieceKind::Abbreviation)) {
        pieces.back().text += letters;
        if (abbreviation)
            pieces.back().kind = kind;
        return;
    }
    push(kind, letters);
}

// Whether what follows a point after a single letter goes on with the
// abbreviation: letters, or digits and a letter ("q.8h"; not "B.12").
bool AnswerReader::abbreviationGoesOn(int i) const
{
    while (isDigit(at(i)))
        ++i;
    return !isDigit(at(i - 1)) || isLatinLetter(at(i));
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
    if (!caret) {
        lineFrom = next;
        while (lineFrom < glyphs.size() && glyphs.at(lineFrom).raised)
            ++lineFrom;
        return;
    }
    // A caret after a number that no exponent follows stays ("10^n").
    if (base)
        push(PieceKind::Mark, QStringLiteral("^"));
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
    const QChar last = before.text.back();
    return !TypedAnswer::isLetters(before.kind) && !(before.kind == PieceKind::Mark && last.isLetter() && !isHan(last));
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
    case Sign::prime:
        push(PieceKind::Mark, QStringLiteral("'"));
        return;
    case Sign::leftTitleMark:
        // The input method's less than, else a title mark.
        if (!titleEndsAfter(next) && angleBetweenNameAndNumber())
            readAngle(QLatin1Char('<'));
        else
            titleOpen = true;
        return;
    case Sign::rightTitleMark:
        if (!titleOpen && angleBetweenNameAndNumber())
            readAngle(QLatin1Char('>'));
        else
            titleOpen = false;
        return;
    case Sign::leftAngleBracket:
    case Sign::rightAngleBracket:
        // Angle brackets, or less or greater than as the input method types them.
        if (angleBetweenNameAndNumber())
            readAngle(QLatin1Char(c == Sign::leftAngleBracket ? '<' : '>'));
        else
            push(PieceKind::Mark, QString(c));
        return;
    case '<':
    case '>':
        if (at(next) == c && (c == QLatin1Char('<') ? lastCloser > next : titleMarksOpen)) {
            titleMarksOpen = c == QLatin1Char('<');
            ++next;
            return;
        }
        readAngle(c);
        return;
    case '+':
        if (!plusOfNumber())
            push(PieceKind::Mark, QStringLiteral("+"));
        return;
    case '.':
    case Sign::ideographicFullStop:
        // A full stop ending a piece.
        if (next == glyphs.size() || separatorAt(next))
            return;
        break;
    default:
        break;
    }
    push(PieceKind::Mark, QString(c));
}

// A single quote just read: a prime after a digit ("5'端"), or after a
// letter where it closes no quote ("F(ab')₂", but "‘Apgar’"); else a
// quote, which is not there.
void AnswerReader::readQuote()
{
    const AnswerPiece *before = pieces.isEmpty() ? nullptr : &pieces.back();
    const bool afterLetter = before && (TypedAnswer::isLetters(before->kind) || isGreekMark(*before));
    if ((before && before->kind == PieceKind::Number) || (afterLetter && !quoteOpen))
        push(PieceKind::Mark, QStringLiteral("'"));
    else
        quoteOpen = !quoteOpen;
}

// A less or greater than sign just read, or at most or at least with "=".
void AnswerReader::readAngle(QChar sign)
{
    if (at(next) != QLatin1Char('=')) {
        push(PieceKind::Mark, QString(sign));
        return;
    }
    ++next;
    push(PieceKind::Mark, QString(QChar(sign == QLatin1Char('<') ? Sign::atMost : Sign::atLeast)));
}

// Whether a "》" comes from i on before any separator, so that a "《"
// before i opens a title. Where one looked before reaches, it has looked.
bool AnswerReader::titleEndsAfter(int i)
{
    if (i > titleStop) {
        titleStop = i;
        while (titleStop < glyphs.size() && at(titleStop) != Sign::rightTitleMark && !separatorAt(titleStop))
            ++titleStop;
    }
    return at(titleStop) == Sign::rightTitleMark;
}

// Whether the title mark or angle bracket just read stands between a name
// or a number and a number, its sign read with it, or between a number and
// a name ("PaO2《60", "尿蛋白 》3.5", "PaO2〈60", "BE《-3", "E/e′》14",
// "-2.5《T值"), where it is typed for < or >.
bool AnswerReader::angleBetweenNameAndNumber() const
{
    int before = beforeBlanks(next - 2);
    while (at(before) == Sign::prime || at(before) == QLatin1Char('\''))
        --before;
    int after = pastBlanks(next);
    if (at(after) == QLatin1Char('='))
        after = pastBlanks(after + 1);
    const bool name = at(before).isLetter();
    const bool number = isDigit(at(before));
    if (number && at(after).isLetter())
        return true;
    if (isDash(at(after)) || at(after) == QLatin1Char('+'))
        ++after;
    return (name || number) && isDigit(at(after));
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

// The times sign as typed for it, blanks around it not counted: an
// asterisk, or the letter x alone between a number (or a bracket closing
// one) and a digit ("4x10^9"), or apart between two words ("AaBb x aabb").
bool AnswerReader::readTimes()
{
    const QChar c = at(next);
    const bool letterX =
        c.toLower() == QLatin1Char('x') && !isLatinLetter(at(next - 1)) && !isLatinLetter(at(next + 1));
    if (c != QLatin1Char('*') && !letterX)
        return false;
    const int after = pastBlanks(next + 1);
    const AnswerPiece *before = lastNonBlank();
    const bool betweenNumbers = before && (before->kind == PieceKind::Number || isMark(*before, QLatin1Char(')')))
                                && isDigit(at(after));
    const bool betweenWords = before && TypedAnswer::isLetters(before->kind) && isBlank(at(next - 1))
                              && isBlank(at(next + 1)) && isLatinLetter(at(after));
    if (letterX && !betweenNumbers && !betweenWords)
        return false;
    dropBlanksBefore();
    push(PieceKind::Mark, QString(QChar(Sign::times)));
    next = after;
    return true;
}

// Whether the plus just read is a number's sign that may be left out: it
// opens the answer, a range's end or a bracket, or follows a separator
// after a number ("-3,+3"); not the charge of "Na+", the sum of "3 +4" nor
// a karyotype's gain ("47,XX,+21").
bool AnswerReader::plusOfNumber() const
{
    if (!isDigit(at(next)) && !isPoint(at(next)))
        return false;
    const AnswerPiece *before = lastNonBlank();
    if (!before || isDashPiece(*before) || isMark(*before, QLatin1Char('~')) || isMark(*before, QLatin1Char('(')))
        return true;
    if (before->kind != PieceKind::Gap)
        return false;
    const AnswerPiece *beforeSeparator = lastNonBlank(1);
    return !beforeSeparator || numberLike(*beforeSeparator);
}
