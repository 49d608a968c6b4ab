#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A typed answer read once into pieces (numbers with their exponents,
// Roman numerals, words of Latin letters, signs, separators, other
// characters), and the judge of a fill-in answer, which compares the pieces
// of the typed answer with those of the stored one, piece by piece.
//
// What reads alike, in the order it is applied:
// Reading, left to right, once:
//  1. Not there at all: invisible format signs (a zero-width space or soft
//     hyphen left in a pasted text), and quotes and title marks around a
//     term: " “” ‘’ 「」 『』 《》 〈〉 << >>.
//  2. Compatibility forms read as what they stand for: full-width forms as
//     half-width, "₂" as 2, "℃" as °C, "½" as 1/2 ("1½" as 1 1/2).
//  3. Raised text: after a number standing alone, a raised sign and digits
//     are its exponent, as are they after a caret, with or without blanks
//     and brackets ("10⁹", "10^9", "10 ^ (-3)"); everywhere else raised text
//     reads on the line: a unit's power ("m²" as m2), an ion's charge
//     ("SO4²⁻" as SO42-, "Ca^2+" as Ca2+), an allele's letter ("Xᴬ" as XA).
//  4. Numbers by value: a decimal point is "." or the input method's "。"
//     between digits, "0.70", ".7" and "0。7" alike; a run of points
//     ("2.3.1") is no decimal. A full stop ending a piece ("呼气。") is not
//     there.
//  5. Signs as typed for them: "×", and "*" or x between numbers, as x,
//     "∶" as ":", "⁄" as "/", "≦" and "<=" as ≤, "≧" and ">=" as ≥, "->" as →, a
//     prime or a quote after a digit as "'" ("5’端"). The range signs ~ ～ 〜
//     ∼ - ‐ ‒ – — ― − as one (a run of long dashes, "——", once), but for a
//     tilde opening a piece, which says "about" ("~2.5"). A hyphen joining
//     a prefix to a Chinese name is not there ("β-内酰胺酶", "21-三体").
//     A plus before a number that opens the answer, a piece or a range's
//     end is not there ("+3" as 3; not "Na+", "3 +4", "47,XX,+21").
//  6. Points of a Latin abbreviation are not there ("q.d." as qd, "i.v."
//     as iv), and its letters are a word.
//  7. Roman numerals: a numeral sign ("Ⅱ", or "ⅩⅢ" printed in two signs)
//     and a word of the letters I, V and X standing alone ("II型", "因子IX";
//     not X alone, which is the letter of "X线" and "46,XX", nor a unit
//     after a number, "220 V", nor a lead, "V1") read as their number and
//     as their letters.
//  8. Ranges: a unit or a factor written at both ends reads once ("50%～70%"
//     as 50~70%, "4×10⁹～10×10⁹" as 4~10×10⁹), brackets around a range
//     before a factor are not there ("(4～10)×10⁹").
//  9. Separators (blanks, commas, semicolons, "、", the ideographic space,
//     "||") only set pieces apart ("维生素 B12" is 维生素B12, "46,XX" 46XX),
//     but between two numbers they keep them apart ("1,5" is not 15), except
//     a single comma before three digits, a thousands comma, which reads as
//     the stored answer has it there ("10,000" and 10000, "180,110" and
//     "180、110"). A sign after any of them but a blank opens a piece.
// Comparing, piece by piece:
// 10. The stored answer, read whole, is parted into its blanks where its
//     answer line parts it (blanks()); they come in order, each ended by a
//     separator in the typed answer ("a,b" for "a||b", not "ab").
// 11. Latin letters without case, but a letter that a word of the stored
//     answer writes in both cases keeps it there ("Aa", "XAXa": an allele).
// 12. A numeral against letters or a number by its letters or its number
//     ("MHCII" for "MHCⅡ", "因子13" for "因子ⅩⅢ"), two numerals by number.
class TypedAnswer
{
public:
    explicit TypedAnswer(const QString &text);

    // Whether typed reads as stored; an empty answer is never right.
    static bool isRight(const QString &typed, const QString &stored);
    // The blanks of a stored answer, as the fill-in cell's answer line shows
    // them and the judge takes them: parted at "||", or, where it holds
    // none, at each ideographic space; empty parts kept.
    static QStringList blanks(const QString &stored);

    enum class Kind : quint8 { Word, Number, Numeral, Sign, Other, Separator };
    // How the pieces on either side of a separator join.
    enum class Join : quint8 {
        Together,   // run together
        AsKey,      // a thousands comma, or two numbers, as the key has it
        Apart,      // two numbers kept apart
    };
    struct Piece {
        Kind kind = Kind::Other;
        Join join = Join::Together;   // of a separator
        bool abbreviation = false;    // a word with points left out
        int value = 0;                // a numeral's number
        int wholeDigits = 0;          // a number's digits before its point, as typed
        // What is compared: a word's letters as written, a number's digits
        // by value with "^" and its exponent, a numeral's small letters, the
        // sign or the character, a separator's characters.
        QString text;
        QString keptCase;             // a word's small letters whose case counts
    };

private:
    bool matchesBlank(const TypedAnswer &key, int from, int end, int &next) const;

    QVector<Piece> read;
};
