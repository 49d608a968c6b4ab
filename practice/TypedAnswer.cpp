#include "TypedAnswer.h"

#include "AnswerReader.h"

#include <algorithm>

namespace {

using AnswerPiece = TypedAnswer::Piece;
using PieceKind = TypedAnswer::Kind;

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
    bool atGap() const { return !atEnd() && TypedAnswer::isGap(current().kind); }
    bool atSign(QChar sign) const
    {
        return offset == 0 && at(PieceKind::Mark) && current().text.size() == 1 && current().text.at(0) == sign;
    }
    // A dash, or a middle dot between names ("格林·巴利").
    bool atDash() const
    {
        return offset == 0 && (at(PieceKind::Hyphen) || atSign(QLatin1Char('-')) || atSign(AnswerSign::middleDot));
    }
    // In a word of letters, past its first.
    bool insideLetters() const { return offset > 0 && TypedAnswer::isLetters(current().kind); }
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

// A product sign: "×" or "·".
bool productSign(QChar c)
{
    return c == AnswerSign::times || c == AnswerSign::middleDot;
}

// Step 15: a sign of the stored answer against a typed one: the same, or
// two product signs.
bool sameSign(QChar stored, QChar typed)
{
    return stored == typed || (productSign(stored) && productSign(typed));
}

// A gap of blanks alone.
bool onlyBlanks(const AnswerPiece &gap)
{
    return TypedAnswer::isGap(gap.kind) && gap.text.count(QLatin1Char(' ')) == gap.text.size();
}

// Passes what reads as nothing beside a sign: blanks, and Either pieces
// left no reading.
void passBlanks(PieceCursor &cursor)
{
    const auto nothing = [&cursor]() {
        const AnswerPiece &piece = cursor.current();
        return onlyBlanks(piece) || (piece.kind == PieceKind::Either && piece.text.isEmpty() && piece.letter.isNull());
    };
    while (cursor.offset == 0 && !cursor.atEnd() && nothing())
        cursor.skip();
}

// How many times in a row, blanks between passed over, the answer reads
// the sign from the cursor on, or, in a typed answer, may read it; up to a
// few, more than a sign is written in a row.
int timesRead(PieceCursor cursor, const QString &sign)
{
    const int most = 8;
    int times = 0;
    for (; times < most; ++times, passBlanks(cursor)) {
        for (QChar c : sign) {
            const bool mark = cursor.at(PieceKind::Mark) || cursor.at(PieceKind::Either);
            if (cursor.offset != 0 || !mark || cursor.current().text.isEmpty() || !sameSign(cursor.character(), c))
                return times;
            cursor.step();
        }
    }
    return times;
}

// Whether a gap follows the piece at the cursor.
bool gapAfter(PieceCursor cursor)
{
    cursor.skip();
    return cursor.atGap();
}

// Step 6: whether the Either piece at the typed cursor reads as its sign:
// the stored answer has it there more times in a row than the typed
// answer has (or may have) it right after, blanks passed over, which meet
// it first ("<<").
bool readAsSign(const PieceCursor &stored, PieceCursor typed)
{
    const QString sign = typed.current().text;
    typed.skip();
    passBlanks(typed);
    return !sign.isEmpty() && timesRead(stored, sign) > timesRead(typed, sign);
}

// Step 16: a letter of the stored answer's piece against a typed one.
bool sameLetter(const AnswerPiece &stored, QChar letter, QChar typed)
{
    return letter == typed || (stored.kind != PieceKind::Allele && letter.toLower() == typed.toLower());
}

// Step 17: a numeral as the other side writes it: by its number against a
// number, by its letters against letters, a word's or the parts of one
// (with the case of the stored answer's allele notation, "xIx" for the
// allele notation "xIx"), an abbreviation's points passed.
bool spelled(const AnswerPiece &numeral, PieceCursor &other, bool otherStored)
{
    if (other.atEnd())
        return false;
    const AnswerPiece &piece = other.current();
    if (piece.kind == PieceKind::Number) {
        if (other.offset != 0 || piece.text != QString::number(numeral.numeral))
            return false;
        other.skip();
        return true;
    }
    const int first = other.piece;
    for (QChar letter : numeral.text) {
        // An abbreviation's point between its letters ("I.V." for "Ⅳ").
        if (other.piece != first && other.at(PieceKind::Gap) && other.current().text == QLatin1String("."))
            other.skip();
        if (other.atEnd() || !TypedAnswer::isLetters(other.current().kind))
            return false;
        const bool same = otherStored ? sameLetter(other.current(), other.character(), letter)
                                      : sameLetter(numeral, letter, other.character());
        if (!same)
            return false;
        other.step();
    }
    return true;
}

// Whether the piece at piece, before the cursor's end, is the mark sign.
bool atSign(const PieceCursor &cursor, int piece, QChar sign)
{
    if (piece >= cursor.end)
        return false;
    const AnswerPiece &mark = cursor.pieces.at(piece);
    return mark.kind == PieceKind::Mark && mark.text.size() == 1 && mark.text.at(0) == sign;
}

// Step 15 for "+-" written for "±": the sign on one side meets a plus and
// a minus right after it on the other; a typed plus and hyphen too, which
// the reader cannot tell from a charge and a hyphen ("Na+-K+"), but not a
// stored one, which is a charge's ("Na⁺-K⁺").
bool plusMinusMet(PieceCursor &sign, PieceCursor &other, bool otherTyped)
{
    if (!atSign(sign, sign.piece, AnswerSign::plusMinus) || !atSign(other, other.piece, QLatin1Char('+')))
        return false;
    const int dash = other.piece + 1;
    const bool hyphen = otherTyped && dash < other.end && other.pieces.at(dash).kind == PieceKind::Hyphen;
    if (!hyphen && !atSign(other, dash, QLatin1Char('-')))
        return false;
    sign.skip();
    other.skip();
    other.skip();
    return true;
}

// One step where both sides are at something to read, neither a gap nor a
// hyphen: a numeral, "±", or a character of a word, a number or a mark.
bool sameStep(PieceCursor &stored, PieceCursor &typed)
{
    if (plusMinusMet(stored, typed, true) || plusMinusMet(typed, stored, false))
        return true;
    const AnswerPiece &key = stored.current();
    const AnswerPiece &given = typed.current();
    if (key.kind == PieceKind::Numeral && given.kind == PieceKind::Numeral) {
        stored.skip();
        typed.skip();
        return key.numeral == given.numeral;
    }
    if (key.kind == PieceKind::Numeral) {
        stored.skip();
        return spelled(key, typed, false);
    }
    if (given.kind == PieceKind::Numeral) {
        typed.skip();
        return spelled(given, stored, true);
    }
    const bool letters = TypedAnswer::isLetters(key.kind) && TypedAnswer::isLetters(given.kind);
    if (!letters && key.kind != given.kind)
        return false;
    const QChar a = stored.character();
    const QChar b = typed.character();
    if (letters ? !sameLetter(key, a, b) : !sameSign(a, b))
        return false;
    stored.step();
    typed.step();
    return true;
}

// Whether the stored answer's sign at the cursor may be typed as the gap: a
// product dot between units as blanks or a point ("kg d", "kg.d" for
// "kg·d"), a slash between the numbers of a name's types as a separator
// ("HPV16、18" for "HPV16/18").
bool gapForSign(const PieceCursor &stored, const AnswerPiece &gap)
{
    if (stored.atSign(AnswerSign::middleDot)) {
        const auto dot = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('.'); };
        return gap.kind == PieceKind::Gap && std::all_of(gap.text.cbegin(), gap.text.cend(), dot);
    }
    const int slash = stored.piece;
    const auto kind = [&stored](int piece) { return stored.pieces.at(piece).kind; };
    return stored.atSign(QLatin1Char('/')) && slash >= 2 && slash + 1 < stored.end
           && kind(slash - 1) == PieceKind::Number && TypedAnswer::isLetters(kind(slash - 2))
           && kind(slash + 1) == PieceKind::Number;
}

