#include "TypedAnswer.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

using AnswerPiece = TypedAnswer::Piece;
using PieceKind = TypedAnswer::Kind;
using PieceJoin = TypedAnswer::Join;

// One character as the reader takes it: in its compatibility form, whether
// it was raised, and the number of a Roman numeral sign.
struct Glyph {
    QChar c;
    bool raised = false;
    int numeral = 0;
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
    return c.isSpace() && c.unicode() != 0x3000;
}

bool isHan(QChar c)
{
    return c.script() == QChar::Script_Han;
}

bool isPoint(QChar c)
{
    return c == QLatin1Char('.') || c.unicode() == 0x3002;
}

bool isLongDash(QChar c)
{
    return c.unicode() == 0x2014 || c.unicode() == 0x2015;
}

// Hyphens, dashes and the minus sign, as typed for a hyphen.
bool isDash(QChar c)
{
    switch (c.unicode()) {
    case '-':
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
    case 0xFE58:
        return true;
    default:
        return false;
    }
}

// Tildes of the keyboard, of typesetting and of Japanese input.
bool isTilde(QChar c)
{
    return c == QLatin1Char('~') || c.unicode() == 0x223C || c.unicode() == 0x301C;
}

// Quotes and title marks, which are how a term or a name is written.
bool isQuoteMark(QChar c)
{
    static const QString marks = QStringLiteral("\"\u201C\u201D\u300A\u300B\u3008\u3009\u300C\u300D\u300E\u300F");
    return marks.contains(c);
}

// The number of a Roman numeral sign, Ⅰ to Ⅻ or ⅰ to ⅻ; 0 for any other.
int numeralSignValue(QChar c)
{
    const ushort code = c.unicode();
    if (code >= 0x2160 && code <= 0x216B)
        return code - 0x2160 + 1;
    if (code >= 0x2170 && code <= 0x217B)
        return code - 0x2170 + 1;
    return 0;
}

// The number the letters I, V and X write as a Roman numeral, any case; 0
// for letters that write none ("HIV", "IIII") and for X alone ("X", "XX"),
// which is the letter of "X线", "X染色体" and "46,XX" far more often.
int romanValue(const QString &letters)
{
    static const QRegularExpression numeral(QStringLiteral("^(?!x*$)x{0,3}(?:ix|iv|v?i{0,3})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const bool romanLetters = std::all_of(letters.begin(), letters.end(), [](QChar c) {
        return QStringLiteral("ivxIVX").contains(c);
    });
    if (letters.isEmpty() || !romanLetters || !numeral.match(letters).hasMatch())
        return 0;
    int value = 0;
    const auto worth = [&letters](int at) {
        const QChar c = letters.at(at).toLower();
        return c == QLatin1Char('x') ? 10 : c == QLatin1Char('v') ? 5 : 1;
    };
    for (int i = 0; i < letters.size(); ++i)
        value += i + 1 < letters.size() && worth(i + 1) > worth(i) ? -worth(i) : worth(i);
    return value;
}

// The text in its compatibility forms, character by character, keeping
// what folding would lose: a raised character, a numeral sign, and the
// whole number before a vulgar fraction ("1½" as 1 1/2, not 11/2). Format
// signs are left out.
QVector<Glyph> foldedGlyphs(const QString &written)
{
    const QString text = written.normalized(QString::NormalizationForm_C);
    // A pasted text repeats few characters of its own: each folded once.
    QHash<ushort, QString> folds;
    QVector<Glyph> glyphs;
    glyphs.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.category() == QChar::Other_Format)
            continue;
        if (const int value = numeralSignValue(c)) {
            glyphs.append({c, false, value});
            continue;
        }
        const QChar::Decomposition tag = c.decompositionTag();
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            for (QChar folded : text.mid(i++, 2).normalized(QString::NormalizationForm_KC))
                glyphs.append({folded});
        } else if (tag == QChar::NoDecomposition || tag == QChar::Canonical || c.unicode() == 0x3000) {
            glyphs.append({c});
        } else {
            if (tag == QChar::Fraction && !glyphs.isEmpty() && isDigit(glyphs.back().c))
                glyphs.append({QLatin1Char(' ')});
            auto fold = folds.find(c.unicode());
            if (fold == folds.end())
                fold = folds.insert(c.unicode(), QString(c).normalized(QString::NormalizationForm_KC));
            for (QChar folded : *fold)
                glyphs.append({folded, tag == QChar::Super});
        }
    }
    return glyphs;
}

