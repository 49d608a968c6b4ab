#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class AnswerReader;

// The judge of a fill-in answer: the typed answer and the stored one are
// each read once into pieces (AnswerReader), and the pieces compared.
//
// What reads alike, in the order it is applied.
// Characters, one by one:
//  1. Not there: invisible format signs (a zero-width space or soft hyphen
//     left in a pasted text), and the accents of a letter ("Meniere" for
//     "Ménière", "Sjogren" for "Sjögren"), which a Chinese keyboard cannot
//     type.
//  2. Compatibility forms read as what they stand for: full-width forms as
//     half-width, "₂" as 2, "℃" as °C, "½" as 1/2 ("1½" as 1 1/2); raised
//     characters stay marked as raised.
//  3. Signs typed for one another, from one table (signForms in
//     AnswerReader.cpp): the dashes (not the minus sign "−", which stays a
//     minus), the tildes, "∶" and ":", "⁄" and "/", "≦" and "≤", the input
//     method's 【】 and [ ], the single quotes; quotes and corner brackets
//     around a term are not there. The signs read by name are named in
//     AnswerReader.h (AnswerSign).
// Pieces, left to right:
//  4. Raised text after a number standing alone, or a caret and digits
//     after one (with or without blanks and brackets: "10⁹", "10^9",
//     "10 ^ (-3)"), is its exponent; elsewhere raised text reads on the
//     line ("m²" as m2, "Ca²⁺" as Ca2+, "Xᴬ" as XA), and a raised minus
//     stays a sign, a charge ("G⁻杆菌", "Cl⁻通道").
//  5. Numbers by value: a decimal point is "." or the input method's "。"
//     between digits, "0.70", ".7" and "0。7" alike; a run of points
//     ("2.3.1") is no decimal. A full stop ending a piece is not there.
//  6. Signs as typed for them: "*", and x between numbers or apart between
//     two words ("AaBb x aabb"), as "×"; "<=" as ≤, ">=" as ≥, "->" as →;
//     a single quote after a digit, or after a letter where it closes no
//     quote, as the prime "′" ("5’端", "F(ab')₂"; not "‘Apgar’"),
//     elsewhere not there; "《" and "》", and the angle brackets "〈" and
//     "〉", between a name or a number and a number, its sign or a prime
//     passed over, or between a number and a name, as < and >
//     ("PaO2《60mmHg", "尿蛋白》3.5g/d", "PaO2〈60mmHg", "BE《-3mmol/L",
//     "E/e′》14", "-2.5《T值《-1"), unless they close a title; else
//     "《" and "》", as "<<" and ">>", are title marks, which are not
//     there, and the angle brackets are signs ("〈60" is not 60). A
//     tilde opening a piece says "about" ("~2.5"). A plus before a number
//     that opens the answer, a piece or a range's end is not there ("+3"
//     as 3; not "Na+", "3 +4", "47,XX,+21"). A run of long dashes ("——")
//     is one dash.
//  7. Points of a Latin abbreviation after a single letter are not there
//     ("q.d." as qd, "i.v." as iv, "q.8h" as q8h); its letters are a word,
//     never a numeral.
//  8. Separators (blanks, commas, semicolons, "、", the ideographic space,
//     "||") are gaps, which set pieces apart.
// The pieces, finished:
//  9. Allele notation, in the stored answer: a word written only in its
//     parts, in any order: pairs of one letter ("Aa", "Yy", "aaBb"; not of
//     X, nor "II", a numeral), X or Y with an allele letter and Y alone
//     ("XᴬXᵃ", "AaXbY", "XᴬYᵃ"), I with A or B and i ("IᴬIᴮ", "IAi", "ii"),
//     both alleles of the blood group or none and two sex chromosomes, an
//     X with its allele among them, or none ("IA期" and "45,XO" are none).
//     Its allele letters keep their case, the letters of the sex
//     chromosomes keep none, and it is no numeral. Not allele notation: a
//     unit in small letters after a number ("5 mm"), a name before a
//     number or a comparison ("pp65", "RR>1"), pairs of one letter alone
//     beside other names ("PT、APTT、TT").
// 10. Roman numerals: numeral signs ("Ⅱ", or "ⅩⅢ" printed in two signs),
//     and a word of the letters I, V and X standing alone ("II型", "因子IX";
//     in the stored answer in capitals only) read as their number and as
//     their letters; so does such a word with a stage or subtype letter
//     after it beside a Chinese character ("IIIB期", "IIa型", "因子VIIa").
//     Not a numeral: X alone ("X线", "46,XX") unless beside another
//     numeral in a list ("IX、X"), a word touching a number ("V1"), a unit
//     after a number ("220 V").
// 11. Ranges: a dash or tilde between two numbers, or between a number and
//     a unit and a number and the same unit, is a range sign; the unit
//     written at both ends reads once ("50%～70%" as 50~70%,
//     "5cmH2O～12cmH2O" as 5~12cmH2O, "5 mg~10 mg" as 5~10 mg); brackets
//     around a range before a factor are not there ("(4～10)×10⁹"). After
//     a tilde, the end may be negative ("-30°～-90°" as -30~-90°).
// 12. Other dashes: one that can be a minus is a sign, which keeps its
//     meaning: the minus sign "−"; a dash before a number after a blank, a
//     separator, a Chinese character, a bracket or a comparison sign
//     ("T值 -2.5", "身高低于-2SD"), or before a number opening a range
//     ("BE-3～+3"); between a variable (a single letter) and a number ("n-1",
//     "(R-1)(C-1)"), a variable or a number and a lone Greek letter
//     ("1-β"), a number and a lone letter ("1-p"), two variables ("N-k";
//     not "R-S细胞"), but in the chain of a name ("G-6-PD"). A dash that can only join the parts of one name,
//     blanks around it or not, is a hyphen, which may be left out or typed
//     as a blank on either side: inside a term of letters, digits and
//     numerals, after a name of two or more letters ("IL-6", "HLA-B27"),
//     before a name of letters ("5-HT", "β-内酰胺酶", "抗-HBs") or in brackets
//     ("1,25-(OH)₂D₃"), between names ("HBV-DNA", "肾素-血管紧张素"), after a
//     charge ("Na⁺-K⁺-ATP酶"), in a chain ("G-6-PD"). A tilde, and a dash
//     that opens or ends a piece, follows a separator before a Chinese
//     name, stands between two numbers or two terms ending in one
//     ("C3-C5"), or follows the Gram stain's G ("G-杆菌") or a chromosome arm
//     ("5p-综合征"), is a sign.
// 13. Gaps between two numbers keep them apart ("1,5" is not 15), but a
//     single comma before three digits, a thousands comma, reads as the
//     stored answer has it there ("10,000" and 10000, "180,110" and
//     "180、110").
// Comparing, both walked side by side:
// 14. The stored answer is parted into its blanks where its answer line
//     parts it (blanks()); they come in order, each ended by a gap in the
//     typed answer ("a,b" for "a||b", not "ab").
// 15. A gap meets a gap; a gap that only sets pieces apart, or a thousands
//     comma, may meet nothing ("维生素 B12" is 维生素B12); a hyphen meets a
//     dash or nothing; "±" meets a plus and a minus ("μ+-1.96σ"), and a
//     typed plus and hyphen, but not a charge and a hyphen of the stored
//     answer ("Na⁺-K⁺"). A word or a number may be met in parts, where the
//     other side writes it with a gap or a hyphen inside ("HBV DNA" for
//     "HBVDNA", "10000" for "10,000").
// 16. Latin letters without case, but the allele letters of allele
//     notation (step 9).
// 17. A numeral meets a numeral by its number, a number by its number, and
//     letters by its letters ("MHCII" for "MHCⅡ", "因子13" for "因子ⅩⅢ").
class TypedAnswer
{
public:
    // Which answer is read: a few readings belong to the stored one.
    enum class Role : quint8 { Typed, Stored };

