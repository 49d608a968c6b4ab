// The fill-in judge: typed answers as examiners meet them, against the
// stored answer they were given for.
#include "TypedAnswer.h"

#include <QRandomGenerator>
#include <QtTest>

// Qt Test fixture with one table-driven check and one randomised self-match check. Each private
// slot runs as its own test function. No member holds state between slots, so the slots can run in
// any order.
class TestTypedAnswer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with isRight through the _data suffix. It calls isRight once for each row
    // added here, with that row's values available to QFETCH.
    void isRight_data();
    // Checks one row: the call's verdict must equal the row's expected value.
    void isRight();
    // Takes no data table. It builds its own texts and checks that each one is accepted against
    // itself.
    void typedAsStored();
};

// Rows are grouped under the comment that heads each block. A row's name is what Qt Test prints
// when that row fails, and it can pick out one row from the command line. The "neighbour:" prefix
// appears on rows expected true and on rows expected false, so it never predicts the verdict.
void TestTypedAnswer::isRight_data()
{
    // Every newRow must push values in this column order: typed, stored, right. Narrow literals
    // pushed into a QString column go through QString::fromUtf8, so this source has to stay UTF-8.
    // Otherwise the Chinese, full-width and raised-sign rows would compare different text than
    // they show.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // QTEST in isRight reads the expected verdict by this column name. Renaming it here without
    // renaming it there breaks every row.
    QTest::addColumn<bool>("right");
    // Baseline pair. The identical string passes, and the next row, one digit off, fails, so no
    // folding may ever merge two different digits.
    QTest::newRow("exact") << "0.70" << "0.70" << true;
    QTest::newRow("one digit changed") << "0.71" << "0.70" << false;
    // A leading tab and space and a trailing line feed are dropped. The rows that follow show that
    // inner runs of blanks, tabs or line feeds count as one blank, and that a single blank may be
    // left out altogether: "ab" meets "a b".
    QTest::newRow("blanks around") << " \t0.70 \n" << "0.70" << true;
    QTest::newRow("run of blanks") << "a   b" << "a b" << true;
    QTest::newRow("tab and line feed as blanks") << "a\t\nb" << "a b" << true;
    QTest::newRow("blank left out") << "ab" << "a b" << true;
    // Trimming applies to the stored side as well as the typed side, so stray blanks in a key
    // never fail a correct answer.
    QTest::newRow("stored with blanks around") << "肺泡" << " 肺泡  " << true;
    // Full-width digits, point, letters and percent fold onto their ASCII forms on either side.
    // After that, Latin case is free, so "ＡＴＰ" meets "atp".
    QTest::newRow("full-width digits and point") << "０．７０" << "0.70" << true;
    QTest::newRow("full-width letters") << "ＡＴＰ" << "atp" << true;
    QTest::newRow("stored full-width") << "5%" << "５％" << true;
    // The ideographic space counts as an ordinary blank inside a single answer here. The
    // multi-blank rows below show it can also part two blanks, so the stored answer decides which
    // reading applies.
    QTest::newRow("ideographic space") << "肺\u3000泡" << "肺 泡" << true;
    // Latin letters, accented ones included, compare without case. The Greek pair Β and β is
    // expected false, so a case-insensitive compare across all scripts would break this table.
    QTest::newRow("Latin letters without case") << "Atp" << "aTP" << true;
    QTest::newRow("accented Latin without case") << "É" << "é" << true;
    QTest::newRow("Greek keeps its case") << "Β" << "β" << false;
    QTest::newRow("Chinese exact") << "肺泡" << "肺泡" << true;
    // One changed Chinese character is expected false. The table allows no similarity tolerance,
    // only folding of form.
    QTest::newRow("Chinese character changed") << "肺胞" << "肺泡" << false;
    // An empty stored answer matches nothing, not even an empty or all-blank typed answer. The
    // typedAsStored loop appends a Chinese character to every text for this reason.
    QTest::newRow("empty against empty") << "" << "" << false;
    QTest::newRow("blanks against empty") << "  " << "" << false;
    QTest::newRow("empty against an answer") << "" << "0.70" << false;
    // Several blanks: the stored parts ("||" or a full-width blank) typed in
    // order with any separator a user types.
    QTest::newRow("two blanks, comma") << "肺泡,肺泡管" << "肺泡||肺泡管" << true;
    // Each of these separators splits the typed text into the parts that "||" marks in the key:
    // half- and full-width comma, enumeration comma, both semicolons, a blank and the ideographic
    // space. Blanks around a separator are dropped with it, as the comma-and-blanks row shows.
    QTest::newRow("two blanks, full-width comma") << "肺泡，肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, enumeration comma") << "肺泡、肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, semicolon") << "肺泡;肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, full-width semicolon") << "肺泡；肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, blank") << "肺泡 肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, ideographic space") << "肺泡　肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, comma and blanks") << " 肺泡 , 肺泡管 " << "肺泡||肺泡管" << true;
    // Typing the bars exactly as stored also splits, so a user who copies the stored form is
    // accepted.
    QTest::newRow("neighbour: two blanks, bars as stored") << "肺泡||肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks stored with a full-width blank") << "a,b" << "a　b" << true;
    QTest::newRow("three blanks, mixed separators") << "ATP、ADP；AMP" << "atp||adp||amp" << true;
    QTest::newRow("three blanks, blanks") << "a b c" << "a||b||c" << true;
    // Parts are taken from the key, not from every typed blank. "left lung" keeps its inner blank
    // inside one part, and only the comma splits.
    QTest::newRow("a part with a blank of its own") << "left lung, right lung" << "left lung||right lung" << true;
    // Both the number and the order of parts are checked. One part short (two of three), one part
    // extra, parts swapped, or parts run together without a separator are all expected false.
    QTest::newRow("neighbour: one part missing") << "肺泡" << "肺泡||肺泡管" << false;
    QTest::newRow("neighbour: one part missing of three") << "a,b" << "a||b||c" << false;
    QTest::newRow("neighbour: parts swapped") << "肺泡管,肺泡" << "肺泡||肺泡管" << false;
    QTest::newRow("neighbour: one part more") << "a,b,c" << "a||b" << false;
    QTest::newRow("neighbour: parts run together") << "ab" << "a||b" << false;
    // With no "||" in the key, a full-width comma is just part of the one blank. Typed identically
    // it passes, so a comma in a key is not forced to split.
    QTest::newRow("neighbour: one blank holding a comma, typed as stored") << "甲，乙" << "甲，乙" << true;
    // Real answers: blanks, commas and a final full stop are how it is
    // written, not what it says; the order and a point in a number are.
    QTest::newRow("Chinese and Latin typed without the blank") << "维生素B12" << "维生素 B12" << true;
    // Between Chinese and Latin, an ordinary blank is formatting on either side: "维生素B12" and "维生素
    // B12" meet in both directions.
    QTest::newRow("Chinese and Latin typed with a blank") << "维生素 B12" << "维生素B12" << true;
    // A full-width blank parts blanks, as the answer line shows them.
    QTest::newRow("Chinese and Latin with a full-width blank") << "维生素B12" << "维生素　B12" << false;
    // A full-width blank in the key splits it into two parts, "维生素" and "B12". Run together, the
    // typed text has no separator and the row above is false. With an ordinary blank, the typed
    // text splits into the same two parts and passes.
    QTest::newRow("neighbour: Chinese and Latin with a full-width blank, typed apart")
        << "维生素 B12" << "维生素　B12" << true;
    // The blank before "2D3" may go, but the comma between the locants 1 and 25 is content:
    // "125-(OH)2D3" is expected false.
    QTest::newRow("formula typed without its blank") << "1,25-(OH)2D3" << "1,25-(OH) 2D3" << true;
    QTest::newRow("formula typed without the comma between its numbers") << "125-(OH)2D3" << "1,25-(OH) 2D3" << false;
    // A thousands comma is optional in either direction, half- or full-width. "10.000" is a
    // decimal of value 10, not ten thousand, so it is expected false against "10,000".
    QTest::newRow("thousands without the comma") << "10000" << "10,000" << true;
    QTest::newRow("thousands with a full-width comma") << "10，000" << "10000" << true;
    QTest::newRow("neighbour: thousands with a point") << "10.000" << "10,000" << false;
    // A final full stop, whether Chinese, Latin or full-width, is dropped on either side. One
    // inside the answer stays, so "呼气吸气" fails against "呼气。吸气". A full stop alone does not match a
    // word.
    QTest::newRow("final full stop left out") << "呼气" << "呼气。" << true;
    QTest::newRow("final full stop typed") << "呼气。" << "呼气" << true;
    QTest::newRow("final Latin full stop typed") << "呼气." << "呼气" << true;
    QTest::newRow("final full-width full stop typed") << "0.70．" << "0.70" << true;
    QTest::newRow("neighbour: full stop inside the answer") << "呼气吸气" << "呼气。吸气" << false;
    QTest::newRow("neighbour: a full stop alone") << "。" << "呼气" << false;
    // A blank after the comma in the pump name may be left out, but swapping Na+ and K+ changes
    // the answer and is expected false.
    QTest::newRow("neighbour: pump typed without blanks") << "Na+,K+-ATP酶" << "Na+, K+-ATP酶" << true;
    QTest::newRow("neighbour: pump, ions swapped") << "K+,Na+-ATP酶" << "Na+, K+-ATP酶" << false;
    // A decimal comma is not taken for a point. Moving the digits of a decimal ("0.07" against
    // "0.70") or leaving the point out ("070") is expected false.
    QTest::newRow("neighbour: decimal comma for a point") << "0,70" << "0.70" << false;
    QTest::newRow("neighbour: digits of a decimal moved") << "0.07" << "0.70" << false;
    QTest::newRow("neighbour: point left out") << "070" << "0.70" << false;
    // Final full stops and inner blanks are handled per part. "呼气。||吸气。" meets "呼气，吸气", and the
    // thousands comma inside each part of "10,000||20,000" survives the ";" typed between them.
    QTest::newRow("two blanks with final full stops") << "呼气，吸气" << "呼气。||吸气。" << true;
    QTest::newRow("two blanks, one holding a blank") << "维生素B12，叶酸" << "维生素 B12||叶酸" << true;
    QTest::newRow("two blanks, one holding a comma") << "10000;20000" << "10,000||20,000" << true;
    // With two parts, swapping them or moving the split point ("维生素" then "B12叶酸") is expected
    // false, even though the characters are the same.
    QTest::newRow("neighbour: two blanks of real answers swapped") << "叶酸,维生素B12" << "维生素 B12||叶酸" << false;
    QTest::newRow("neighbour: two blanks split elsewhere") << "维生素,B12叶酸" << "维生素 B12||叶酸" << false;
    // Numbers: a decimal by its value, two numbers kept apart by a separator.
    QTest::newRow("neighbour: decimal inside a term") << "pH7.4" << "pH7.40" << true;
    // "pH7.4" meets "pH7.40" by value, so a decimal inside a term is compared as a number. A point
    // right after a letter starts no decimal: "B.12" is not read as 0.12, so "B0.12" is expected
    // false.
    QTest::newRow("neighbour: a point after a letter is no decimal point") << "B0.12" << "B.12" << false;
    // A run of points is no single decimal. "2.3.10" and "2.3.1" are not compared by value, so the
    // trailing zero counts and the row is false.
    QTest::newRow("neighbour: a run of points is no decimal") << "2.3.10" << "2.3.1" << false;
    // A blank between digits keeps two numbers apart: "1 5" is not 15. Commas grouping millions
    // may all be left out: "1500000" meets "1,500,000".
    QTest::newRow("neighbour: a number parted by a blank") << "1 5" << "15" << false;
    QTest::newRow("neighbour: millions without their commas") << "1500000" << "1,500,000" << true;
    QTest::newRow("neighbour: two blanks with thousands each") << "10,000;20,000" << "10,000||20,000" << true;
    // The input method's double dash, the Japanese wave dash, the ASCII tilde and the full-width
    // tilde all meet as one range sign.
    QTest::newRow("range with the input method's double dash") << "60——100" << "60~100" << true;
    QTest::newRow("range with a Japanese wave dash") << "60~100" << "60〜100" << true;
    // The minus sign and the hyphen are one sign before a number. The sign itself may not be
    // dropped: "0.5" against "−0.5" is false, and so is "-3~3" against "-3~-3", where the second
    // end is negative.
    QTest::newRow("minus sign typed as a hyphen") << "-0.5" << "−0.5" << true;
    QTest::newRow("neighbour: a sign left out") << "0.5" << "−0.5" << false;
    QTest::newRow("neighbour: a range to a negative number") << "-3~3" << "-3~-3" << false;
    // A caret exponent meets raised digits: "10^12/L" meets "10¹²/L". Written straight after the
    // base, "1012" reads as another number and is expected false.
    QTest::newRow("exponent of two digits with a caret") << "10^12/L" << "10¹²/L" << true;
    QTest::newRow("exponent of two digits run into the number") << "1012/L" << "10¹²/L" << false;
    // After a letter, "L-1" on the line meets the raised "L⁻¹". The caret is still accepted, as in
    // "m^2" and "Ca^2+".
    QTest::newRow("negative exponent") << "mmol·L-1" << "mmol·L⁻¹" << true;
    QTest::newRow("square metres with a caret") << "1.73m^2" << "1.73m²" << true;
    QTest::newRow("an ion's charge with a caret") << "Ca^2+" << "Ca²⁺" << true;
    // "<=" typed in two signs and the Japanese "≦" both meet "≤". A bare "<" does not, since "at
    // most" and "less than" differ. Subscript digits in the key meet plain ones: "PaO2" meets
    // "PaO₂".
    QTest::newRow("at most typed in two signs") << "PaO2<=60mmHg" << "PaO₂≤60mmHg" << true;
    QTest::newRow("at most in the Japanese input's sign") << "PaO2≦60mmHg" << "PaO₂≤60mmHg" << true;
    QTest::newRow("neighbour: at most for less than") << "PaO2<60mmHg" << "PaO₂≤60mmHg" << false;
    // The zero-width space and the soft hyphen are invisible and ignored on either side.
    QTest::newRow("stored with a zero-width space") << "肺泡" << "肺泡\u200b" << true;
    QTest::newRow("typed with a soft hyphen") << "肺\u00ad泡" << "肺泡" << true;
    // An ion's charge reads on the line, an exponent keeps its caret.
    QTest::newRow("charge of bicarbonate on the line") << "HCO3-" << "HCO3⁻" << true;
    // Subscript and on-the-line digits meet even when both sides hold a raised charge, so "HCO3⁻"
    // meets "HCO₃⁻".
    QTest::newRow("charge of bicarbonate, subscript stored") << "HCO3⁻" << "HCO₃⁻" << true;
    QTest::newRow("charge of ammonium on the line") << "NH4+" << "NH4⁺" << true;
    // "SO42-" meets "SO4²⁻": the last digit before the sign is read as the charge number. Dropping
    // that number ("SO4-") or flipping the sign ("NH4-" against "NH4⁺") is expected false.
    QTest::newRow("charge of two on the line") << "SO42-" << "SO4²⁻" << true;
    QTest::newRow("neighbour: charge of two with a caret") << "SO4^2-" << "SO4²⁻" << true;
    // A charge still reads as one when a word follows it ("CD4+T细胞"), and a raised plus typed
    // against a plain stored one passes in the other direction too.
    QTest::newRow("charge of a cell marker before a word") << "CD4+T细胞" << "CD4⁺T细胞" << true;
    QTest::newRow("charge of a cell marker typed raised") << "CD4⁺" << "CD4+" << true;
    QTest::newRow("neighbour: charge of the other sign") << "NH4-" << "NH4⁺" << false;
    QTest::newRow("neighbour: charge without its number") << "SO4-" << "SO4²⁻" << false;
    QTest::newRow("neighbour: charge after a letter") << "Ca2+" << "Ca²⁺" << true;
    // After digits, a dash or a digit on the line is not an exponent: "10-3", "109/L" and "23" are
    // false against raised exponents, while the caret forms pass. After a letter, "m2" meets "m²",
    // as the next rows show.
    QTest::newRow("neighbour: negative exponent on the line") << "10-3" << "10⁻³" << false;
    QTest::newRow("neighbour: negative exponent with a caret") << "10^-3" << "10⁻³" << true;
    QTest::newRow("neighbour: exponent run into the number") << "109/L" << "10⁹/L" << false;
    QTest::newRow("neighbour: cube on the line") << "23" << "2³" << false;
    QTest::newRow("neighbour: cube with a caret") << "2^3" << "2³" << true;
    QTest::newRow("neighbour: square metres on the line") << "m2" << "m²" << true;
    // Blanks around a caret are allowed. A blank in place of the caret is expected false ("10
    // 9/L"), so the caret is what makes the exponent.
    QTest::newRow("exponent with blanks around the caret") << "10 ^ 9/L" << "10⁹/L" << true;
    QTest::newRow("cube with blanks around the caret") << "2 ^ 3" << "2³" << true;
    QTest::newRow("neighbour: exponent with a blank for the caret") << "10 9/L" << "10⁹/L" << false;
    // A fraction's slash is a slash.
    QTest::newRow("half for a slash") << "½" << "1/2" << true;
    // Vulgar fractions and slash forms meet both ways, and the order of the numbers matters. A
    // whole part needs a blank before its slash form: "1 1/2" meets "1½", while "1½" is not
    // "11/2".
    QTest::newRow("slash for a half") << "1/2" << "½" << true;
    QTest::newRow("slash for two thirds") << "2/3" << "⅔" << true;
    QTest::newRow("neighbour: fraction upside down") << "2/1" << "½" << false;
    QTest::newRow("neighbour: fraction upside down, slashes") << "2/1" << "1/2" << false;
    QTest::newRow("neighbour: one and a half is not eleven halves") << "1½" << "11/2" << false;
    QTest::newRow("one and a half") << "1 1/2" << "1½" << true;
    // A Roman numeral standing alone is its number.
    QTest::newRow("type number in Arabic") << "2型糖尿病" << "Ⅱ型糖尿病" << true;
    // A Roman numeral sign standing alone before a Chinese word meets its Arabic digit and its
    // Latin-letter spelling: Ⅱ, 2 and II are one value. "11" and "3" are other values and fail,
    // and a small l is not read as one.
    QTest::newRow("type number in a Roman numeral") << "Ⅱ型糖尿病" << "2型糖尿病" << true;
    QTest::newRow("type number in letters for Arabic") << "II型" << "2型" << true;
    QTest::newRow("grade number in Arabic") << "4级" << "Ⅳ级" << true;
    QTest::newRow("neighbour: grade number in letters") << "IV级" << "Ⅳ级" << true;
    QTest::newRow("neighbour: eleven for two") << "11型" << "Ⅱ型" << false;
    QTest::newRow("neighbour: three for two") << "3型" << "Ⅱ型" << false;
    QTest::newRow("neighbour: small L for one") << "l型" << "Ⅰ型" << false;
    QTest::newRow("one in Arabic") << "1型" << "Ⅰ型" << true;
    // A numeral sign after a Chinese word still converts: "因子9" meets "因子Ⅸ". After Latin letters
    // and a blank it converts too ("CIN2级" meets "CIN Ⅱ级"), and the blank may be left out on the
    // typed side.
    QTest::newRow("factor nine") << "因子9" << "因子Ⅸ" << true;
    QTest::newRow("numeral after a word and a blank") << "CIN2级" << "CIN Ⅱ级" << true;
    QTest::newRow("neighbour: numeral sign run into a word") << "CINⅡ级" << "CIN Ⅱ级" << true;
    // Letters that form a word are never read as a numeral. "HIV" keeps its letters and is
    // case-free, so "H4" fails. A lead name "V1" and a unit "5V" do not turn into numbers either.
    QTest::newRow("neighbour: letters of a word keep them") << "HIV" << "hiv" << true;
    QTest::newRow("neighbour: letters of a word are no numeral") << "H4" << "HIV" << false;
    QTest::newRow("neighbour: a lead is no numeral") << "51导联" << "V1导联" << false;
    QTest::newRow("neighbour: a unit is no numeral") << "55" << "5V" << false;
    // The key's "||" parts "3" from "Ⅳ级", so the typed blank acts as the separator, and "IV" then
    // stands alone and reads as four.
    QTest::newRow("neighbour: numeral after a number and a blank") << "3 IV级" << "3||Ⅳ级" << true;
    // So is one with the letter of a subtype or a stage after it.
    QTest::newRow("stage in letters") << "IIA期" << "ⅡA期" << true;
    // A numeral followed by one stage or subtype letter still converts, in signs, letters or
    // Arabic: "IIA期", "ⅡA期" and "2A期" meet. The letter itself and any trailing digit must match
    // exactly: "IIB" against "ⅡA", "IB1" against "ⅠB2", and "Ib" against "Ⅰa" are expected false.
    QTest::newRow("stage in letters, small stage letter") << "IVa期" << "Ⅳa期" << true;
    QTest::newRow("stage of three in letters") << "IIIB期" << "ⅢB期" << true;
    QTest::newRow("stage with its number in letters") << "IB2期" << "ⅠB2期" << true;
    // A blank before the letter-form numerals in "GP IIb/IIIa" is dropped, and each numeral with
    // its subtype letter converts on its own.
    QTest::newRow("stage with a blank in letters") << "GP IIb/IIIa" << "GPⅡb/Ⅲa" << true;
    QTest::newRow("drug class in letters") << "Ia类" << "Ⅰa类" << true;
    QTest::newRow("activated factor in letters") << "因子IXa" << "因子Ⅸa" << true;
    QTest::newRow("activated factor twelve in letters") << "因子XIIa" << "因子Ⅻa" << true;
    QTest::newRow("neighbour: stage in Arabic") << "2A期" << "ⅡA期" << true;
    QTest::newRow("neighbour: another stage letter") << "IIB期" << "ⅡA期" << false;
    QTest::newRow("neighbour: another stage number") << "IB1期" << "ⅠB2期" << false;
    QTest::newRow("neighbour: another drug class") << "Ib类" << "Ⅰa类" << false;
    QTest::newRow("neighbour: letters of a word with a numeral's letter keep them") << "1gA" << "IgA" << false;
    QTest::newRow("neighbour: activated factor ten in letters is no number") << "因子10a" << "因子Xa" << false;
    // A lower-case x between blanks reads as the times sign and meets "×". A number in that place
    // ("10") is expected false.
    QTest::newRow("neighbour: x typed for times between blanks") << "4 x 10^9/L" << "4×10⁹/L" << true;
    QTest::newRow("neighbour: ten for times") << "4 10 10^9/L" << "4×10⁹/L" << false;
    // Signs and ranges.
    QTest::newRow("plus of a number left out") << "-3~3mmol/L" << "-3～+3mmol/L" << true;
    // The plus of a positive number may be typed or left out. A plus that is a charge ("Na+") or a
    // marker ("CD4+") is required, and dropping it is expected false.
    QTest::newRow("plus of a number typed") << "+3" << "3" << true;
    QTest::newRow("neighbour: charge left out") << "Na" << "Na+" << false;
    QTest::newRow("neighbour: charge of a marker left out") << "CD4" << "CD4+" << false;
    // A range's unit may stand once after the range or at both ends, on either side: "50~70%"
    // meets "50%～70%". Leaving the unit off entirely, or typing ends with different units
    // ("5m~10mm"), is expected false.
    QTest::newRow("unit once after a range") << "50~70%" << "50%～70%" << true;
    QTest::newRow("unit at both ends of a range") << "50%~70%" << "50~70%" << true;
    QTest::newRow("neighbour: unit of a range left out") << "50~70" << "50%～70%" << false;
    QTest::newRow("unit of letters once after a range") << "5~10mg/kg" << "5mg/kg~10mg/kg" << true;
    QTest::newRow("neighbour: units of a range that differ") << "5~10mm" << "5m~10mm" << false;
    // The brackets around a range may be left out only when a factor follows it. The bracketed
    // range alone against a bare "4~10" is expected false.
    QTest::newRow("range before a factor without brackets") << "4~10×10^9/L" << "(4～10)×10⁹/L" << true;
    QTest::newRow("neighbour: range in brackets alone") << "4~10" << "(4～10)" << false;
    // A leading tilde ("about") is not a minus: "~2.5" against "-2.5" is false, while ASCII and
    // full-width tildes meet each other.
    QTest::newRow("tilde for about is no minus") << "~2.5" << "-2.5" << false;
    QTest::newRow("neighbour: tilde for about") << "～2.5" << "~2.5" << true;
    // A hyphen between numbers with blanks around it counts as the range sign, the same as a
    // tilde.
    QTest::newRow("neighbour: range with blanks around the tilde") << "60 ~ 100" << "60-100" << true;
    // A comma between two numbers meets a key that separates them with "、" or "||", and running
    // them together fails. Where the key has no separator, the same "180,110" meets "180110" as a
    // thousands comma, so the key decides which of the two readings a typed comma gets.
    QTest::newRow("comma as the key parts two numbers") << "180,110" << "180、110" << true;
    QTest::newRow("neighbour: comma as the key's two blanks") << "180,110" << "180||110" << true;
    QTest::newRow("neighbour: two numbers run together") << "180110" << "180、110" << false;
    QTest::newRow("neighbour: thousands comma as the key has none") << "1,500" << "1500" << true;
    QTest::newRow("neighbour: thousands comma as the key has one") << "180,110" << "180110" << true;
    // The input method's full stop between two digits is a decimal point.
    QTest::newRow("full stop of the input method in a decimal") << "0。70" << "0.70" << true;
    // The input method's full stop between digits is a decimal point compared by value: "0。7"
    // meets "0.70". "7。0" is the value 7, not 70, so it fails.
    QTest::newRow("full stop of the input method, by value") << "0。7" << "0.70" << true;
    QTest::newRow("neighbour: full stop of the input method in a whole number") << "7。0" << "70" << false;
    // The letter X is a letter: of X-rays, the X chromosome and a karyotype.
    QTest::newRow("ten for the X of X-rays") << "10线" << "X线" << false;
    // The letter X before a Chinese word or after a karyotype comma stays a letter, never ten, so
    // "10染色体", "45,10" and "46,20" are expected false. The karyotype's comma itself may be left
    // out: "46XX" and "45X" pass.
    QTest::newRow("ten for the X chromosome") << "10染色体" << "X染色体" << false;
    QTest::newRow("ten for the X of a shape") << "10型腿" << "X型腿" << false;
    QTest::newRow("ten for the X of a karyotype") << "45,10" << "45,X" << false;
    QTest::newRow("twenty for the sex chromosomes") << "46,20" << "46,XX" << false;
    QTest::newRow("karyotype without its comma") << "46XX" << "46,XX" << true;
    QTest::newRow("karyotype of one X without its comma") << "45X" << "45,X" << true;
    // The numeral sign ten reads as the letter typed for it and as its number.
    QTest::newRow("neighbour: letter X for the numeral sign ten") << "因子X" << "因子Ⅹ" << true;
    // The numeral sign Ⅹ meets both the letter X and the digits 10, and a small x in the key meets
    // Ⅹ typed. Nine is expected false against it.
    QTest::newRow("neighbour: ten for the numeral sign ten") << "因子10" << "因子Ⅹ" << true;
    QTest::newRow("neighbour: numeral sign ten for the letter X") << "第Ⅹ对脑神经" << "第x对脑神经" << true;
    QTest::newRow("neighbour: nine for the numeral sign ten") << "因子9" << "因子Ⅹ" << false;
    // Letter numerals of several letters convert as a whole: "XII" meets "Ⅻ" and "IX" meets "9".
    QTest::newRow("neighbour: numeral of X and I in letters") << "因子XII" << "因子Ⅻ" << true;
    QTest::newRow("neighbour: numeral of I and X in letters") << "因子IX" << "因子9" << true;
    // A karyotype's gain keeps its plus; so does a sum.
    QTest::newRow("plus of a trisomy left out") << "47,XX,21" << "47,XX,+21" << false;
    // The plus before a trisomy's chromosome number is content, while the comma before that plus
    // may be left out. Dropping the plus ("47,XX,21") is expected false.
    QTest::newRow("trisomy without the comma before its plus") << "47,XX+21" << "47,XX,+21" << true;
    // A blank before the plus of a sum is dropped, but the plus itself is required: "3 4" against
    // "3+4" is false.
    QTest::newRow("sum with a blank before the plus") << "3 +4" << "3+4" << true;
    QTest::newRow("neighbour: sum without its plus") << "3 4" << "3+4" << false;
    // When the key parts "-3" and "+3" with "||", the second part's plus may be left out and a
    // comma separates the parts.
    QTest::newRow("neighbour: plus of the second blank left out") << "-3,3" << "-3||+3" << true;
    // Times, exponents and arrows as a keyboard gives them.
    QTest::newRow("asterisk for times") << "4*10^9/L" << "4×10⁹/L" << true;
    // An asterisk reads as times, with blanks around it and after a bracketed range. An asterisk
    // is never the letter X, so "*线" is expected false.
    QTest::newRow("asterisk for times after a range in brackets") << "(4~10) * 10^9/L" << "(4～10)×10⁹/L" << true;
    QTest::newRow("neighbour: an asterisk is no letter X") << "*线" << "X线" << false;
    // The factor may be written at both ends of a range in place of the key's brackets, with or
    // without the unit at each end. Ends carrying different factors ("10^9" and "10^12") are
    // expected false.
    QTest::newRow("factor at both ends of a range") << "4×10^9~10×10^9/L" << "(4～10)×10⁹/L" << true;
    QTest::newRow("factor and unit at both ends of a range") << "4×10^9/L~10×10^9/L" << "(4～10)×10⁹/L" << true;
    QTest::newRow("neighbour: factors of a range that differ") << "4×10^9~10×10^12/L" << "(4～10)×10⁹/L" << false;
    // A bracketed exponent after a caret, with ASCII or full-width brackets, meets the raised
    // exponent. Without the caret, "10(-3)" is expected false.
    QTest::newRow("exponent in brackets after a caret") << "10^(-3)" << "10⁻³" << true;
    QTest::newRow("exponent in full-width brackets after a caret") << "10^（-3）" << "10⁻³" << true;
    QTest::newRow("neighbour: exponent in brackets without a caret") << "10(-3)" << "10⁻³" << false;
    // "->" and "-->" meet "→", and the apostrophe meets the prime. A single hyphen is not an
    // arrow, and the direction 3′ to 5′ against 5′ to 3′ is expected false.
    QTest::newRow("arrow typed in two signs") << "5'->3'" << "5′→3′" << true;
    QTest::newRow("arrow typed with a long shaft") << "5'-->3'" << "5′→3′" << true;
    QTest::newRow("neighbour: arrow typed as a range") << "5'-3'" << "5′→3′" << false;
    QTest::newRow("neighbour: arrow the other way") << "3'->5'" << "5′→3′" << false;
    // Title marks and quotes around a name or a term are how it is written.
    QTest::newRow("law without its title marks") << "执业医师法" << "《执业医师法》" << true;
    // Title marks and quotes around the whole answer are dropped on either side. The name inside
    // must still match, so another law's name is false.
    QTest::newRow("title marks typed") << "《传染病防治法》" << "传染病防治法" << true;
    QTest::newRow("term without its quotes") << "三早" << "“三早”" << true;
    QTest::newRow("term in straight quotes") << "\"三早\"" << "“三早”" << true;
    QTest::newRow("neighbour: another law in title marks") << "《执业医师法》" << "《药品管理法》" << false;
    // Roman numerals read as their letters too: typed in letters where they
    // touch a word, and printed in two signs past Ⅻ.
    QTest::newRow("numeral in letters after a word") << "MHCII类分子" << "MHCⅡ类分子" << true;
    // Letter numerals joined straight to a preceding Latin word convert ("MHCII", "FVIII",
    // "GPIIb"). A different numeral ("MHCI" against "MHCⅡ") is expected false.
    QTest::newRow("factor eight in letters after its letter") << "FVIII" << "FⅧ" << true;
    QTest::newRow("receptor numerals in letters without a blank") << "GPIIb/IIIa" << "GPⅡb/Ⅲa" << true;
    QTest::newRow("neighbour: another numeral in letters after a word") << "MHCI类分子" << "MHCⅡ类分子" << false;
    // Two-sign forms such as ⅩⅢ meet XIII and 13, and ⅩⅡ meets Ⅻ and 12. The signs are not
    // converted one by one: "因子103" is false, and so is twelve against thirteen.
    QTest::newRow("factor thirteen in letters") << "因子XIII" << "因子ⅩⅢ" << true;
    QTest::newRow("factor thirteen in Arabic") << "因子13" << "因子ⅩⅢ" << true;
    QTest::newRow("factor thirteen in two signs for letters") << "因子ⅩⅢ" << "因子XIII" << true;
    QTest::newRow("twelve in Arabic for two signs") << "第12对脑神经" << "第ⅩⅡ对脑神经" << true;
    QTest::newRow("twelve in one sign for two") << "第Ⅻ对脑神经" << "第ⅩⅡ对脑神经" << true;
    QTest::newRow("two signs are not each their number") << "因子103" << "因子ⅩⅢ" << false;
    QTest::newRow("neighbour: twelve for thirteen") << "因子12" << "因子ⅩⅢ" << false;
    // A letter after a number is its unit, and letters of a word are no numeral.
    QTest::newRow("unit after a blank, typed without it") << "220V" << "220 V" << true;
    // A blank between a number and its letter unit is optional either way. "220,5" against "220 V"
    // is false, since the V is a unit, not five.
    QTest::newRow("unit typed after a blank") << "220 V" << "220V" << true;
    QTest::newRow("a number for a unit after a blank") << "220,5" << "220 V" << false;
    // IV inside the word "IVC" is letters, not four, so "4C" fails, while "ivc" meets "IVC"
    // without case.
    QTest::newRow("a number for the letters of a word") << "4C" << "IVC" << false;
    QTest::newRow("neighbour: letters of a word as written") << "ivc" << "IVC" << true;
    // Caret exponents at both ends of a range, with a blank or a tilde, meet the raised forms.
    // Leaving out the first end's exponent ("10-10^10") is expected false.
    QTest::newRow("exponents of a range with a blank") << "10^9- 10^10" << "10⁹-10¹⁰" << true;
    QTest::newRow("neighbour: exponents of a range with a tilde") << "10^9~10^10" << "10⁹-10¹⁰" << true;
    QTest::newRow("neighbour: exponent of a range's start left out") << "10-10^10" << "10⁹-10¹⁰" << false;
    // Where a word of the key writes one letter in both cases, that
    // letter's case is the answer; elsewhere case stays free.
    QTest::newRow("allele pair in capitals") << "AA" << "Aa" << false;
    QTest::newRow("allele pair in small letters") << "aa" << "Aa" << false;
    QTest::newRow("neighbour: allele pair as stored") << "Aa" << "Aa" << true;
    QTest::newRow("X-linked alleles, dominant left out") << "XaXa" << "XAXa" << false;
    QTest::newRow("neighbour: X-linked alleles as stored") << "XAXa" << "XAXa" << true;
    QTest::newRow("neighbour: X-linked alleles, the chromosome's letter small") << "xAxa" << "XAXa" << true;
    // Raised small letters and small capitals read as the allele letter with its case: "Xᴬ" as XA
    // and "Xᵃ" as Xa. So "XAXa" passes, while "XAXA" against "XᴬXᵃ" fails.
    QTest::newRow("raised alleles, both dominant") << "XAXA" << "XᴬXᵃ" << false;
    QTest::newRow("neighbour: raised alleles on the line") << "XAXa" << "XᴬXᵃ" << true;
    QTest::newRow("neighbour: glycated haemoglobin in capitals") << "HBA1C" << "HbA1c" << true;
    QTest::newRow("neighbour: pH in capitals") << "PH值" << "pH值" << true;
    QTest::newRow("neighbour: kilopascal with a capital") << "KPa" << "kPa" << true;
    QTest::newRow("neighbour: raised blood-group alleles on the line") << "IAIB" << "IᴬIᴮ" << true;
    // The key's "a" of Na and "A" of ATP sit in different words, so the typed "atp" stays
    // case-free and passes.
    QTest::newRow("neighbour: one letter in both cases in two words") << "Na+,K+-atp酶" << "Na+, K+-ATP酶" << true;
    // Marks around a term, a hyphen inside a name, points of an abbreviation.
    QTest::newRow("term in corner brackets") << "「三早」" << "三早" << true;
    QTest::newRow("term without its corner brackets") << "三早" << "「三早」" << true;
    QTest::newRow("term in single quotes") << "‘三早’" << "三早" << true;
    QTest::newRow("law in doubled angle signs") << "<<执业医师法>>" << "《执业医师法》" << true;
    QTest::newRow("neighbour: less than twice is no title mark") << "a<<b" << "a《b" << false;
    // A hyphen after a Greek letter or a number, before a Chinese name, may be dropped or added.
    // The number must still match ("18" against "21"). A hyphen between two numbers is a range, so
    // "35天" fails and "3~5天" passes.
    QTest::newRow("name without the hyphen after a Greek letter") << "β内酰胺酶" << "β-内酰胺酶" << true;
    QTest::newRow("name without the hyphen after a number") << "21三体综合征" << "21-三体综合征" << true;
    QTest::newRow("name with a hyphen the key has not") << "β2-受体激动剂" << "β₂受体激动剂" << true;
    QTest::newRow("neighbour: name with another number") << "18三体综合征" << "21-三体综合征" << false;
    QTest::newRow("neighbour: a hyphen between numbers stays a range") << "35天" << "3-5天" << false;
    QTest::newRow("neighbour: range with a tilde for a hyphen") << "3~5天" << "3-5天" << true;
    // Points inside Latin abbreviations are dropped on either side. "i.v." with points is not the
    // numeral four, and a different abbreviation fails.
    QTest::newRow("abbreviation with points") << "q.d." << "qd" << true;
    QTest::newRow("abbreviation of three letters with points") << "b.i.d." << "bid" << true;
    QTest::newRow("abbreviation with points is no numeral") << "i.v." << "iv" << true;
    QTest::newRow("neighbour: a number for an abbreviation") << "4" << "i.v." << false;
    QTest::newRow("abbreviation without its points") << "tid" << "t.i.d." << true;
    QTest::newRow("neighbour: another abbreviation") << "q.d." << "bid" << false;
    // A blank of the key read where it stands: after the ideographic space
    // that parts it from the one before, a tilde says "about".
    QTest::newRow("about a number in the second blank, typed as stored") << "5\u3000~2.5" << "5\u3000~2.5" << true;
    // After the full-width blank that parts the key, the second part opens with a tilde meaning
    // "about". A comma typed as the separator still meets it.
    QTest::newRow("neighbour: about a number in the second blank, after a comma") << "5,~2.5" << "5\u3000~2.5" << true;
    // Numerals in a list: X beside other numerals is ten, and a separator
    // between two numerals meets any separator typed there.
    QTest::newRow("vitamin K factors in letters") << "II、VII、IX、X" << "Ⅱ、Ⅶ、Ⅸ、Ⅹ" << true;
    QTest::newRow("factors in letters from three") << "III、VII、IX、X" << "Ⅲ、Ⅶ、Ⅸ、Ⅹ" << true;
    QTest::newRow("contact factors in letters") << "IX、X、XI、XII" << "Ⅸ、Ⅹ、Ⅺ、Ⅻ" << true;
    QTest::newRow("nine and ten in letters with a comma") << "IX,X" << "Ⅸ、Ⅹ" << true;
    QTest::newRow("nine in Arabic, ten in a letter") << "9、X" << "Ⅸ、Ⅹ" << true;
    QTest::newRow("ten and eleven in letters") << "X、XI" << "Ⅹ、Ⅺ" << true;
    QTest::newRow("numeral signs for a key in letters") << "Ⅱ、Ⅶ、Ⅸ、Ⅹ" << "II、VII、IX、X" << true;
    QTest::newRow("neighbour: a factor of the list changed") << "II、VII、IX、XI" << "Ⅱ、Ⅶ、Ⅸ、Ⅹ" << false;
    QTest::newRow("neighbour: a factor of the list left out") << "II、VII、IX" << "Ⅱ、Ⅶ、Ⅸ、Ⅹ" << false;
    // An X right after a number and a comma stays the letter of a karyotype, even though a list of
    // numerals would read it as ten.
    QTest::newRow("ten for an X beside a number") << "45,10" << "45,X" << false;
    // A key in letters with a stage or subtype letter, typed as a number.
    QTest::newRow("stage of three in Arabic for letters") << "3B期" << "IIIB期" << true;
    QTest::newRow("subtype in Arabic for letters") << "2a型" << "IIa型" << true;
    QTest::newRow("activated factor seven in Arabic for letters") << "因子7a" << "因子VIIa" << true;
    QTest::newRow("stage of one with its number in Arabic for letters") << "1B2期" << "IB2期" << true;
    QTest::newRow("neighbour: stage in small letters") << "iiib期" << "ⅢB期" << true;
    QTest::newRow("neighbour: another stage number for letters") << "3C期" << "IIIB期" << false;
    QTest::newRow("neighbour: another subtype for letters") << "2b型" << "IIa型" << false;
    QTest::newRow("a numeral with a stage letter across allele notation, typed as stored")
        << "xIxA甲" << "xIxA甲" << true;
    // Blanks beside a hyphen that does not count.
    QTest::newRow("blank after a hyphen after a Greek letter") << "β- 内酰胺酶" << "β-内酰胺酶" << true;
    QTest::newRow("blank before a hyphen after a Greek letter") << "β -内酰胺酶" << "β-内酰胺酶" << true;
    QTest::newRow("blanks around a hyphen after a letter") << "D - 二聚体" << "D-二聚体" << true;
    QTest::newRow("blank after a hyphen after a number") << "21- 三体综合征" << "21-三体综合征" << true;
    // Case means nothing in an eponym or the name of a test.
    QTest::newRow("eponym in small letters") << "apgar评分" << "Apgar评分" << true;
    QTest::newRow("eponym in capitals") << "APGAR评分" << "Apgar评分" << true;
    QTest::newRow("eponym of two Bs in small letters") << "babinski征" << "Babinski征" << true;
    QTest::newRow("eponym of two Rs in small letters") << "romberg征" << "Romberg征" << true;
    QTest::newRow("two eponyms in small letters") << "cheyne-stokes呼吸" << "Cheyne-Stokes呼吸" << true;
    QTest::newRow("immunoglobulin in small letters") << "igg" << "IgG" << true;
    QTest::newRow("immunoglobulin in capitals") << "IGG" << "IgG" << true;
    QTest::newRow("gene of a germ in capitals") << "CAGA" << "CagA" << true;
    QTest::newRow("peptide in capitals") << "NT-PROBNP" << "NT-proBNP" << true;
    QTest::newRow("neighbour: another immunoglobulin") << "igm" << "IgG" << false;
    // A raised minus is a sign: a charge, or the Gram stain's.
    QTest::newRow("Gram stain's raised minus left out") << "G杆菌" << "G⁻杆菌" << false;
    QTest::newRow("Gram stain's minus left out") << "G杆菌" << "G-杆菌" << false;
    QTest::newRow("Gram stain's raised minus left out before one character") << "G菌" << "G⁻菌" << false;
    QTest::newRow("neighbour: Gram stain's minus on the line") << "G-杆菌" << "G⁻杆菌" << true;
    QTest::newRow("Gram stain's minus with blanks") << "G - 杆菌" << "G⁻杆菌" << true;
    QTest::newRow("neighbour: Gram stain's other sign") << "G+杆菌" << "G⁻杆菌" << false;
    QTest::newRow("charge of chloride left out") << "Cl通道" << "Cl⁻通道" << false;
    QTest::newRow("neighbour: charge of chloride on the line") << "Cl-通道" << "Cl⁻通道" << true;
    QTest::newRow("charge of bicarbonate left out before a name") << "HCO3浓度" << "HCO₃⁻浓度" << false;
    QTest::newRow("neighbour: charge of bicarbonate on the line before a name") << "HCO3-浓度" << "HCO₃⁻浓度" << true;
    // Allele notation keeps its case, and is no numeral.
    QTest::newRow("homozygote in small letters") << "aa" << "AA" << false;
    QTest::newRow("heterozygote for a homozygote") << "Aa" << "AA" << false;
    QTest::newRow("neighbour: homozygote as stored") << "AA" << "AA" << true;
    QTest::newRow("second gene's case changed") << "AaBb" << "AaBB" << false;
    QTest::newRow("first gene's case changed") << "aaBb" << "AABb" << false;
    QTest::newRow("neighbour: two genes as stored") << "AaBB" << "AaBB" << true;
    QTest::newRow("raised allele of a male in a capital") << "XBY" << "XᵇY" << false;
    QTest::newRow("neighbour: raised allele of a male on the line") << "XbY" << "XᵇY" << true;
    QTest::newRow("neighbour: raised allele of a male, small chromosome letters") << "xby" << "XᵇY" << true;
    QTest::newRow("blood-group genotype for two") << "2" << "ii" << false;
    QTest::newRow("blood-group genotype for the numeral sign two") << "Ⅱ" << "ii" << false;
    QTest::newRow("blood-group genotype in capitals") << "II" << "ii" << false;
    QTest::newRow("neighbour: blood-group genotype as stored") << "ii" << "ii" << true;
    QTest::newRow("neighbour: blood-group alleles with one recessive") << "IAi" << "IᴬIᴬ" << false;
    QTest::newRow("blood-group alleles in small letters") << "iaib" << "IᴬIᴮ" << false;
    // The route "iv" is not four, but it is case-free and meets "IV" and the numeral sign Ⅳ.
    QTest::newRow("route for four") << "4" << "iv" << false;
    QTest::newRow("neighbour: route in capitals") << "IV" << "iv" << true;
    QTest::newRow("neighbour: route as the numeral sign") << "Ⅳ" << "iv" << true;
    // Units and names before a number, a comparison or in a list of names keep no case: "5MM",
    // "PP65", "RR>1", "pt、aptt、tt".
    QTest::newRow("neighbour: a unit in small letters keeps no case") << "5MM" << "5mm" << true;
    QTest::newRow("a name before a number keeps no case") << "PP65" << "pp65" << true;
    QTest::newRow("a name before a comparison keeps no case") << "rr>1" << "RR>1" << true;
    QTest::newRow("a pair of one letter in a list of names keeps no case") << "pt、aptt、tt" << "PT、APTT、TT" << true;
    // A letter x or an asterisk between genotypes reads as the cross sign. The genotypes
    // themselves must match, so "aabb" for "AaBb" fails.
    QTest::newRow("a cross with the letter x") << "AaBb x AaBb" << "AaBb×AaBb" << true;
    QTest::newRow("a cross with an asterisk") << "AaBb*AaBb" << "AaBb×AaBb" << true;
    QTest::newRow("neighbour: a cross of another genotype") << "AaBb x aabb" << "AaBb×AaBb" << false;
    // A unit holding a digit at both ends of a range, or with a blank.
    QTest::newRow("unit with a formula at both ends") << "5cmH2O～12cmH2O" << "5～12cmH₂O" << true;
    QTest::newRow("unit with a square at both ends") << "18.5kg/m2～23.9kg/m2" << "18.5～23.9kg/m²" << true;
    QTest::newRow("unit with a number after a slash at both ends") << "0.15g/24h～3.5g/24h" << "0.15～3.5g/24h" << true;
    QTest::newRow("unit per square metre at both ends with a hyphen") << "2mg/m2-4mg/m2" << "2～4mg/m²" << true;
    QTest::newRow("key's unit at both ends, typed once") << "5～12cmH2O" << "5cmH₂O～12cmH₂O" << true;
    QTest::newRow("unit after a blank, once") << "5~10 mg" << "5 mg~10 mg" << true;
    QTest::newRow("neighbour: unit at both ends, one end's number changed") << "5cmH2O～13cmH2O" << "5～12cmH₂O" << false;
    QTest::newRow("neighbour: unit at both ends, the formula's digit changed")
        << "5cmH2O～12cmH3O" << "5～12cmH₂O" << false;
    // A hyphen inside a term of letters and digits.
    QTest::newRow("interleukin without its hyphen") << "IL6" << "IL-6" << true;
    QTest::newRow("serotonin without its hyphen") << "5HT" << "5-HT" << true;
    QTest::newRow("enzyme without its two hyphens") << "G6PD" << "G-6-PD" << true;
    QTest::newRow("isoenzyme without its hyphen") << "CKMB" << "CK-MB" << true;
    QTest::newRow("antibody without its hyphen") << "抗HBs" << "抗-HBs" << true;
    QTest::newRow("a blank for a hyphen") << "HBV DNA" << "HBV-DNA" << true;
    QTest::newRow("a hyphen the key has not") << "Q-T间期" << "QT间期" << true;
    QTest::newRow("neighbour: another interleukin") << "IL8" << "IL-6" << false;
    QTest::newRow("neighbour: a tilde between numbers is no hyphen") << "3~5" << "35" << false;
    QTest::newRow("a tilde is never a hyphen") << "C3C5" << "C3～C5" << false;
    QTest::newRow("a range of nerve roots as a list") << "C3、C5" << "C3-C5" << false;
    QTest::newRow("neighbour: a range of nerve roots with a tilde") << "C3~C5" << "C3-C5" << true;
    // The hyphen after primes before a Chinese name may go. A chromosome arm's deletion minus is
    // required, though on the line it meets the raised minus.
    QTest::newRow("a name without the hyphen after its primes") << "3′,5′磷酸二酯键" << "3′,5′-磷酸二酯键" << true;
    QTest::newRow("a chromosome arm's deletion left out") << "5p综合征" << "5p-综合征" << false;
    QTest::newRow("neighbour: a chromosome arm's deletion on the line") << "5p-综合征" << "5p⁻综合征" << true;
    // What a Chinese input method types for a sign, and accents.
    QTest::newRow("the input method's square brackets") << "【H+】" << "[H⁺]" << true;
    QTest::newRow("the input method's less than") << "PaO2《60mmHg" << "PaO₂<60mmHg" << true;
    QTest::newRow("the input method's greater than after a blank") << "Hb 》120g/L" << "Hb>120g/L" << true;
    QTest::newRow("neighbour: the input method's less than for greater") << "PaO2《60mmHg" << "PaO₂>60mmHg" << false;
    QTest::newRow("the input method's at most") << "PaO2《=60mmHg" << "PaO₂≤60mmHg" << true;
    QTest::newRow("the input method's greater than after a Chinese name") << "尿蛋白》3.5g/d" << "尿蛋白>3.5g/d" << true;
    QTest::newRow("neighbour: the input method's less than in the second blank") << "PaO2《60mmHg、PaCO2》50mmHg"
                                                                     << "PaO₂<60mmHg||PaCO₂>50mmHg" << true;
    // Title marks around a title opening with a number, or closing just before one, are still
    // dropped.
    QTest::newRow("neighbour: title marks around a name opening with a number") << "2019年版诊疗方案" << "《2019年版诊疗方案》"
                                                                    << true;
    QTest::newRow("neighbour: title marks closing before a number") << "《高血压指南》2018" << "高血压指南2018" << true;
    QTest::newRow("eponym without its accents") << "Meniere病" << "Ménière病" << true;
    QTest::newRow("eponym without its umlaut") << "Sjogren综合征" << "Sjögren综合征" << true;
    QTest::newRow("neighbour: eponym with its accents decomposed") << "Me\u0301nie\u0300re病" << "Ménière病" << true;
    // Points in "q.8h" may be dropped or added, but the number must match. A point after a single
    // letter before a number ("B.12") and a prime after a letter are required.
    QTest::newRow("points of every eight hours") << "q.8h" << "q8h" << true;
    QTest::newRow("every eight hours without its point") << "q8h" << "q.8h" << true;
    QTest::newRow("neighbour: every six for every eight hours") << "q.6h" << "q8h" << false;
    QTest::newRow("a point after a letter before a number alone") << "B.12" << "B12" << false;
    QTest::newRow("a prime after a letter") << "A" << "A′" << false;
    // A dash that can be a minus keeps its meaning: before a number after a
    // blank, a Chinese character or a bracket, before a range's start,
    // between a variable or a number and a number or a lone letter, and
    // the minus sign itself anywhere.
    QTest::newRow("a T score's minus left out") << "T值 2.5" << "T值 -2.5" << false;
    QTest::newRow("a T score's minus left out before its unit") << "T 2.5SD" << "T -2.5SD" << false;
    QTest::newRow("a Z score's minus left out") << "Z值 2" << "Z值 -2" << false;
    QTest::newRow("a minus after a Chinese character left out") << "身高低于2SD" << "身高低于-2SD" << false;
    QTest::newRow("a minus after a blank left out") << "身高 2SD" << "身高 -2SD" << false;
    QTest::newRow("the minus sign of a range's start left out") << "BE 3～+3mmol/L" << "BE −3～+3mmol/L" << false;
    QTest::newRow("a minus of a range's start left out") << "BE 3～+3mmol/L" << "BE -3～+3mmol/L" << false;
    QTest::newRow("a minus of a range's start after a name left out") << "BE3～+3mmol/L" << "BE-3～+3mmol/L" << false;
    QTest::newRow("neighbour: a minus in brackets left out") << "(2)" << "(-2)" << false;
    QTest::newRow("degrees of freedom without the minus") << "n1" << "n-1" << false;
    QTest::newRow("degrees of freedom with a blank for the minus") << "n 1" << "n-1" << false;
    QTest::newRow("degrees of freedom without the minus sign") << "n1" << "n−1" << false;
    QTest::newRow("degrees of freedom with a blank for the minus sign") << "n 1" << "n−1" << false;
    QTest::newRow("an odd number's formula without the minus") << "2n1" << "2n-1" << false;
    QTest::newRow("k less one without the minus") << "k1" << "k-1" << false;
    QTest::newRow("N less one without the minus") << "N1" << "N-1" << false;
    QTest::newRow("R less one without the minus") << "R1" << "R-1" << false;
    QTest::newRow("x less one without the minus") << "x1" << "x-1" << false;
    QTest::newRow("a less one without the minus") << "a1" << "a-1" << false;
    QTest::newRow("degrees of freedom of a table without the minus") << "(R1)(C1)" << "(R-1)(C-1)" << false;
    QTest::newRow("power without the minus") << "1β" << "1-β" << false;
    QTest::newRow("power with a blank for the minus") << "1 β" << "1-β" << false;
    QTest::newRow("confidence without the minus") << "1α" << "1-α" << false;
    QTest::newRow("a probability's complement without the minus") << "1p" << "1-p" << false;
    QTest::newRow("degrees of freedom within groups without the minus") << "Nk" << "N-k" << false;
    QTest::newRow("degrees of freedom within groups with a blank for the minus") << "N k" << "N-k" << false;
    QTest::newRow("a gradient without its minus") << "P(Aa)O2" << "P(A-a)O₂" << false;
    QTest::newRow("neighbour: a range's negative end without its minus") << "-30°～90°" << "-30°～-90°" << false;
    // A minus may be typed as a hyphen, as the minus sign, with a blank or
    // without one.
    QTest::newRow("neighbour: a T score without the blank") << "T值-2.5" << "T值 -2.5" << true;
    QTest::newRow("neighbour: a T score with the minus sign") << "T值 −2.5" << "T值 -2.5" << true;
    QTest::newRow("neighbour: a minus of a range's start typed as a hyphen")
        << "BE -3~+3mmol/L" << "BE −3～+3mmol/L" << true;
    QTest::newRow("neighbour: a minus of a range's start without the blank")
        << "BE-3～+3mmol/L" << "BE −3～+3mmol/L" << true;
    QTest::newRow("neighbour: degrees of freedom with the minus sign") << "n−1" << "n-1" << true;
    QTest::newRow("neighbour: degrees of freedom with blanks around the minus") << "n - 1" << "n−1" << true;
    QTest::newRow("neighbour: degrees of freedom of a table with minus signs") << "(R−1)(C−1)" << "(R-1)(C-1)" << true;
    QTest::newRow("neighbour: power with the minus sign") << "1−β" << "1-β" << true;
    QTest::newRow("neighbour: a range with a blank before its hyphen") << "7.35 -7.45" << "7.35～7.45" << true;
    QTest::newRow("neighbour: a range typed with a hyphen") << "7.35-7.45" << "7.35～7.45" << true;
    QTest::newRow("a range of negative ends with its unit once") << "-30～-90°" << "-30°～-90°" << true;
    QTest::newRow("a range of negative ends with its unit twice") << "-30°~-90°" << "-30～-90°" << true;
    QTest::newRow("neighbour: degrees of freedom within groups, blanks around the minus") << "N - k" << "N-k" << true;
    QTest::newRow("neighbour: two letters of a cell's name without the hyphen") << "RS细胞" << "R-S细胞" << true;
    // A hyphen that can only join the parts of one name may be left out or
    // typed as a blank: after a name of two or more letters, before a name
    // of letters, between names, in a chain of such.
    QTest::newRow("neighbour: interleukin with a blank for its hyphen") << "IL 6" << "IL-6" << true;
    QTest::newRow("neighbour: interleukin with a blank before its hyphen") << "IL -6" << "IL-6" << true;
    QTest::newRow("neighbour: cyclooxygenase without its hyphen") << "COX2" << "COX-2" << true;
    QTest::newRow("neighbour: growth factor receptor without its hyphen") << "HER2" << "HER-2" << true;
    QTest::newRow("neighbour: proliferation index without its hyphen") << "Ki67" << "Ki-67" << true;
    QTest::newRow("neighbour: pneumonia score without its hyphen") << "CURB65" << "CURB-65" << true;
    QTest::newRow("neighbour: apolipoprotein without its hyphen") << "apoB100" << "apoB-100" << true;
    QTest::newRow("neighbour: antigen without its hyphen") << "HLAB27" << "HLA-B27" << true;
    QTest::newRow("neighbour: mercaptopurine without its hyphen") << "6MP" << "6-MP" << true;
    QTest::newRow("neighbour: bisphosphoglycerate without its hyphen") << "2,3BPG" << "2,3-BPG" << true;
    QTest::newRow("neighbour: two eponyms with a blank for the hyphen") << "Frank Starling" << "Frank-Starling" << true;
    QTest::newRow("neighbour: two eponyms without the hyphen") << "FrankStarling" << "Frank-Starling" << true;
    QTest::newRow("neighbour: viral DNA without its hyphen") << "HBVDNA" << "HBV-DNA" << true;
    QTest::newRow("neighbour: a range of two numbers after a name left out") << "CA199" << "CA19-9" << false;
    QTest::newRow("neighbour: a range of vertebrae left out") << "L45" << "L4-5" << false;
    // Allele notation of every shape keeps the case of its allele letters:
    // the pea's Y gene is a pair of one letter like any other, and
    // autosomal pairs may stand before X-linked alleles.
    QTest::newRow("seed colour recessive for heterozygous") << "yyRr" << "YyRr" << false;
    QTest::newRow("seed colour dominant for heterozygous") << "YYRr" << "YyRr" << false;
    QTest::newRow("seed shape recessive for heterozygous") << "Yyrr" << "YyRr" << false;
    QTest::newRow("seed shape dominant for heterozygous") << "YyRR" << "YyRr" << false;
    QTest::newRow("both seed genes recessive for heterozygous") << "yyrr" << "YyRr" << false;
    QTest::newRow("seed shape dominant for heterozygous, seed colour recessive") << "yyRR" << "yyRr" << false;
    QTest::newRow("seed colour homozygous recessive for heterozygous") << "yy" << "Yy" << false;
    QTest::newRow("seed colour homozygous dominant for heterozygous") << "YY" << "Yy" << false;
    QTest::newRow("seed colour heterozygous for homozygous") << "Yy" << "YY" << false;
    QTest::newRow("a cross with the other parent heterozygous") << "YyRr×YyRr" << "YyRr×yyrr" << false;
    QTest::newRow("autosome recessive before raised X-linked alleles") << "aaXBXb" << "AaXᴮXᵇ" << false;
    QTest::newRow("autosome dominant before raised X-linked alleles") << "AAXBXb" << "AaXᴮXᵇ" << false;
    QTest::newRow("X-linked recessive after an autosome, raised") << "AaXbXb" << "AaXᴮXᵇ" << false;
    QTest::newRow("X-linked dominant after an autosome, raised") << "AaXBXB" << "AaXᴮXᵇ" << false;
    QTest::newRow("autosome recessive before X-linked alleles") << "aaXBXb" << "AaXBXb" << false;
    QTest::newRow("autosome dominant before X-linked alleles") << "AAXBXb" << "AaXBXb" << false;
    QTest::newRow("X-linked recessive after an autosome") << "AaXbXb" << "AaXBXb" << false;
    QTest::newRow("X-linked dominant after an autosome") << "AaXBXB" << "AaXBXb" << false;
    QTest::newRow("a male's autosome recessive, raised") << "aaXbY" << "AaXᵇY" << false;
    QTest::newRow("a male's autosome recessive, dominant X raised") << "aaXBY" << "AaXᴮY" << false;
    QTest::newRow("a male's X-linked recessive for dominant, raised") << "AaXbY" << "AaXᴮY" << false;
    QTest::newRow("a male's autosome recessive") << "aaXBY" << "AaXBY" << false;
    QTest::newRow("a male's X-linked recessive for dominant") << "AaXbY" << "AaXBY" << false;
    QTest::newRow("two autosomes recessive before X-linked alleles") << "aabbXBXb" << "AaBbXᴮXᵇ" << false;
    QTest::newRow("two autosomes before X-linked dominants") << "AaBbXBXB" << "AaBbXᴮXᵇ" << false;
    // The letters of the sex chromosomes keep no case, and a stage is no
    // blood-group allele.
    QTest::newRow("neighbour: two seed genes as stored") << "YyRr" << "YyRr" << true;
    QTest::newRow("neighbour: a cross of two seed genotypes with the letter x") << "YyRr x yyrr" << "YyRr×yyrr" << true;
    QTest::newRow("neighbour: autosome and raised X-linked alleles on the line") << "AaXBXb" << "AaXᴮXᵇ" << true;
    QTest::newRow("neighbour: autosome and X-linked alleles, small chromosome letters") << "AaxBxb" << "AaXᴮXᵇ" << true;
    QTest::newRow("neighbour: a male's genotype on the line, small Y") << "AaXby" << "AaXᵇY" << true;
    QTest::newRow("neighbour: two autosomes and a male's X on the line") << "AaBbXBY" << "AaBbXᴮY" << true;
    QTest::newRow("neighbour: alleles on both sex chromosomes on the line") << "XAYa" << "XᴬYᵃ" << true;
    QTest::newRow("alleles on both sex chromosomes, the Y's allele changed") << "XAYA" << "XᴬYᵃ" << false;
    QTest::newRow("neighbour: stage of one in Arabic for letters") << "1A期" << "IA期" << true;
    QTest::newRow("neighbour: sex chromosomes of a karyotype in small letters") << "46,xy" << "46,XY" << true;
    // A hyphen after a charge, between Chinese names and before a name in
    // brackets joins one name.
    QTest::newRow("pump without its hyphens") << "Na+K+ATP酶" << "Na⁺-K⁺-ATP酶" << true;
    QTest::newRow("pump with blanks for its hyphens") << "Na+ K+ ATP酶" << "Na⁺-K⁺-ATP酶" << true;
    QTest::newRow("pump without its first hyphen") << "Na+K+-ATP酶" << "Na⁺-K⁺-ATP酶" << true;
    QTest::newRow("pump without its second hyphen") << "Na+-K+ATP酶" << "Na⁺-K⁺-ATP酶" << true;
    QTest::newRow("pump with a blank for its second hyphen") << "Na+K+ ATP酶" << "Na⁺-K⁺-ATP酶" << true;
    QTest::newRow("proton pump without its hyphens") << "H+K+ATP酶" << "H⁺-K⁺-ATP酶" << true;
    QTest::newRow("neighbour: pump without a charge") << "Na+-K-ATP酶" << "Na⁺-K⁺-ATP酶" << false;
    QTest::newRow("neighbour: pump with a charge flipped") << "Na+K-ATP酶" << "Na⁺-K⁺-ATP酶" << false;
    // Hyphens between Chinese names may be dropped or typed as blanks, but the order of the names
    // must hold. The hyphen before a bracketed group may go, while the locant comma stays.
    QTest::newRow("hormone system without its hyphens") << "肾素血管紧张素醛固酮系统" << "肾素-血管紧张素-醛固酮系统" << true;
    QTest::newRow("hormone system with blanks for its hyphens") << "肾素 血管紧张素 醛固酮系统" << "肾素-血管紧张素-醛固酮系统"
                                                               << true;
    QTest::newRow("neighbour: hormone system in another order") << "血管紧张素肾素醛固酮系统" << "肾素-血管紧张素-醛固酮系统" << false;
    QTest::newRow("two eponyms in Chinese without the hyphen") << "格林巴利综合征" << "格林-巴利综合征" << true;
    QTest::newRow("two eponyms in Chinese with a blank") << "格林 巴利综合征" << "格林-巴利综合征" << true;
    QTest::newRow("a dissociation without its hyphen") << "蛋白细胞分离" << "蛋白-细胞分离" << true;
    QTest::newRow("a dissociation with a blank for its hyphen") << "蛋白 细胞分离" << "蛋白-细胞分离" << true;
    QTest::newRow("calcitriol without the hyphen before its bracket") << "1,25(OH)2D3" << "1,25-(OH)₂D₃" << true;
    QTest::newRow("neighbour: calcitriol without the comma and the hyphen") << "125(OH)2D3" << "1,25-(OH)₂D₃" << false;
    // A prime typed with the keyboard's apostrophe after a letter, and the
    // signs a keyboard types in two.
    QTest::newRow("a fragment's prime as an apostrophe") << "F(ab')2" << "F(ab′)₂" << true;
    QTest::newRow("neighbour: a fragment without its prime") << "F(ab)2" << "F(ab′)₂" << false;
    QTest::newRow("a fragment's prime as an apostrophe at its end") << "pFc'" << "pFc′" << true;
    QTest::newRow("neighbour: a fragment without its prime at its end") << "pFc" << "pFc′" << false;
    QTest::newRow("a letter's prime as an apostrophe") << "A'" << "A′" << true;
    QTest::newRow("a letter's prime as the input method's quote") << "A’" << "A′" << true;
    QTest::newRow("neighbour: a digit's prime as an apostrophe") << "5'" << "5′" << true;
    QTest::newRow("neighbour: quotes closing after a letter") << "‘Apgar’评分" << "Apgar评分" << true;
    // "+-" and "+−" typed in two signs meet "±" in either direction. Either sign alone fails, and
    // "±" cannot stand in for a charge followed by a hyphen.
    QTest::newRow("plus and minus typed in two signs") << "μ+-1.96σ" << "μ±1.96σ" << true;
    QTest::newRow("plus and minus in two signs, the minus sign") << "μ+−1.96σ" << "μ±1.96σ" << true;
    QTest::newRow("neighbour: plus for plus and minus") << "μ+1.96σ" << "μ±1.96σ" << false;
    QTest::newRow("neighbour: minus for plus and minus") << "μ-1.96σ" << "μ±1.96σ" << false;
    QTest::newRow("mean and deviation with plus and minus in two signs") << "x+-s" << "x̄±s" << true;
    QTest::newRow("plus and minus stored in two signs") << "μ±1.96σ" << "μ+-1.96σ" << true;
    QTest::newRow("neighbour: plus and minus for a charge and a hyphen") << "Na±K+ATP酶" << "Na⁺-K⁺-ATP酶" << false;
    // Angle brackets are no quotes; between a name and a number they are
    // typed for less and greater than.
    QTest::newRow("an angle bracket before a number") << "〈60" << "60" << false;
    QTest::newRow("an angle bracket for less than") << "PaO2〈60mmHg" << "PaO₂<60mmHg" << true;
    QTest::newRow("an angle bracket for greater than") << "Hb 〉120g/L" << "Hb>120g/L" << true;
    QTest::newRow("neighbour: an angle bracket for the other sign") << "PaO2〈60mmHg" << "PaO₂>60mmHg" << false;
    // The input method's angle signs before a negative number, after a
    // prime, and between a number and a name.
    QTest::newRow("the input method's less than before a minus") << "BE《-3mmol/L" << "BE<-3mmol/L" << true;
    QTest::newRow("an angle bracket before a minus") << "SDS〈-2" << "SDS<-2" << true;
    QTest::newRow("neighbour: the input method's less than before a minus, the minus left out") << "SDS《2" << "SDS<-2"
                                                                                    << false;
    QTest::newRow("the input method's greater than after a prime") << "E/e′》14" << "E/e′>14" << true;
    QTest::newRow("the input method's greater than after an apostrophe") << "E/e'》14" << "E/e′>14" << true;
    QTest::newRow("the input method's less than after primes") << "E′/A′《1" << "E′/A′<1" << true;
    QTest::newRow("the input method's less than around a name") << "-2.5《T值《-1" << "-2.5<T值<-1" << true;
    QTest::newRow("neighbour: the input method's signs around a name, one turned") << "-2.5《T值》-1" << "-2.5<T值<-1"
                                                                        << false;
    // The key chooses between the readings of a typed sign. A quote after a
    // letter or a digit is a prime or a quote; two are a double prime.
    QTest::newRow("quotes after a letter around a term") << "Graves'眼病'" << "Graves“眼病”" << true;
    QTest::newRow("quotes after a digit around a term") << "CO2'潴留'" << "CO₂潴留" << true;
    QTest::newRow("neighbour: quotes after letters where the key has one prime") << "A'B'" << "A′B" << false;
    QTest::newRow("neighbour: quotes after digits where the key has primes") << "5'-3'" << "5′-3′" << true;
    QTest::newRow("neighbour: a quote after a letter alone is a prime") << "Charcot'三联征" << "Charcot三联征" << false;
    QTest::newRow("two quotes after a letter are a double prime") << "t''" << "t″" << true;
    QTest::newRow("two quotes after a letter for one prime") << "F(ab'')2" << "F(ab′)₂" << false;
    QTest::newRow("neighbour: one quote for a double prime") << "Fab'" << "Fab″" << false;
    QTest::newRow("the keyboard's double quote for a double prime") << "1'30\"" << "1′30″" << true;
    QTest::newRow("neighbour: the keyboard's double quotes around a term") << "DNA\"指纹\"" << "DNA指纹" << true;
    QTest::newRow("neighbour: a final full stop before the keyboard's double quote") << "呼气。\"" << "呼气" << true;
    QTest::newRow("neighbour: the keyboard's double quote before a range, typed as stored")
        << "1/2\"~1/2" << "1/2\"~1/2" << true;
    QTest::newRow("quotes around a number") << "‘4’字试验" << "“4”字试验" << true;

    // Title marks or the signs typed for them; alone, beside a name.
    QTest::newRow("a title in angle signs") << "<执业医师法>" << "《执业医师法》" << true;
    QTest::newRow("a title in the input method's square brackets") << "【献血法】" << "《献血法》" << true;
    QTest::newRow("a title in mixed marks") << "《执业医师法>" << "《执业医师法》" << true;
    QTest::newRow("a title in doubled angle brackets") << "〈〈执业医师法〉〉" << "《执业医师法》" << true;
    QTest::newRow("blanks inside title marks") << "〈 执业医师法 〉" << "《执业医师法》" << true;
    QTest::newRow("neighbour: angle signs around a name where the key has one sign") << "a<b>c" << "a<bc" << false;
    QTest::newRow("neighbour: title marks typed for the key's signs across a blank")
        << "PaO2《60mmHg PaCO2》50mmHg" << "PaO₂<60mmHg||PaCO₂>50mmHg" << true;
    QTest::newRow("neighbour: a lone title mark before a name") << "《执业医师法" << "执业医师法" << true;
    QTest::newRow("a lone angle bracket before a name") << "〈执业医师法" << "执业医师法" << true;
    QTest::newRow("neighbour: two lone title marks before names") << "《执业医师法《献血法" << "执业医师法献血法" << true;
    QTest::newRow("a lone title mark before a number") << "《60" << "60" << false;
    QTest::newRow("a lone greater than between names") << "IgG》IgA》IgM" << "IgG>IgA>IgM" << true;
    QTest::newRow("a lone greater than where the key has a blank before it") << "IgG》IgA" << "IgG >IgA" << true;
    QTest::newRow("neighbour: title marks around a comparison opening with its sign") << "《<60》" << "<60" << true;
    QTest::newRow("neighbour: title marks around a comparison") << "《PaO2<60mmHg》" << "PaO₂<60mmHg" << true;
    QTest::newRow("title marks around nothing are signs") << "a《》b" << "ab" << false;
    QTest::newRow("neighbour: angle signs parted by a separator are signs")
        << "IgG<IgM、IgA>IgE" << "IgGIgM、IgAIgE" << false;
    QTest::newRow("neighbour: a lone title mark before a separator and the key's sign")
        << "执业医师法》, >60岁" << "执业医师法, >60岁" << true;
    QTest::newRow("the input method's at most opening the answer") << "《=-2.5" << "≤-2.5" << true;
    QTest::newRow("neighbour: the input method's at least after a name where the key has none")
        << "IgG》=IgA" << "IgGIgA" << false;
    QTest::newRow("neighbour: the input method's at most before a title where the key has none")
        << "《=执业医师法》" << "执业医师法" << false;
    QTest::newRow("neighbour: at most in angle signs before a name where the key has none")
        << "<=abc>" << "abc" << false;
    QTest::newRow("the input method's at least between names") << "IgG》=IgA" << "IgG≥IgA" << true;
    QTest::newRow("the input method's less than twice") << "[S]《《Km" << "[S]<<Km" << true;
    QTest::newRow("a stored title in angle brackets") << "执业医师法" << "〈执业医师法〉" << true;
    QTest::newRow("neighbour: a stored answer's angle signs are signs") << "执业医师法" << "<执业医师法>" << false;

    // x, and product signs the key writes or leaves unwritten; points of a
    // product or an abbreviation.
    QTest::newRow("x for times after a Chinese name") << "年龄x2+8" << "年龄×2+8" << true;
    QTest::newRow("a capital X for times") << "体重X0.6" << "体重×0.6" << true;
    QTest::newRow("neighbour: x for times where the key has none") << "年龄x2" << "年龄2" << false;
    QTest::newRow("x for times opening the answer") << "x10^9/L" << "×10⁹/L" << true;
    QTest::newRow("x after a number before letters") << "1.5xHCO3-" << "1.5×HCO₃⁻" << true;
    QTest::newRow("x as the letter where the key has one") << "X B X b" << "XᴮXᵇ" << true;
    QTest::newRow("times between brackets the key writes without") << "(a+b)×(c+d)" << "(a+b)(c+d)" << true;
    QTest::newRow("neighbour: times between brackets where the key has a plus")
        << "(a+b)×(c+d)" << "(a+b)+(c+d)" << false;
    QTest::newRow("a product dot after a power the key writes without") << "(ad-bc)^2·n" << "(ad-bc)²n" << true;
    QTest::newRow("a middle dot for times") << "年龄·2+8" << "年龄×2+8" << true;
    QTest::newRow("an asterisk for a product dot") << "mg/(kg*d)" << "mg/(kg·d)" << true;
    QTest::newRow("a point for a product dot") << "mg/(kg.d)" << "mg/(kg·d)" << true;
    QTest::newRow("a point for a product dot after a single letter") << "mmol/(L.h)" << "mmol/(L·h)" << true;
    QTest::newRow("a point for a product dot before digits") << "min.1.73m^2" << "min·1.73m²" << true;
    QTest::newRow("a blank for a product dot") << "mg/(kg d)" << "mg/(kg·d)" << true;
    QTest::newRow("a point of an abbreviation between letters") << "iv.gtt" << "i.v.gtt" << true;
    QTest::newRow("points around the number of an abbreviation") << "q.12.h." << "q12h" << true;
    QTest::newRow("neighbour: a point after a single letter before raised letters") << "qa" << "q.ᵃ" << true;
    QTest::newRow("neighbour: a numeral in capitals for an abbreviation with points") << "IV" << "i.v." << true;

    // Signs as a keyboard types them; charges, results, brackets and lists.
    QTest::newRow("plus and minus as plus, slash, minus") << "x+/-s" << "x̄±s" << true;
    QTest::newRow("neighbour: plus and minus as plus and slash") << "μ+/1.96σ" << "μ±1.96σ" << false;
    QTest::newRow("the sum sign of a symbol font") << "∑x" << "Σx" << true;
    QTest::newRow("the increment of a symbol font") << "△pH" << "ΔpH" << true;
    QTest::newRow("the division sign for a slash") << "年龄÷4+4" << "年龄/4+4" << true;
    QTest::newRow("much less than for two less than signs") << "[S]≪Km" << "[S]<<Km" << true;
    QTest::newRow("the angle bracket of mathematics for less than") << "P ⟨ 0.05" << "P<0.05" << true;
    // A plus after a comparison, or after a range's dash, before a number may be dropped. Before a
    // point followed by letters it is required, and after a charge a plus is an operator and
    // stays.
    QTest::newRow("a plus after a comparison left out") << "BE>3mmol/L" << "BE>+3mmol/L" << true;
    QTest::newRow("neighbour: a plus after a comparison before a point and letters") << "a>.b" << "a>+.b" << false;
    QTest::newRow("a plus opening the answer before a point and letters") << ".b" << "+.b" << false;
    QTest::newRow("a plus after a comparison before a decimal point") << "a>.5" << "a>+.5" << true;
    QTest::newRow("neighbour: a plus of a range's end after a dash left out") << "-3-+3mmol/L" << "-3～+3mmol/L" << true;
    QTest::newRow("a plus after a charge left out") << "PaCO2=1.5×HCO3-8±2" << "PaCO₂=1.5×HCO₃⁻+8±2" << false;
    QTest::newRow("neighbour: a plus after a charge on the line") << "HCO3-+8" << "HCO₃⁻+8" << true;
    // A charge or power in brackets after a caret meets the raised form, but an unclosed bracket
    // fails. A charge may also follow the formula after a blank, while a range after a blank stays
    // a range.
    QTest::newRow("a charge after a caret in brackets") << "Ca^(2+)" << "Ca²⁺" << true;
    QTest::newRow("a power after a caret in brackets after a name") << "lg^(-1)x" << "lg⁻¹x" << true;
    QTest::newRow("neighbour: a bracket after a caret not closed") << "Ca^(2+" << "Ca²⁺" << false;
    QTest::newRow("a charge after a blank") << "SO4 2-" << "SO₄²⁻" << true;
    QTest::newRow("a charge after blanks around its number") << "CO3 2 -" << "CO₃²⁻" << true;
    QTest::newRow("neighbour: a charge's number after a blank without its sign") << "SO4 2" << "SO₄²⁻" << false;
    QTest::newRow("neighbour: a range after a formula and a blank is no charge")
        << "CO2 35-45mmHg" << "CO₂ 35～45mmHg" << true;
    // Brackets around a result's sign are optional either way, though the sign must match. A value
    // and its deviation may go unbracketed before a unit, but not alone.
    QTest::newRow("a result's sign without brackets") << "HBsAg+" << "HBsAg(+)" << true;
    QTest::newRow("a result's sign in brackets for a raised one") << "CD20(+)" << "CD20⁺" << true;
    QTest::newRow("a negative result without brackets") << "Rh-" << "Rh(-)" << true;
    QTest::newRow("neighbour: a result's sign flipped without brackets") << "Rh+" << "Rh(-)" << false;
    QTest::newRow("neighbour: a result's signs in brackets with blanks") << "( + + )" << "(++)" << true;
    QTest::newRow("a value and its deviation without brackets before a unit") << "22±2℃" << "(22±2)℃" << true;
    QTest::newRow("neighbour: a value and its deviation in brackets, plus and minus in two signs")
        << "(22+-2)℃" << "(22±2)℃" << true;
    QTest::newRow("neighbour: a value and its deviation in brackets alone") << "(22±2)" << "22±2" << false;
    // A blank can separate list items, and a blank inside "i i" is dropped. Two numerals apart do
    // not make a number, nor do two run together make a list. A list may stand for a slash between
    // types.
    QTest::newRow("interleukins parted by blanks") << "IL-4 IL-5 IL-13" << "IL-4、IL-5、IL-13" << true;
    QTest::newRow("a blood-group genotype with a blank inside") << "i i" << "ii" << true;
    QTest::newRow("neighbour: a blood-group genotype parted by a comma") << "i,i" << "ii" << false;
    QTest::newRow("neighbour: two numerals apart for a number") << "Ⅰ Ⅰ" << "11" << false;
    QTest::newRow("neighbour: two numerals run together for two in a list") << "IXX" << "Ⅸ、Ⅹ" << false;
    QTest::newRow("types of a name in a list for a slash") << "HPV16、18" << "HPV16/18" << true;
    QTest::newRow("neighbour: a fraction typed as a list") << "1、2" << "1/2" << false;
    QTest::newRow("a middle dot between two names for a hyphen") << "格林·巴利综合征" << "格林-巴利综合征" << true;
    // Square brackets holding round ones may be typed round, and brackets grouping a term before
    // its power may be added. Square brackets alone stay square.
    QTest::newRow("square brackets holding round ones typed round")
        << "(ad-bc)^2n/((a+b)(c+d))" << "(ad-bc)²n/[(a+b)(c+d)]" << true;
    QTest::newRow("neighbour: square brackets alone typed round") << "(H+)" << "[H⁺]" << false;
    QTest::newRow("brackets grouping a term before its power") << "体重(kg)/[身高(m)]^2" << "体重(kg)/身高(m)²" << true;

    // Dashes: a locant, a letter and a number beside a Chinese name, a prime,
    // a charge, a name before a range, and a formula.
    QTest::newRow("a locant between a Chinese name and a name without its hyphens") << "葡萄糖6磷酸酶" << "葡萄糖-6-磷酸酶" << true;
    QTest::newRow("a locant of two numbers without its hyphens") << "果糖1,6二磷酸" << "果糖-1,6-二磷酸" << true;
    QTest::newRow("a locant with a Greek letter without its hyphens") << "胆固醇7α羟化酶" << "胆固醇-7α-羟化酶" << true;
    QTest::newRow("a locant after a number without its hyphens") << "1α羟化酶" << "1-α-羟化酶" << true;
    QTest::newRow("neighbour: a minus after a Chinese name before a number and a unit left out")
        << "身高低于2SD" << "身高低于-2SD" << false;
    QTest::newRow("a chain with a hyphen the key has not") << "HLA-B-27" << "HLA-B27" << true;
    QTest::newRow("a vitamin's letter and number without the hyphen") << "维生素B12" << "维生素B-12" << true;
    QTest::newRow("a receptor's letter and number without the hyphen") << "H1受体" << "H-1受体" << true;
    QTest::newRow("neighbour: a variable's minus after a Chinese name left out") << "自由度n1" << "自由度n-1" << false;
    QTest::newRow("a prime's hyphen before letters left out") << "3'UTR" << "3′-UTR" << true;
    QTest::newRow("neighbour: a prime's dash before a number left out") << "5'3'" << "5′-3′" << false;
    QTest::newRow("neighbour: a range's negative end for a positive one") << "-5~-5mmol/L" << "-5～+5mmol/L" << false;
    QTest::newRow("a hyphen after a charge before a number and a name left out")
        << "Na+K+2Cl-同向转运体" << "Na⁺-K⁺-2Cl⁻同向转运体" << true;
    QTest::newRow("a hyphen after a name before a range the key has not") << "CA-19-9" << "CA19-9" << true;
    QTest::newRow("neighbour: a hyphen after a name and a range left out") << "CA-199" << "CA19-9" << false;
    QTest::newRow("a formula's minus between names left out") << "CPP=MAPICP" << "CPP=MAP-ICP" << false;
    QTest::newRow("a formula's minus between names typed as a blank") << "AR=Ie I0" << "AR=Iₑ-I₀" << false;
    QTest::newRow("a minus between names raised to a power left out") << "(adbc)^2n" << "(ad-bc)²n" << false;
    QTest::newRow("neighbour: a hyphen between names outside a formula left out") << "MAPICP" << "MAP-ICP" << true;
    QTest::newRow("neighbour: a formula's minus as the minus sign") << "CPP=MAP−ICP" << "CPP=MAP-ICP" << true;
    // Not a typing of the key: what is read is many times longer than it.
    // Blanks and invisible signs are passed over, not counted.
    QTest::newRow("a numeral with blanks after it") << "III" + QString(70, QLatin1Char(' ')) << "Ⅲ" << true;
    QTest::newRow("a paste of blanks after the answer") << "III" + QString(20000, QLatin1Char(' ')) << "Ⅲ" << true;
    QTest::newRow("a paste of zero-width spaces after the answer")
        << "III" + QString(20000, QChar(0x200B)) << "Ⅲ" << true;
    // Length counts other characters up to eight times the key plus 64. With "0.7", that is 3×8+64
    // = 88. "0.7" plus 85 zeros is 88 characters and passes; plus 86 zeros is 89 and fails. "肺泡"
    // repeated 5000 times is 10000 characters against 2×8+64 = 80 and fails.
    QTest::newRow("neighbour: a decimal with zeros up to eight times the key and 64")
        << "0.7" + QString(85, QLatin1Char('0')) << "0.7" << true;
    QTest::newRow("neighbour: a decimal with zeros past eight times the key and 64")
        << "0.7" + QString(86, QLatin1Char('0')) << "0.7" << false;
    // Not a typing of the key: many times longer than it.
    QTest::newRow("neighbour: a paste many times the key") << QString("肺泡").repeated(5000) << "肺泡" << false;
    // A synonym is not a way of typing the key.
    QTest::newRow("neighbour: unit in words") << "5毫升" << "5ml" << false;
    QTest::newRow("neighbour: degree in a Chinese numeral") << "三度" << "Ⅲ度" << false;
    QTest::newRow("neighbour: at least in words") << "大于等于7" << "≥7" << false;
    QTest::newRow("neighbour: Greek letter spelled out") << "alpha受体" << "α受体" << false;
    QTest::newRow("neighbour: range in words") << "1至2周" << "1～2周" << false;
    QTest::newRow("neighbour: another word order") << "糖尿病2型" << "2型糖尿病" << false;
}