AnswerPiece makePiece(PieceKind kind, const QString &text)
{
    AnswerPiece piece;
    piece.kind = kind;
    piece.text = text;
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
    piece.wholeDigits = whole.size();
    return piece;
}

bool isBlanks(const AnswerPiece &piece)
{
    return piece.kind == PieceKind::Separator && piece.text.count(QLatin1Char(' ')) == piece.text.size();
}

// A number with an exponent, as a factor is written ("10^9").
bool hasExponent(const AnswerPiece &piece)
{
    return piece.kind == PieceKind::Number && piece.text.contains(QLatin1Char('^'));
}

bool numberLike(const AnswerPiece &piece)
{
    return piece.kind == PieceKind::Number || piece.kind == PieceKind::Numeral;
}

bool isSign(const AnswerPiece &piece, QChar sign)
{
    return (piece.kind == PieceKind::Sign || piece.kind == PieceKind::Other) && piece.text == QString(sign);
}

// Reads a text once, left to right, into its pieces (steps 1 to 6 of the
// list in TypedAnswer.h); finished() takes steps 7 to 9.
class AnswerReader
{
public:
    explicit AnswerReader(const QString &text);
    QVector<AnswerPiece> read();

private:
    QChar at(int i) const { return i >= 0 && i < glyphs.size() ? glyphs.at(i).c : QChar(); }
    bool raisedAt(int i) const { return i >= 0 && i < glyphs.size() && glyphs.at(i).raised; }
    bool separatorAt(int i) const;
    bool decimalPointAt(int i) const { return isPoint(at(i)) && isDigit(at(i + 1)) && !raisedAt(i + 1); }
    bool pointOpensNumber() const;
    const AnswerPiece *lastNonBlank(int skip = 0) const;
    bool opensPiece() const;
    void dropBlanksBefore();
    void push(PieceKind kind, const QString &text) { pieces.append(makePiece(kind, text)); }

    void readNumerals();
    void readSeparators();
    void readNumber();
    void readWord();
    void readRaised();
    bool exponentBase() const;
    bool readExponent(bool caret);
    void readSign();
    void readDash();
    bool joinsName() const;
    bool readTimes();
    bool plusOfNumber() const;

    QVector<Glyph> glyphs;
    int next = 0;
    int lastCloser = -1;   // where the last ">>" starts
    bool titleMarksOpen = false;
    QVector<AnswerPiece> pieces;
};

AnswerReader::AnswerReader(const QString &text) : glyphs(foldedGlyphs(text))
{
    for (int i = glyphs.size() - 2; i >= 0 && lastCloser < 0; --i) {
        if (at(i) == QLatin1Char('>') && at(i + 1) == QLatin1Char('>'))
            lastCloser = i;
    }
}

QVector<AnswerPiece> AnswerReader::read()
{
    pieces.reserve(glyphs.size());
    while (next < glyphs.size()) {
        const Glyph &glyph = glyphs.at(next);
        if (glyph.numeral)
            readNumerals();
        else if (glyph.raised || glyph.c == QLatin1Char('^'))
            readRaised();
        else if (separatorAt(next))
            readSeparators();
        else if (isDigit(glyph.c) || (decimalPointAt(next) && pointOpensNumber()))
            readNumber();
        else if (readTimes())
            continue;
        else if (isDash(glyph.c))
            readDash();
        else if (isLatinLetter(glyph.c))
            readWord();
        else
            readSign();
    }
    return pieces;
}

bool AnswerReader::separatorAt(int i) const
{
    const QChar c = at(i);
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';') || c.unicode() == 0x3001
           || (c == QLatin1Char('|') && at(i + 1) == QLatin1Char('|'));
}