    // Whether typed reads as stored; an empty answer is never right, nor
    // one whose characters, blanks not counted, are many more than any
    // typing of the stored answer has.
    static bool isRight(const QString &typed, const QString &stored);
    // The blanks of a stored answer, as the fill-in cell's answer line shows
    // them and the judge takes them: parted at "||", or, where it holds
    // none, at each ideographic space; empty parts kept.
    static QStringList blanks(const QString &stored);

    enum class Kind : quint8 {
        Word,        // Latin letters as written, compared without case
        Allele,      // letters in allele notation, compared with case
        Number,      // digits by value, and "^" and its exponent
        Numeral,     // a Roman numeral: its letters, and its number
        Mark,        // one sign or character, in its one form
        Hyphen,      // a dash inside a term: may be left out
        Gap,         // separators that only set pieces apart
        Apart,       // separators between two numbers
        Thousands,   // a comma before three digits
        // While the answer is read only:
        Dash,          // a dash not yet told a sign or a hyphen
        Abbreviation,  // letters with points, never a numeral
    };
    struct Piece {
        Kind kind = Kind::Mark;
        QString text;
        int numeral = 0;   // a numeral's number
    };
    // Separators of any join.
    static bool isGap(Kind kind) { return kind == Kind::Gap || kind == Kind::Apart || kind == Kind::Thousands; }
    static bool isLetters(Kind kind)
    {
        return kind == Kind::Word || kind == Kind::Allele || kind == Kind::Abbreviation;
    }

private:
    explicit TypedAnswer(AnswerReader &reader);

    bool matchesBlank(const TypedAnswer &stored, int from, int end, int &next) const;

    QVector<Piece> pieces;
};