// Step 15 for gaps: a gap meets a gap; one that only sets pieces apart, or
// a thousands comma, may meet nothing, and so may typed blanks between
// numerals read as letters ("i i" for "ii"; not "i,i"). False where they
// cannot meet.
bool passGap(PieceCursor &stored, PieceCursor &typed)
{
    if (stored.atGap() && typed.atGap()) {
        stored.skip();
        typed.skip();
        return true;
    }
    if (typed.atGap() && gapForSign(stored, typed.current())) {
        stored.skip();
        typed.skip();
        return true;
    }
    PieceCursor &gap = stored.atGap() ? stored : typed;
    const bool blanksInWord = &gap == &typed && stored.insideLetters() && onlyBlanks(gap.current());
    if (gap.current().kind == PieceKind::Apart && !blanksInWord)
        return false;
    gap.skip();
    return true;
}

// Step 15 for hyphens: a hyphen meets a dash or nothing.
void passHyphen(PieceCursor &stored, PieceCursor &typed)
{
    PieceCursor &hyphen = stored.at(PieceKind::Hyphen) ? stored : typed;
    PieceCursor &other = &hyphen == &stored ? typed : stored;
    if (other.atDash())
        other.skip();
    hyphen.skip();
}

// A typing of a key reads at most five characters for one the key reads
// (AnswerReader::characters): a numeral in letters for its digit or sign,
// "VIII" for "8" or "Ⅷ", and a sign beside it that reads as nothing, a
// plus or a hyphen. Eight for one, more than half as many again, and 64
// for the marks around a short key (title marks, quotes) leave room that
// no typing comes near: an answer reading more is no typing of the key.
int longestTyping(int keyCharacters)
{
    return 8 * keyCharacters + 64;
}