// A point with no letter, digit or point before it opens a decimal (".70").
bool AnswerReader::pointOpensNumber() const
{
    const QChar before = at(next - 1);
    return !isLatinLetter(before) && !isDigit(before) && !isPoint(before);
}

// The piece before the last skip pieces, blanks not counted; null at the start.
const AnswerPiece *AnswerReader::lastNonBlank(int skip) const
{
    for (int i = pieces.size() - 1; i >= 0; --i) {
        if (isBlanks(pieces.at(i)))
            continue;
        if (skip-- == 0)
            return &pieces.at(i);
    }
    return nullptr;
}

// Whether a sign read now opens a piece: nothing but blanks before it, or a
// separator or an opening bracket.
bool AnswerReader::opensPiece() const
{
    const AnswerPiece *before = lastNonBlank();
    return !before || before->kind == PieceKind::Separator || isSign(*before, QLatin1Char('('));
}

void AnswerReader::dropBlanksBefore()
{
    if (!pieces.isEmpty() && isBlanks(pieces.back()))
        pieces.removeLast();
}

// The letters a numeral sign is written with, small ("xii" for "Ⅻ").
QString numeralLetters(QChar sign)
{
    return QString(sign).normalized(QString::NormalizationForm_KC).toLower();
}

// Numeral signs in a row are one numeral where they write one ("ⅩⅢ" 13).
void AnswerReader::readNumerals()
{
    const int start = next;
    QString letters;
    for (; next < glyphs.size() && glyphs.at(next).numeral; ++next)
        letters += numeralLetters(at(next));
    const int value = next - start > 1 ? romanValue(letters) : glyphs.at(start).numeral;
    if (value > 0) {
        AnswerPiece numeral = makePiece(PieceKind::Numeral, letters);
        numeral.value = value;
        pieces.append(numeral);
        return;
    }
    for (int i = start; i < next; ++i) {
        AnswerPiece numeral = makePiece(PieceKind::Numeral, numeralLetters(at(i)));
        numeral.value = glyphs.at(i).numeral;
        pieces.append(numeral);
    }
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
    if (!pieces.isEmpty() && pieces.back().kind == PieceKind::Separator)
        pieces.back().text += text;
    else
        push(PieceKind::Separator, text);
}

