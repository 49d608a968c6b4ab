#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class AnswerReader;

// The judge of a fill-in answer: the typed answer and the stored one are
// each read once into pieces (AnswerReader), and the pieces compared.
//
// How a reading is chosen. The stored answer is written with care; the
// typed one is not. Where a typed sign can mean more than one thing on its
// own (a quote after a letter: a prime or a quote; "〈": a title mark or
// less than; x: the letter or times), the reader leaves it open, an Either
// piece, and the comparison reads it as the stored answer reads at its
// place: as the sign where the stored answer has that sign there (more
// times in a row than the typed answer has it right after, which meet it
// first: "<<"), else as its other reading, a letter or nothing; one of a
// pair (two quotes, two title marks) reads as the other does. So the key
// never adds, drops or changes a sign the typing does not hold: two
// quotes after a letter are a double prime, never a prime and a quote. A
// dash that may be a hyphen reads as one, and a hyphen meets the stored
// answer's minus, hyphen or nothing (step 15). The stored answer reads
// each such sign one way (step 6).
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
//     minus), the tildes, "∶" and ":", "⁄" and "/", "÷" and "/", "≦" and
//     "≤", "≪" and "<<", the single quotes, look-alikes ("∑" and "Σ", "△"
//     and "Δ", "✕" and "×", "⟨" and "〈"); double quotes and corner
//     brackets around a term are not there, but the keyboard's double
//     quote is read in step 6. The signs read by name are named in
//     AnswerReader.h (AnswerSign).
// Pieces, left to right:
//  4. Raised text after a number standing alone, or a caret and digits
//     after one (with or without blanks and brackets: "10⁹", "10^9",
//     "10 ^ (-3)"), is its exponent; elsewhere raised text reads on the
//     line ("m²" as m2, "Ca²⁺" as Ca2+, "Xᴬ" as XA), as does what a caret
//     raises, brackets around it not there ("Ca^(2+)", "lg^(-1)"), and a
//     raised minus stays a sign, a charge ("G⁻杆菌", "Cl⁻通道"). A bracket
//     raised to a power makes the answer a formula (step 12).
//  5. Numbers by value: a decimal point is "." or the input method's "。"
//     between digits, "0.70", ".7" and "0。7" alike; a run of points
//     ("2.3.1") is no decimal. A full stop ending a piece is not there.
//     The digits of a charge after blanks go on with a formula's number
//     ("SO4 2-" as SO4²⁻).
//  6. Signs as typed for them: "*" as "×"; "+/-" as "±"; "<=" as ≤, ">="
//     as ≥ ("《=" and "》=" too, never title marks), "->" as →; x between
//     numbers as "×" ("4x10^9"). Square or curly brackets holding brackets
//     are round ones ("[(a+b)(c+d)]"). A tilde opening a piece says
//     "about" ("~2.5"). A plus before a number that opens the answer, a
//     piece, a bracket or a range's end (after a tilde or a dash), or
//     follows a comparison, is not there ("+3" as 3, "BE>+3" as BE>3,
//     "-3-+3"; not "Na+", "3 +4", "HCO₃⁻+8", "47,XX,+21"). A run of long
//     dashes ("——") is one dash. A run of single quotes after a letter or
//     a digit is as many primes ("Fab''", "1'30''"). The signs of more
//     than one reading (an Either, a stored answer's reading after the
//     colon):
//     - a single quote after a letter or a digit where it may open a
//       quote that another closes, or close one: a prime or a quote
//       ("Charcot'三联征'", "5'->3'"): a prime. Else a single quote after
//       a letter or a digit is a prime ("F(ab')₂", "5'端"); one after
//       nothing of those, and one closing a quote it opened, is a quote,
//       which is not there ("‘Apgar’", "‘4’字").
//     - the keyboard's double quote after a letter or a digit: a double
//       prime or a quote ("1'30\""): a quote.
//     - a sign that may open a title ("《", "〈", "<", "【") and one that
//       may close it ("》", "〉", ">", "】") around a name, no separator
//       but blanks between: the signs (<, >, [, ]) or title
//       marks, which are not there, blanks inside them neither: title
//       marks where "《" or "〈" opens them, else the signs. Inside a
//       title only the sign that opened it, doubled, opens another
//       ("〈〈执业医师法〉〉"). "《", "〈", "》" or "〉" alone beside a name
//       ("《执业医师法", "IgG》IgA"): the sign or a title mark: a title
//       mark; alone before a number, and any other alone, it is the sign
//       ("〈60" as <60, "PaO2《60mmHg").
//     - "×", "*" or "·" after a bracket (or its power) before a bracket or
//       a letter, where the product may be unwritten: the sign or nothing
//       ("(R-1)×(C-1)"): the sign.
//     - brackets holding brackets before a power: brackets or nothing
//       ("[身高(m)]²"): brackets.
//     - the letter x alone where a times sign may stand, or after a number
//       before letters ("1.5xHCO3"): "×" or the letter ("年龄x2", "X B X
//       b"): "×" apart between two words ("AaBb x aabb"), else the letter.
//  7. A point between letters and letters, or a name and digits, is a gap:
//     an abbreviation's ("b.i.d.", "iv.gtt") or a product's ("kg.d",
//     "min.1.73"); other points after a single letter are an
//     abbreviation's, not there ("q.8h", "q.12.h" as q12h); letters with
//     an abbreviation's points are no numeral.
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
//     "5cmH2O～12cmH2O" as 5~12cmH2O, "5 mg~10 mg" as 5~10 mg), but a
//     name's number after its dash opens no range ("IL-4 IL-5"); brackets
//     around a range or a value and its deviation before a factor or a
//     unit are not there ("(4～10)×10⁹", "(22±2)℃"). After a tilde, the
//     end may be negative ("-30°～-90°" as -30~-90°).
// 12. Other dashes: in a formula (an answer holding "=", or a bracket
//     raised to a power: "CPP=MAP-ICP", "(ad-bc)²") each is a sign. Else
//     one that can be a minus is a sign, which keeps its meaning: the
//     minus sign "−"; a dash before a number after a blank, a separator, a
//     Chinese character, a bracket or a comparison sign ("T值 -2.5",
//     "身高低于-2SD"), or before a number opening a range ("BE-3～+3"; in
//     a typed answer not after a name of letters, "CA-19-9", where it may
//     be a hyphen); between a variable (a single letter) and a number
//     ("n-1", "(R-1)(C-1)"), a variable or a number and a lone Greek
//     letter ("1-β"), a number and a lone letter ("1-p"), two variables
//     ("N-k"; not "R-S细胞"); but not around a locant in the chain of a
//     name ("G-6-PD", "葡萄糖-6-磷酸酶", "果糖-1,6-二磷酸", "1-α-羟化酶",
//     "HLA-B-27"), nor between a capital and a number beside a Chinese
//     name ("维生素B-12", "H-1受体"). A dash that can only join the parts
//     of one name, blanks around it or not, is a hyphen, which may be left
//     out or typed as a blank on either side: inside a term of letters,
//     digits and numerals, after a name of two or more letters ("IL-6",
//     "HLA-B27"), before a name of letters ("5-HT", "β-内酰胺酶", "抗-HBs")
//     or in brackets ("1,25-(OH)₂D₃"), between names ("HBV-DNA",
//     "肾素-血管紧张素"), after a charge before a name ("Na⁺-K⁺-ATP酶",
//     "K⁺-2Cl⁻"), after a prime before letters ("3′-UTR"), in a chain
//     ("G-6-PD"). A tilde, and a dash that opens or ends a piece, follows a
//     separator before a Chinese name, stands between two numbers or two
//     terms ending in one ("C3-C5"), or follows the Gram stain's G
//     ("G-杆菌") or a chromosome arm ("5p-综合征"), is a sign.
// 13. Brackets around the signs of a result alone are not there ("(+)" as
//     +, "(++)", "Rh(-)"). Gaps between two numbers keep them apart ("1,5"
//     is not 15), but a single comma before three digits, a thousands
//     comma, reads as the stored answer has it there ("10,000" and 10000,
//     "180,110" and "180、110").
// Comparing, both walked side by side:
// 14. The stored answer is parted into its blanks where its answer line
//     parts it (blanks()); they come in order, each ended by a gap in the
//     typed answer ("a,b" for "a||b", not "ab"). A typed Either is read
//     where it stands (step 6), a gap of the stored answer there passed
//     first, unless the typed answer has a gap right after it.
// 15. A gap meets a gap; a gap that only sets pieces apart, or a thousands
//     comma, may meet nothing, and so may a typed gap between numerals
//     read as letters ("i i" for "ii"); the stored answer's product dot
//     meets blanks or a point ("kg d", "kg.d" for "kg·d"), its slash
//     between the numbers of a name's types a separator ("HPV16、18" for
//     "HPV16/18"). A hyphen meets a dash, a middle dot ("格林·巴利") or
//     nothing; "×" and "·" meet each other, both products; "±" meets a
//     plus and a minus ("μ+-1.96σ"), and a typed plus and hyphen, but not
//     a charge and a hyphen of the stored answer ("Na⁺-K⁺"). A word or a
//     number may be met in parts, where the other side writes it with a
//     gap or a hyphen inside ("HBV DNA" for "HBVDNA", "10000" for
//     "10,000").
// 16. Latin letters without case, but the allele letters of allele
//     notation (step 9).
// 17. A numeral meets a numeral by its number, a number by its number, and
//     letters by its letters, an abbreviation's points passed ("MHCII" for
//     "MHCⅡ", "因子13" for "因子ⅩⅢ", "IV" for "i.v.").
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
        Either,      // a typed sign of two readings, the key's chosen
        // While the answer is read only:
        Dash,          // a dash not yet told a sign or a hyphen
        Abbreviation,  // letters with points, never a numeral
    };
    struct Piece {
        Kind kind = Kind::Mark;
        QChar letter;      // an Either's other reading, a letter; none: nothing
        QString text;      // an Either's reading as a sign; none: nothing
        int numeral = 0;   // a numeral's number
        int partner = -1;  // the Either whose reading follows this one's
    };
    // Separators of any join.
    static bool isGap(Kind kind) { return kind == Kind::Gap || kind == Kind::Apart || kind == Kind::Thousands; }
    static bool isLetters(Kind kind)
    {
        return kind == Kind::Word || kind == Kind::Allele || kind == Kind::Abbreviation;
    }

private:
    explicit TypedAnswer(AnswerReader &reader);

    bool matchesBlank(const TypedAnswer &stored, int from, int end, int &next);
    bool readAs(int at, bool sign);

    QVector<Piece> pieces;
};