// A typed answer is right when it reads as the stored one.
void TestTypedAnswer::isRight()
{
    // QFETCH declares locals named typed and stored holding the current row's values. Names and
    // types must match the columns.
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // QTEST compares the call's result with the row's "right" value and, on mismatch, reports the
    // row name with both values.
    QTEST(TypedAnswer::isRight(typed, stored), "right");
}

// Whatever a stored answer holds, the same text typed is right: no reading
// of a sign may depend on what the reader of a blank alone cannot see.
void TestTypedAnswer::typedAsStored()
{
    // Building blocks aimed at the readings probed above: numerals, points, dashes, raised and
    // lowered signs, quotes, title marks, separators including "||", and multi-character pieces
    // such as "q.", "SO4 " and "葡萄糖-" that set up a context. Each text is compared with itself, so
    // any sign read differently on the typed side than in the key shows up as false.
    const QStringList signs = {"1", "0", "7", ".", "。", "Ⅱ", "Ⅹ", "Ⅲ", "I", "V", "X", "a", "A", "b", "~", "-",
                               "—", "+", "^", "²", "⁻", "ᵃ", ",", "、", "||", " ", "\u3000", "(", ")", "×", "*",
                               "'", "‘", "’", "<", "<<", ">>", ">", "=", "天", "β", "½", "q.", "%", "/", "L",
                               "G", "B", "c", "x", "i", "Y", "ᵇ", "ᴬ", "⁺", "₂", "e\u0301", "《", "》", "【", "】",
                               "·", "m", "期", "~ ", "\"", "〈", "〉", "⟨", "∑", "÷", "✕", "(+)", "+/-", "kg.",
                               "SO4 ", "葡萄糖-"};
    // A QRandomGenerator built from a fixed seed yields the same sequence on every run, so a
    // failing text comes back each time and its printed form can be copied into a data row.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int length = 1 + random.bounded(10); length > 0; --length)
            text += signs.at(random.bounded(signs.size()));
        // A Chinese character at the end always reads: the text is an answer.
        text += QStringLiteral("甲");
        // qPrintable(text) makes the failure message the text itself. QVERIFY2 returns from the
        // slot on the first failure, so the rounds after it do not run.
        QVERIFY2(TypedAnswer::isRight(text, text), qPrintable(text));
    }
}

// Generates main without creating an application object, since no slot here needs one. The moc
// include after it supplies the Q_OBJECT code for a class declared in this .cpp.
QTEST_APPLESS_MAIN(TestTypedAnswer)
#include "tst_typedanswer.moc"