// Digits with points between digits; a number by its value where one point
// makes it a decimal, the numbers as they stand in a run of points.
void AnswerReader::readNumber()
{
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
    if (points <= 1) {
        pieces.append(numberPiece(digits));
        return;
    }
    const QStringList parts = digits.split(QLatin1Char('.'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            push(PieceKind::Other, QStringLiteral("."));
        if (!parts.at(i).isEmpty())
            push(PieceKind::Number, parts.at(i));
    }
}

// Latin letters; a point after a single letter, but before a digit, is
// the point of an abbreviation ("q.d.", "i.v."). Letters read on the line
// after raised ones ("XᴬXᵃ") go on with the word before them.
void AnswerReader::readWord()
{
    QString letters;
    bool abbreviation = false;
    for (;;) {
        const int start = next;
        while (isLatinLetter(at(next)) && !raisedAt(next))
            letters += at(next++);
        if (next - start != 1 || at(next) != QLatin1Char('.') || isDigit(at(next + 1)))
            break;
        abbreviation = true;
        ++next;
        if (!isLatinLetter(at(next)))
            break;
    }
    if (!pieces.isEmpty() && pieces.back().kind == PieceKind::Word) {
        pieces.back().text += letters;
        pieces.back().abbreviation |= abbreviation;
        return;
    }
    push(PieceKind::Word, letters);
    pieces.back().abbreviation = abbreviation;
}

// Raised text, or a caret: the exponent of a number standing alone, else
// text on the line.
void AnswerReader::readRaised()
{
    const bool caret = !raisedAt(next);
    if (caret) {
        dropBlanksBefore();
        ++next;
        while (isBlank(at(next)))
            ++next;
    }
    const bool base = exponentBase();
    if (base && readExponent(caret))
        return;
    if (!caret) {
        for (int i = next; raisedAt(i); ++i)
            glyphs[i].raised = false;
        return;
    }
    // A caret after a number that no exponent follows stays ("10^n").
    if (base)
        push(PieceKind::Other, QStringLiteral("^"));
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
    return before.kind != PieceKind::Word && !(before.kind == PieceKind::Other && last.isLetter() && !isHan(last));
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
    const QChar after = at(next + 1);
    const bool afterDigit = !pieces.isEmpty() && pieces.back().kind == PieceKind::Number;
    ++next;
    if (isQuoteMark(c))
        return;
    switch (c.unicode()) {
    case '\'':
    case 0x2018:
    case 0x2019:
        // A prime after a digit ("5'端"), else a quote.
        if (afterDigit)
            push(PieceKind::Sign, QStringLiteral("'"));
        return;
    case 0x2032:
        push(PieceKind::Sign, QStringLiteral("'"));
        return;
    case '<':
    case '>':
        if (after == c && (c == QLatin1Char('<') ? lastCloser > next : titleMarksOpen)) {
            titleMarksOpen = c == QLatin1Char('<');
            ++next;
            return;
        }
        if (after == QLatin1Char('=')) {
            ++next;
            push(PieceKind::Sign, QString(QChar(c == QLatin1Char('<') ? 0x2264 : 0x2265)));
            return;
        }
        break;
    case 0x2266:
        push(PieceKind::Sign, QString(QChar(0x2264)));
        return;
    case 0x2267:
        push(PieceKind::Sign, QString(QChar(0x2265)));
        return;
    case 0x2236:
        push(PieceKind::Sign, QStringLiteral(":"));
        return;
    case 0x2044:
        push(PieceKind::Sign, QStringLiteral("/"));
        return;
    case 0x00D7:
        push(PieceKind::Sign, QStringLiteral("x"));
        return;
    case '+':
        if (!plusOfNumber())
            push(PieceKind::Sign, QStringLiteral("+"));
        return;
    case '.':
    case 0x3002:
        // A full stop ending a piece.
        if (next == glyphs.size() || separatorAt(next))
            return;
        break;
    default:
        if (isTilde(c)) {
            push(PieceKind::Sign, opensPiece() ? QStringLiteral("~") : QStringLiteral("-"));
            return;
        }
        break;
    }
    push(PieceKind::Other, QString(c));
}

// A run of dashes before ">" is an arrow; a run of long dashes one dash; a
// hyphen between a prefix and a Chinese name not there.
void AnswerReader::readDash()
{
    int end = next;
    while (isDash(at(end)))
        ++end;
    if (at(end) == QLatin1Char('>')) {
        next = end + 1;
        push(PieceKind::Sign, QString(QChar(0x2192)));
        return;
    }
    while (next < end) {
        if (isLongDash(at(next))) {
            while (next < end && isLongDash(at(next)))
                ++next;
        } else {
            ++next;
        }
        if (next != end || !joinsName())
            push(PieceKind::Sign, QStringLiteral("-"));
    }
}

// Whether a hyphen read now, before the next character, joins a prefix to
// a Chinese name: something not Chinese before it, a Chinese character
// after it.
bool AnswerReader::joinsName() const
{
    if (pieces.isEmpty() || !isHan(at(next)))
        return false;
    const AnswerPiece &before = pieces.back();
    return before.kind != PieceKind::Separator && !(before.kind == PieceKind::Other && isHan(before.text.at(0)));
}

// An asterisk, or the letter x alone, between a number (or a bracket
// closing one) and a digit is the times sign ("4*10^9", "4x10^9"); blanks
// around it do not count.
bool AnswerReader::readTimes()
{
    const QChar c = at(next);
    const bool letterX = c.toLower() == QLatin1Char('x') && !isLatinLetter(at(next + 1));
    if (c != QLatin1Char('*') && !letterX)
        return false;
    int digit = next + 1;
    while (isBlank(at(digit)))
        ++digit;
    const AnswerPiece *before = lastNonBlank();
    const bool afterNumber = before && (before->kind == PieceKind::Number || isSign(*before, QLatin1Char(')')));
    if (!afterNumber || !isDigit(at(digit)))
        return false;
    dropBlanksBefore();
    push(PieceKind::Sign, QStringLiteral("x"));
    next = digit;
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
    if (!before || isSign(*before, QLatin1Char('-')) || isSign(*before, QLatin1Char('~'))
        || isSign(*before, QLatin1Char('(')))
        return true;
    if (before->kind != PieceKind::Separator)
        return false;
    const AnswerPiece *beforeSeparator = lastNonBlank(1);
    return !beforeSeparator || numberLike(*beforeSeparator);
}

// A word of the letters I, V and X standing alone is a numeral (step 7):
// not where it touches a number ("5V", "V1"), and not a single letter
// after a number and blanks, which is its unit ("220 V").
void readWordNumerals(QVector<AnswerPiece> &pieces)
{
    for (int i = 0; i < pieces.size(); ++i) {
        AnswerPiece &word = pieces[i];
        const int value = word.kind == PieceKind::Word && !word.abbreviation ? romanValue(word.text) : 0;
        if (!value)
            continue;
        const bool touches = (i > 0 && pieces.at(i - 1).kind == PieceKind::Number)
                             || (i + 1 < pieces.size() && pieces.at(i + 1).kind == PieceKind::Number);
        const bool unit = word.text.size() == 1 && i > 1 && isBlanks(pieces.at(i - 1))
                          && pieces.at(i - 2).kind == PieceKind::Number;
        if (touches || unit)
            continue;
        word.kind = PieceKind::Numeral;
        word.value = value;
        word.text = word.text.toLower();
    }
}

// Between two numbers a separator keeps them apart, but for a single comma
// before three digits, which may be a thousands comma (step 9).
void readJoins(QVector<AnswerPiece> &pieces)
{
    for (int i = 1; i + 1 < pieces.size(); ++i) {
        AnswerPiece &separator = pieces[i];
        const AnswerPiece &before = pieces.at(i - 1);
        const AnswerPiece &after = pieces.at(i + 1);
        if (separator.kind != PieceKind::Separator || !numberLike(before) || !numberLike(after))
            continue;
        const bool thousands = separator.text == QLatin1String(",") && before.kind == PieceKind::Number
                               && after.kind == PieceKind::Number && after.wholeDigits == 3;
        separator.join = thousands ? PieceJoin::AsKey : PieceJoin::Apart;
    }
}

// The index of the first piece from i on that is not blanks.
int skipBlanks(const QVector<AnswerPiece> &pieces, int i)
{
    while (i < pieces.size() && isBlanks(pieces.at(i)))
        ++i;
    return i;
}

bool samePiece(const AnswerPiece &a, const AnswerPiece &b)
{
    return a.kind == b.kind && a.text == b.text;
}

// Brackets around a range before a factor: "(4~10)x10^9" as 4~10x10^9
// (step 8). Marks the brackets left out.
void markRangeBrackets(const QVector<AnswerPiece> &pieces, QVector<bool> &out)
{
    for (int open = 0; open < pieces.size(); ++open) {
        if (!isSign(pieces.at(open), QLatin1Char('(')))
            continue;
        int i = open + 1;
        const auto number = [&pieces, &i]() {
            i = skipBlanks(pieces, i);
            if (i < pieces.size() && isSign(pieces.at(i), QLatin1Char('-')))
                ++i;
            return i < pieces.size() && pieces.at(i++).kind == PieceKind::Number;
        };
        const auto sign = [&pieces, &i](QChar c) {
            i = skipBlanks(pieces, i);
            return i < pieces.size() && isSign(pieces.at(i++), c);
        };
        if (!number() || !sign(QLatin1Char('-')) || !number() || !sign(QLatin1Char(')')))
            continue;
        const int close = i - 1;
        if (sign(QLatin1Char('x')))
            out[open] = out[close] = true;
    }
}

// A unit or a factor written at both ends of a range once, after its end:
// "50%~70%" as 50~70%, "4x10^9~10x10^9/L" as 4~10x10^9/L (step 8). Marks
// the unit after the range's start left out.
void markRangeUnits(const QVector<AnswerPiece> &pieces, QVector<bool> &out)
{
    for (int start = 0; start < pieces.size(); ++start) {
        // A unit holds no number but a factor's, so that the units of
        // different ranges never overlap.
        const AnswerPiece &from = pieces.at(start);
        if (from.kind != PieceKind::Number || hasExponent(from))
            continue;
        const int unit = skipBlanks(pieces, start + 1);
        int unitEnd = unit;
        for (; unitEnd < pieces.size(); ++unitEnd) {
            const AnswerPiece &piece = pieces.at(unitEnd);
            const bool inUnit = piece.kind != PieceKind::Separator && piece.kind != PieceKind::Numeral
                                && !isSign(piece, QLatin1Char('-')) && !isSign(piece, QLatin1Char('~'))
                                && (piece.kind != PieceKind::Number || hasExponent(piece));
            if (!inUnit)
                break;
        }
        const int range = skipBlanks(pieces, unitEnd);
        if (unitEnd == unit || range == pieces.size() || !isSign(pieces.at(range), QLatin1Char('-')))
            continue;
        const int end = skipBlanks(pieces, range + 1);
        const int length = unitEnd - unit;
        if (end + length >= pieces.size() || pieces.at(end).kind != PieceKind::Number)
            continue;
        bool twice = true;
        for (int k = 0; k < length && twice; ++k)
            twice = samePiece(pieces.at(unit + k), pieces.at(end + 1 + k));
        for (int k = unit; twice && k < unitEnd; ++k)
            out[k] = true;
    }
}

// The small letters a word writes in both cases, whose case counts.
QString lettersInBothCases(const QString &word)
{
    QString kept;
    for (QChar c : word) {
        if (c.isUpper() && word.contains(c.toLower()) && !kept.contains(c.toLower()))
            kept += c.toLower();
    }
    return kept;
}

// Steps 7 to 9 of the reading, and the letters whose case counts.
QVector<AnswerPiece> finished(QVector<AnswerPiece> pieces)
{
    while (!pieces.isEmpty() && pieces.back().kind == PieceKind::Separator)
        pieces.removeLast();
    if (!pieces.isEmpty() && pieces.front().kind == PieceKind::Separator)
        pieces.removeFirst();
    readWordNumerals(pieces);
    readJoins(pieces);
    QVector<bool> leftOut(pieces.size(), false);
    markRangeBrackets(pieces, leftOut);
    markRangeUnits(pieces, leftOut);
    int kept = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        if (leftOut.at(i))
            continue;
        if (kept != i)
            pieces[kept] = std::move(pieces[i]);
        AnswerPiece &piece = pieces[kept++];
        if (piece.kind == PieceKind::Word)
            piece.keptCase = lettersInBothCases(piece.text);
    }
    pieces.resize(kept);
    return pieces;
}