// Where the answer line parts a stored answer into its blanks.
QString blankParting(const QString &stored)
{
    return stored.contains(QLatin1String("||")) ? QStringLiteral("||") : QString(QChar(AnswerSign::ideographicSpace));
}

} // namespace

TypedAnswer::TypedAnswer(AnswerReader &reader) : pieces(reader.read())
{
}

bool TypedAnswer::isRight(const QString &typed, const QString &stored)
{
    AnswerReader typedReader(typed, Role::Typed);
    AnswerReader storedReader(stored, Role::Stored);
    // A longer answer is not read further than its characters.
    if (typedReader.characters() > longestTyping(storedReader.characters()))
        return false;
    TypedAnswer given(typedReader);
    const TypedAnswer key(storedReader);
    // The blanks part where the answer line parts them (blanks()).
    const QString parting = blankParting(stored);
    int next = 0;
    bool keyed = false;
    for (int from = 0, to = 0; from < key.pieces.size(); from = ++to) {
        while (to < key.pieces.size()
               && !(TypedAnswer::isGap(key.pieces.at(to).kind) && key.pieces.at(to).text.contains(parting)))
            ++to;
        if (to == from)
            continue;
        keyed = true;
        if (!given.matchesBlank(key, from, to, next))
            return false;
    }
    return keyed && next == given.pieces.size();
}

QStringList TypedAnswer::blanks(const QString &stored)
{
    return stored.split(blankParting(stored));
}

// The typed pieces from next on against one blank of the stored answer,
// its pieces from to end (steps 14 to 17); the blank ends where the typed
// answer has a gap, or ends. next moves past the blank.
bool TypedAnswer::matchesBlank(const TypedAnswer &stored, int from, int end, int &next)
{
    PieceCursor key{stored.pieces, from, end};
    PieceCursor typed{pieces, next, pieces.size()};
    for (;;) {
        // An Either is read where it stands: the stored answer's gap passed
        // first, but not where the typed answer has one after it too.
        if (typed.offset == 0 && typed.at(Kind::Either) && !(key.atGap() && !gapAfter(typed))) {
            if (!readAs(typed.piece, readAsSign(key, typed)))
                typed.skip();
            continue;
        }
        if (key.atEnd()) {
            if (typed.offset != 0 || !(typed.atEnd() || typed.atGap()))
                return false;
            next = typed.atEnd() ? typed.piece : typed.piece + 1;
            return true;
        }
        if (key.atGap() || typed.atGap()) {
            if (!passGap(key, typed))
                return false;
        } else if (key.at(PieceKind::Hyphen) || typed.at(PieceKind::Hyphen)) {
            passHyphen(key, typed);
        } else if (typed.atEnd() || !sameStep(key, typed)) {
            return false;
        }
    }
}

// Step 6: an Either piece read as the stored answer reads at its place:
// as its sign where the stored answer has it there, else as its letter,
// else as nothing; the piece paired with it reads alike. Whether it reads
// as something.
bool TypedAnswer::readAs(int at, bool sign)
{
    Piece &piece = pieces[at];
    if (piece.partner >= 0) {
        Piece &other = pieces[piece.partner];
        if (sign && !other.text.isEmpty()) {
            other.kind = Kind::Mark;
        } else {
            other.text.clear();
            other.letter = QChar();
        }
    }
    if (sign) {
        piece.kind = Kind::Mark;
        return true;
    }
    if (piece.letter.isNull())
        return false;
    piece.kind = Kind::Word;
    piece.text = piece.letter;
    return true;
}