// A place in some pieces of an answer, up to end: a piece and a character
// of its text.
struct PieceCursor {
    const QVector<AnswerPiece> &pieces;
    int piece = 0;
    int end = 0;
    int offset = 0;

    bool atEnd() const { return piece == end; }
    const AnswerPiece &current() const { return pieces.at(piece); }
    bool at(PieceKind kind) const { return !atEnd() && current().kind == kind; }
    QChar character() const { return current().text.at(offset); }
    void step()
    {
        if (++offset == current().text.size())
            skip();
    }
    void skip()
    {
        ++piece;
        offset = 0;
    }
};

// Step 11: the key's character against the typed one.
bool sameCharacter(const AnswerPiece &keyPiece, QChar key, QChar typed)
{
    if (key == typed)
        return true;
    if (!isLatinLetter(key) || !isLatinLetter(typed) || key.toLower() != typed.toLower())
        return false;
    return keyPiece.kind != PieceKind::Word || !keyPiece.keptCase.contains(key.toLower());
}

// Step 12: a numeral spelled as the other side writes it, by its number
// before a digit, by its letters before a letter.
bool spellNumeral(const AnswerPiece &numeral, PieceCursor &other)
{
    const QChar first = other.character();
    const QString spelling = isDigit(first)         ? QString::number(numeral.value)
                             : isLatinLetter(first) ? numeral.text
                                                    : QString();
    if (spelling.isEmpty())
        return false;
    for (QChar c : spelling) {
        const bool text = !other.atEnd() && !other.at(PieceKind::Separator) && !other.at(PieceKind::Numeral);
        if (!text || other.character().toLower() != c)
            return false;
        other.step();
    }
    return true;
}

// One step of the comparison where both sides are at something to read.
bool sameStep(PieceCursor &key, PieceCursor &typed)
{
    const AnswerPiece &keyPiece = key.current();
    const AnswerPiece &typedPiece = typed.current();
    if (keyPiece.kind == PieceKind::Numeral && typedPiece.kind == PieceKind::Numeral) {
        key.skip();
        typed.skip();
        return keyPiece.value == typedPiece.value;
    }
    if (keyPiece.kind == PieceKind::Numeral) {
        key.skip();
        return spellNumeral(keyPiece, typed);
    }
    if (typedPiece.kind == PieceKind::Numeral) {
        typed.skip();
        return spellNumeral(typedPiece, key);
    }
    if (!sameCharacter(keyPiece, key.character(), typed.character()))
        return false;
    key.step();
    typed.step();
    return true;
}

} // namespace

TypedAnswer::TypedAnswer(const QString &text) : read(finished(AnswerReader(text).read()))
{
}

bool TypedAnswer::isRight(const QString &typed, const QString &stored)
{
    const TypedAnswer given(typed);
    const TypedAnswer key(stored);
    // The blanks part where the answer line parts them (blanks()).
    const QString parting = stored.contains(QLatin1String("||")) ? QStringLiteral("||") : QStringLiteral("\u3000");
    int next = 0;
    bool keyed = false;
    for (int from = 0, to = 0; from < key.read.size(); from = ++to) {
        while (to < key.read.size()
               && !(key.read.at(to).kind == Kind::Separator && key.read.at(to).text.contains(parting)))
            ++to;
        if (to == from)
            continue;
        keyed = true;
        if (!given.matchesBlank(key, from, to, next))
            return false;
    }
    return keyed && next == given.read.size();
}

QStringList TypedAnswer::blanks(const QString &stored)
{
    const QString separator = stored.contains(QLatin1String("||")) ? QStringLiteral("||") : QStringLiteral("\u3000");
    return stored.split(separator);
}

// The typed pieces from next on against one blank of the key, its pieces
// from to end (steps 9 and 10): separators that only set pieces apart are
// passed over, those between two numbers must meet one another; the blank
// ends where the typed answer has a separator, or ends. next moves past the
// blank.
bool TypedAnswer::matchesBlank(const TypedAnswer &key, int from, int end, int &next) const
{
    PieceCursor blank{key.read, from, end};
    PieceCursor typed{read, next, read.size()};
    for (;;) {
        if (blank.at(Kind::Separator)) {
            const Join join = blank.current().join;
            blank.skip();
            if (join == Join::Together)
                continue;
            if (typed.at(Kind::Separator) && typed.current().join != Join::Together)
                typed.skip();
            else if (join == Join::Apart)
                return false;
            continue;
        }
        if (blank.atEnd()) {
            if (typed.offset != 0 || !(typed.atEnd() || typed.at(Kind::Separator)))
                return false;
            next = typed.atEnd() ? typed.piece : typed.piece + 1;
            return true;
        }
        if (typed.at(Kind::Separator)) {
            if (typed.current().join == Join::Apart)
                return false;
            typed.skip();
            continue;
        }
        if (typed.atEnd() || !sameStep(blank, typed))
            return false;
    }
}
