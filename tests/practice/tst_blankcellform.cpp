// The fill-in cell on the fixture bank, typed into as a user does.
#include "BLANKCellForm.h"

#include "CellFixture.h"
#include "PlainCellKit.h"
#include "QuestionData.h"
#include "Resources.h"
#include "SqliteClass.h"

#include <QClipboard>
#include <QMimeData>
#include <QtTest>

namespace {

// Group 107: question 1010, stored answer "肺泡", saved "O'Brien 50%_x" (state 2).
constexpr int blankGroup = 107;
// The question whose stored answer freshAnswer sets in each test, and whose saved state answerLog
// and userColumns read back.
constexpr int blankQuestion = 1010;

} // namespace

class TestBLANKCellForm : public QObject
{
    Q_OBJECT
private slots:
    // Only resources are loaded here; each test opens its own CellFixture, often with statements
    // that set up its rows.
    void initTestCase() { initResources(); }

    void answerLine_data();
    void answerLine();
    void pressingShowAnswer_data();
    void pressingShowAnswer();
    void typedAnswers_data();
    void typedAnswers();
    void savedTextComesBackExactly_data();
    void savedTextComesBackExactly();
    void fillShowsTheQuestion();
    void pasteIsPlainText();
};

void TestBLANKCellForm::answerLine_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two parts") << "甲||乙" << "甲,乙";
    QTest::newRow("ideographic space") << "甲\u3000乙" << "甲,乙";
    QTest::newRow("empty last part") << "甲||" << "甲,";
    QTest::newRow("one part") << "甲乙" << "甲乙";
    QTest::newRow("bars before spaces") << "甲||乙\u3000丙" << "甲,乙\u3000丙";
    QTest::newRow("empty") << "" << "";
}

void TestBLANKCellForm::answerLine()
{
    QFETCH(QString, stored);
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    // The answer is changed in the loaded group only, not in the bank; the line shows it once
    // showAnswer runs.
    auto group = CellFixture::group(blankGroup);
    group->questions.first()->answer = stored;
    CellPage<BLANKCellForm> page;
    page.fill(group.get(), Fill::Practice);
    page.cell->showAnswer();
    QFETCH(QString, shown);
    QCOMPARE(label(page.cell, "label_rigthanswer")->text(), QStringLiteral("正确答案: ") + shown);
}

void TestBLANKCellForm::pressingShowAnswer_data()
{
    // typing holds the keys typed before each press, added to what the box already holds. signals
    // has one entry per sendAnswerState call, joined by ";", with the state second and the text
    // third. logged holds "state:text" for each press; user holds the state and text the question
    // is left with. State 1 is right and 2 is wrong.
    QTest::addColumn<int>("cellMode");
    QTest::addColumn<QStringList>("typing");   // keys typed before each press
    QTest::addColumn<QString>("signals");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("stored");
    // Pressing with nothing typed still reports, logs and saves, as wrong with empty text.
    QTest::newRow("empty box") << 0 << QStringList{QString()} << "4|2|" << "2:" << "2|" << "肺泡";
    // The box keeps "ab" between presses, so the second press reports "abc"; the user columns keep
    // only the last press.
    QTest::newRow("twice") << 0 << QStringList{"ab", "c"} << "4|2|ab;4|2|abc" << "2:ab 2:abc" << "2|abc" << "肺泡";
    QTest::newRow("browse") << 1 << QStringList{"ab"} << "4|2|ab" << "2:ab" << "2|ab" << "肺泡";
    QTest::newRow("stored answer") << 0 << QStringList{"ab"} << "4|1|ab" << "1:ab" << "1|ab" << "ab";
    QTest::newRow("browse, stored answer") << 1 << QStringList{"ab"} << "4|1|ab" << "1:ab" << "1|ab" << "ab";
    // Judged right against "a b" though case and blanks differ; the text is reported, logged and
    // saved exactly as typed, blanks included.
    QTest::newRow("blanks and capitals") << 0 << QStringList{" A  B "} << "4|1| A  B " << "1: A  B " << "1| A  B "
                                         << "a b";
    // A later press replaces the earlier state either way, while the log keeps both.
    QTest::newRow("wrong, then right") << 0 << QStringList{"a", "b"} << "4|2|a;4|1|ab" << "2:a 1:ab" << "1|ab" << "ab";
    QTest::newRow("right, then wrong") << 0 << QStringList{"ab", "c"} << "4|1|ab;4|2|abc" << "1:ab 2:abc" << "2|abc"
                                       << "ab";
}

// Every press shows the answer and reports the text, right when it reads as
// the stored answer; practice and browse mode record it.
void TestBLANKCellForm::pressingShowAnswer()
{
    QFETCH(int, cellMode);
    QFETCH(QStringList, typing);
    QFETCH(QString, stored);
    // The bank opens with question 1010's answer set to this row's stored. The box then starts
    // empty, whereas fillShowsTheQuestion, without freshAnswer, shows the saved text.
    CellFixture bank(freshAnswer(blankQuestion, stored));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto group = CellFixture::group(blankGroup);
    CellPage<BLANKCellForm> page;
    // The last argument is the number shown on the cell, as "12" is in fillShowsTheQuestion.
    page.fill(group.get(), cellMode == 1 ? Fill::Browse : Fill::Practice, 5);
    QVERIFY(page.showActive());
    QCOMPARE(answerBox(page.cell)->toPlainText(), QString());
    QSignalSpy spy(page.cell, &BLANKCellForm::sendAnswerState);
    for (const QString &keys : typing) {
        const int reported = spy.count();
        typeInto(page.cell, keys);
        QCOMPARE(spy.count(), reported);   // typing alone reports nothing
        QTest::mouseClick(button(page.cell, "pushButton_showanswer"), Qt::LeftButton);
    }
    QTEST(signalCalls(spy), "signals");
    QTEST(answerLog(blankQuestion), "logged");
    QTEST(userColumns(blankQuestion), "user");
    // The cell's own state matches the state argument of the last signal, so it follows the latest
    // press.
    QCOMPARE(page.cell->answerState(), spy.last().at(1).toInt());
    // After a press the answer line shows the stored answer, while the analysis stays hidden.
    QVERIFY(shown(page.cell, "label_rigthanswer"));
    QCOMPARE(label(page.cell, "label_rigthanswer")->text(), QStringLiteral("正确答案: ") + stored);
    QVERIFY(!shown(page.cell, "textEdit_prompt"));
}

void TestBLANKCellForm::typedAnswers_data()
{
    // user holds the state and text saved after one press; its first field is also the state the
    // cell must hold before and after reloading.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("user");
    QTest::newRow("one blank") << "肺泡" << "肺泡" << "1|肺泡";
    // Each of these separators, half- or full-width, is right between the two blanks; the row name
    // shows the separator in quotes.
    const QStringList separators = {",", "，", "、", ";", "；", " ", "\u3000"};
    for (const QString &separator : separators)
        QTest::newRow(qPrintable(QStringLiteral("two blanks, \"%1\"").arg(separator)))
            << "肺泡||肺泡管" << QStringLiteral("肺泡%1肺泡管").arg(separator) << QStringLiteral("1|肺泡%1肺泡管").arg(separator);
    // A stored ideographic space splits blanks as "||" does, so a comma typed there is right.
    QTest::newRow("two blanks stored with a full-width blank") << "肺泡\u3000肺泡管" << "肺泡,肺泡管" << "1|肺泡,肺泡管";
    // The case of these letters is ignored, and separators may be mixed and followed by blanks.
    QTest::newRow("three blanks") << "ATP||ADP||AMP" << "atp, adp；amp" << "1|atp, adp；amp";
    // Every part must be there and in order: leaving one out or swapping two is wrong.
    QTest::newRow("a part missing") << "肺泡||肺泡管" << "肺泡" << "2|肺泡";
    QTest::newRow("a part missing of three") << "ATP||ADP||AMP" << "ATP,AMP" << "2|ATP,AMP";
    QTest::newRow("parts swapped") << "肺泡||肺泡管" << "肺泡管,肺泡" << "2|肺泡管,肺泡";
    // Blanks count neither way: left out or added, the answer stays right.
    QTest::newRow("blank left out") << "维生素 B12" << "维生素B12" << "1|维生素B12";
    QTest::newRow("blank typed") << "维生素B12" << "维生素 B12" << "1|维生素 B12";
    QTest::newRow("formula without its blank") << "1,25-(OH) 2D3" << "1,25-(OH)2D3" << "1|1,25-(OH)2D3";
    // A comma dropped from "10,000" is still right; see the rows on separators between digits
    // below.
    QTest::newRow("thousands without the comma") << "10,000" << "10000" << "1|10000";
    QTest::newRow("final full stop left out") << "呼气。" << "呼气" << "1|呼气";
    QTest::newRow("final full stop typed") << "呼气" << "呼气。" << "1|呼气。";
    QTest::newRow("ions swapped") << "Na+, K+-ATP酶" << "K+,Na+-ATP酶" << "2|K+,Na+-ATP酶";
    // Wrong, because "0,70" reads as the two numbers 0 and 70.
    QTest::newRow("decimal comma") << "0.70" << "0,70" << "2|0,70";
    QTest::newRow("another number") << "0.70" << "0.07" << "2|0.07";
    // Same value, same sign, same term, written another way.
    QTest::newRow("Roman numeral in letters") << "Ⅳ" << "IV" << "1|IV";
    QTest::newRow("another Roman numeral") << "Ⅳ" << "VI" << "2|VI";
    // "0.7" and ".70" have the same value and are right; "07" and "70%" give other values and are
    // wrong.
    QTest::newRow("decimal without its last zero") << "0.70" << "0.7" << "1|0.7";
    QTest::newRow("decimal without its first zero") << "0.70" << ".70" << "1|.70";
    QTest::newRow("a whole number for a decimal") << "0.70" << "07" << "2|07";
    QTest::newRow("a percentage for a decimal") << "0.70" << "70%" << "2|70%";
    QTest::newRow("subscript typed on the line") << "PaCO₂" << "PaCO2" << "1|PaCO2";
    QTest::newRow("degrees Celsius in two signs") << "37℃" << "37°C" << "1|37°C";
    QTest::newRow("ratio sign as a colon") << "2∶1" << "2:1" << "1|2:1";
    QTest::newRow("range with a hyphen") << "60~100" << "60-100" << "1|60-100";
    QTest::newRow("range with a full-width tilde and a dash") << "60～100" << "60—100" << "1|60—100";
    QTest::newRow("range with an en dash") << "60–100" << "60~100" << "1|60~100";
    // A hyphen, a dash, tildes of either width, an en dash and "——" all mark the same range, and a
    // hyphen reads as a minus sign too.
    QTest::newRow("range with the input method's double dash") << "60~100" << "60——100" << "1|60——100";
    QTest::newRow("range with a typeset tilde") << "60∼100" << "60~100" << "1|60~100";
    QTest::newRow("minus sign as a hyphen") << "−0.5" << "-0.5" << "1|-0.5";
    QTest::newRow("superscript minus as a hyphen") << "HCO₃⁻" << "HCO3-" << "1|HCO3-";
    // The second bound's minus counts, so "-5~10" is wrong for "-5~-10".
    QTest::newRow("a range down to a negative number") << "-5~-10" << "-5~10" << "2|-5~10";
    QTest::newRow("exponent with a caret") << "10⁹/L" << "10^9/L" << "1|10^9/L";
    // An exponent typed with a caret is right, but "109/L", with the exponent run into the number,
    // is a different value and wrong.
    QTest::newRow("exponent run into the number") << "10⁹/L" << "109/L" << "2|109/L";
    QTest::newRow("superscript after a letter") << "Ca²⁺" << "Ca2+" << "1|Ca2+";
    QTest::newRow("primes typed as apostrophes") << "5′→3′" << "5'→3'" << "1|5'→3'";
    QTest::newRow("primes typed as the input method's quotes") << "5'端" << "5’端" << "1|5’端";
    QTest::newRow("the other end") << "5′端" << "3'端" << "2|3'端";
    QTest::newRow("at least typed in two signs") << "空腹血糖≥7.0mmol/L" << "空腹血糖>=7.0mmol/L" << "1|空腹血糖>=7.0mmol/L";
    QTest::newRow("at least for more than") << "≥7.0mmol/L" << ">7.0mmol/L" << "2|>7.0mmol/L";
    QTest::newRow("times sign typed as a letter") << "(4~10)×10⁹/L" << "(4-10)x10^9/L" << "1|(4-10)x10^9/L";
    // A separator between two digits parts two numbers.
    QTest::newRow("digits of a name parted") << "维生素B12" << "维生素B1、2" << "2|维生素B1、2";
    // Compare the thousands rows: "1,5" for 15 is wrong, while "1,500" for 1500 and "10000" for
    // "10,000" are right.
    QTest::newRow("a number parted") << "15" << "1,5" << "2|1,5";
    QTest::newRow("two numbers run together") << "2,3-DPG" << "23-DPG" << "2|23-DPG";
    // A full-width comma between 2 and 3 reads like the stored comma.
    QTest::newRow("two numbers with a full-width comma") << "2,3-DPG" << "2，3-DPG" << "1|2，3-DPG";
    QTest::newRow("formula without the comma between its numbers") << "1,25-(OH) 2D3" << "125-(OH)2D3"
                                                                    << "2|125-(OH)2D3";
    QTest::newRow("thousands with the comma") << "1500" << "1,500" << "1|1,500";
    QTest::newRow("comma between a number and letters left out") << "46,XY" << "46XY" << "1|46XY";
    // A full-width blank between numbered blanks keeps them as two numbers: run together as "410"
    // is wrong, while "4,10", as the answer line shows them, is right.
    QTest::newRow("two numbered blanks run together") << "4\u300010" << "410" << "2|410";
    QTest::newRow("two numbered blanks as the answer line shows them") << "4\u300010" << "4,10" << "1|4,10";
    QTest::newRow("two blanks with a full-width comma") << "收缩压||舒张压" << "收缩压，舒张压" << "1|收缩压，舒张压";
    // An ion's charge reads on the line; an exponent does not.
    QTest::newRow("charge on the line") << "HCO3⁻" << "HCO3-" << "1|HCO3-";
    QTest::newRow("charge raised for a subscript") << "HCO₃⁻" << "HCO3⁻" << "1|HCO3⁻";
    QTest::newRow("charge of two on the line") << "SO4²⁻" << "SO42-" << "1|SO42-";
    QTest::newRow("charge of a cell marker") << "CD4⁺T细胞" << "CD4+T细胞" << "1|CD4+T细胞";
    QTest::newRow("charge of ammonium raised") << "NH4+" << "NH4⁺" << "1|NH4⁺";
    QTest::newRow("exponent on the line") << "10⁻³" << "10-3" << "2|10-3";
    QTest::newRow("cube on the line") << "2³" << "23" << "2|23";
    // Fractions, type numbers, signs and ranges as an examiner reads them.
    QTest::newRow("half for a slash") << "1/2" << "½" << "1|½";
    QTest::newRow("slash for two thirds") << "⅔" << "2/3" << "1|2/3";
    QTest::newRow("fraction upside down") << "1/2" << "2/1" << "2|2/1";
    // Type and grade numerals may be typed as Arabic digits or letters, but "11" for Ⅱ, a small l
    // for Ⅰ and a changed stage letter are wrong.
    QTest::newRow("type number in Arabic") << "Ⅱ型糖尿病" << "2型糖尿病" << "1|2型糖尿病";
    QTest::newRow("grade number in Arabic") << "Ⅳ级" << "4级" << "1|4级";
    QTest::newRow("eleven for two") << "Ⅱ型" << "11型" << "2|11型";
    QTest::newRow("stage in letters") << "ⅢB期" << "IIIB期" << "1|IIIB期";
    QTest::newRow("activated factor in letters") << "凝血因子Ⅸa" << "凝血因子IXa" << "1|凝血因子IXa";
    QTest::newRow("another stage letter") << "ⅡA期" << "IIB期" << "2|IIB期";
    QTest::newRow("exponent with blanks around the caret") << "10⁹/L" << "10 ^ 9/L" << "1|10 ^ 9/L";
    QTest::newRow("small L for one") << "Ⅰ型" << "l型" << "2|l型";
    QTest::newRow("plus of a number left out") << "-3～+3mmol/L" << "-3~3mmol/L" << "1|-3~3mmol/L";
    // A minus keeps its meaning; a hyphen that only joins a name may go.
    QTest::newRow("a T score's minus left out") << "T值 -2.5" << "T值 2.5" << "2|T值 2.5";
    QTest::newRow("degrees of freedom without the minus") << "n-1" << "n1" << "2|n1";
    QTest::newRow("pump without its hyphens") << "Na⁺-K⁺-ATP酶" << "Na+K+ATP酶" << "1|Na+K+ATP酶";
    QTest::newRow("hormone system without its hyphens") << "肾素-血管紧张素-醛固酮系统" << "肾素血管紧张素醛固酮系统"
                                                        << "1|肾素血管紧张素醛固酮系统";
    // Allele letters keep their case; a prime and "±" as a keyboard types them.
    QTest::newRow("seed genotype with a gene's case changed") << "YyRr" << "yyRr" << "2|yyRr";
    QTest::newRow("autosome's case changed before X-linked alleles") << "AaXᴮXᵇ" << "aaXBXb" << "2|aaXBXb";
    QTest::newRow("a fragment's prime as an apostrophe") << "F(ab′)₂" << "F(ab')2" << "1|F(ab')2";
    QTest::newRow("plus and minus in two signs") << "μ±1.96σ" << "μ+-1.96σ" << "1|μ+-1.96σ";
    // Blanks after an answer are not counted against its length.
    QTest::newRow("a numeral with blanks after it") << "Ⅲ" << "III" + QString(70, QLatin1Char(' '))
                                                   << "1|III" + QString(70, QLatin1Char(' '));
    QTest::newRow("unit once after a range") << "50%～70%" << "50~70%" << "1|50~70%";
    // Numerals, units, case, marks, names and abbreviations as typed for them.
    QTest::newRow("numeral in letters after a word") << "MHCⅡ类分子" << "MHCII类分子" << "1|MHCII类分子";
    QTest::newRow("factor eight in letters") << "FⅧ" << "FVIII" << "1|FVIII";
    QTest::newRow("factor thirteen in Arabic") << "因子ⅩⅢ" << "因子13" << "1|因子13";
    QTest::newRow("twelve in Arabic for two signs") << "第ⅩⅡ对脑神经" << "第12对脑神经" << "1|第12对脑神经";
    QTest::newRow("a number for a unit") << "220 V" << "220,5" << "2|220,5";
    QTest::newRow("a number for the letters of a word") << "IVC" << "4C" << "2|4C";
    QTest::newRow("exponents of a range with a blank") << "10⁹-10¹⁰" << "10^9- 10^10" << "1|10^9- 10^10";
    QTest::newRow("allele pair in capitals") << "Aa" << "AA" << "2|AA";
    QTest::newRow("raised alleles on the line") << "XᴬXᵃ" << "XAXa" << "1|XAXa";
    QTest::newRow("glycated haemoglobin in capitals") << "HbA1c" << "HBA1C" << "1|HBA1C";
    QTest::newRow("term in corner brackets") << "三早" << "「三早」" << "1|「三早」";
    QTest::newRow("name without its hyphen") << "21-三体综合征" << "21三体综合征" << "1|21三体综合征";
    QTest::newRow("abbreviation with points") << "qd" << "q.d." << "1|q.d.";
    QTest::newRow("a number for an abbreviation") << "i.v." << "4" << "2|4";
    QTest::newRow("unit of a range left out") << "50%～70%" << "50~70" << "2|50~70";
    QTest::newRow("range before a factor without brackets") << "(4～10)×10⁹/L" << "4~10×10^9/L" << "1|4~10×10^9/L";
    QTest::newRow("tilde for about is no minus") << "-2.5" << "~2.5" << "2|~2.5";
    QTest::newRow("comma as the key parts two numbers") << "180、110" << "180,110" << "1|180,110";
    // The input method's "。" is right as a decimal point in 0.70 but wrong inside 70.
    QTest::newRow("full stop of the input method in a decimal") << "0.70" << "0。70" << "1|0。70";
    QTest::newRow("full stop of the input method in a whole number") << "70" << "7。0" << "2|7。0";
    // The letter X stays a letter; the numeral sign ten reads as X and as 10.
    QTest::newRow("ten for the X of X-rays") << "X线" << "10线" << "2|10线";
    QTest::newRow("twenty for the sex chromosomes") << "46,XX" << "46,20" << "2|46,20";
    QTest::newRow("karyotype without its comma") << "46,XX" << "46XX" << "1|46XX";
    QTest::newRow("letter X for the numeral sign ten") << "凝血因子Ⅹ" << "凝血因子X" << "1|凝血因子X";
    QTest::newRow("ten for the numeral sign ten") << "凝血因子Ⅹ" << "凝血因子10" << "1|凝血因子10";
    // A karyotype's gain and a sum keep their plus.
    QTest::newRow("plus of a trisomy left out") << "47,XX,+21" << "47,XX,21" << "2|47,XX,21";
    QTest::newRow("trisomy without the comma before its plus") << "47,XX,+21" << "47,XX+21" << "1|47,XX+21";
    QTest::newRow("sum with a blank before the plus") << "3+4" << "3 +4" << "1|3 +4";
    // Times, exponents and arrows as a keyboard gives them.
    QTest::newRow("asterisk for times") << "4×10⁹/L" << "4*10^9/L" << "1|4*10^9/L";
    QTest::newRow("factor at both ends of a range") << "(4～10)×10⁹/L" << "4×10^9~10×10^9/L" << "1|4×10^9~10×10^9/L";
    QTest::newRow("exponent in brackets after a caret") << "10⁻³" << "10^(-3)" << "1|10^(-3)";
    QTest::newRow("arrow typed in two signs") << "5′→3′" << "5'->3'" << "1|5'->3'";
    // An arrow typed as "->" is right, but "-" reads as a range and is wrong.
    QTest::newRow("arrow typed as a range") << "5′→3′" << "5'-3'" << "2|5'-3'";
    QTest::newRow("law without its title marks") << "《执业医师法》" << "执业医师法" << "1|执业医师法";
    QTest::newRow("term without its quotes") << "“三早”" << "三早" << "1|三早";
    // Lists of numerals, keys in letters, case, charges, units, terms and
    // the input method's signs, as a user types them.
    QTest::newRow("vitamin K factors in letters") << "Ⅱ、Ⅶ、Ⅸ、Ⅹ" << "II、VII、IX、X" << "1|II、VII、IX、X";
    QTest::newRow("stage of three in Arabic for letters") << "IIIB期" << "3B期" << "1|3B期";
    QTest::newRow("eponym in small letters") << "Apgar评分" << "apgar评分" << "1|apgar评分";
    QTest::newRow("Gram stain's raised minus left out") << "G⁻杆菌" << "G杆菌" << "2|G杆菌";
    QTest::newRow("homozygote in small letters") << "AA" << "aa" << "2|aa";
    QTest::newRow("unit with a formula at both ends") << "5～12cmH₂O" << "5cmH2O～12cmH2O" << "1|5cmH2O～12cmH2O";
    QTest::newRow("interleukin without its hyphen") << "IL-6" << "IL6" << "1|IL6";
    QTest::newRow("the input method's square brackets") << "[H⁺]" << "【H+】" << "1|【H+】";
    QTest::newRow("eponym without its accents") << "Ménière病" << "Meniere病" << "1|Meniere病";
    QTest::newRow("points of every eight hours") << "q8h" << "q.8h" << "1|q.8h";
    // No examiner could mark an answer without a stored one: kept as given,
    // neither right nor wrong.
    QTest::newRow("no stored answer") << "" << "肺泡" << "3|肺泡";
    QTest::newRow("a stored answer of blanks") << " \u3000" << "肺泡" << "3|肺泡";
    QTest::newRow("no stored answer, nothing typed") << "" << "" << "3|";
}

// An answer typed as the answer line shows it, with or without the blanks,
// commas and final full stop it is written with, or with any separator a
// user types between its blanks, is judged right and recorded so; the
// question comes back in that state.
void TestBLANKCellForm::typedAnswers()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, user);
    // The state is the part of user before the first "|", for example 1 from "1|肺泡".
    const int state = user.section(QLatin1Char('|'), 0, 0).toInt();
    CellFixture bank(freshAnswer(blankQuestion, stored));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    {
        auto group = CellFixture::group(blankGroup);
        CellPage<BLANKCellForm> page;
        page.fill(group.get(), Fill::Practice);
        QVERIFY(page.showActive());
        typeInto(page.cell, typed);
        // The box must hold exactly the typed keys before the press.
        QCOMPARE(answerBox(page.cell)->toPlainText(), typed);
        QTest::mouseClick(button(page.cell, "pushButton_showanswer"), Qt::LeftButton);
        QCOMPARE(page.cell->answerState(), state);
    }
    QTEST(userColumns(blankQuestion), "user");
    // One press gives one log entry with the state and the typed text.
    QCOMPARE(answerLog(blankQuestion), QStringLiteral("%1:%2").arg(state).arg(typed));
    auto group = CellFixture::group(blankGroup);
    CellPage<BLANKCellForm> page;
    page.fill(group.get(), Fill::Practice);
    QCOMPARE(page.cell->answerState(), state);
}

void TestBLANKCellForm::savedTextComesBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote, percent, underscore") << "O'Brien 50%_x";
    QTest::newRow("a tag") << "<b>x</b>";
    QTest::newRow("a lone angle bracket") << "a<b";
    QTest::newRow("two lines") << "第一行\n第二行";
}

// The text goes back as typed, so the next press records it unchanged.
void TestBLANKCellForm::savedTextComesBackExactly()
{
    QFETCH(QString, text);
    CellFixture bank(freshAnswer(blankQuestion, QStringLiteral("肺泡")));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    {
        auto group = CellFixture::group(blankGroup);
        CellPage<BLANKCellForm> page;
        page.fill(group.get(), Fill::Practice);
        // The text is set directly as plain text rather than typed, so line feeds and tags go in
        // unchanged; click() presses the button without a mouse event.
        answerBox(page.cell)->setPlainText(text);
        button(page.cell, "pushButton_showanswer")->click();
    }
    auto group = CellFixture::group(blankGroup);
    CellPage<BLANKCellForm> page;
    page.fill(group.get(), Fill::Practice);
    // After reloading, the box holds the text unchanged and the state is 2, since none of these
    // texts matches "肺泡".
    QCOMPARE(answerBox(page.cell)->toPlainText(), text);
    QCOMPARE(page.cell->answerState(), 2);
    button(page.cell, "pushButton_showanswer")->click();
    // Reloading logs nothing: the two identical entries come from the two presses.
    QCOMPARE(answerLog(blankQuestion), QStringLiteral("2:%1 2:%1").arg(text));
}

// The type's description above the stem; the keyword only in the question text.
void TestBLANKCellForm::fillShowsTheQuestion()
{
    // The statement gives group 107 the public text "气体交换", which is also the page's keyword.
    CellFixture bank({QStringLiteral("update tCateList set publicQueText = '气体交换' where cateListId = 107")});
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto group = CellFixture::group(blankGroup);
    CellPage<BLANKCellForm> page(QStringLiteral("气体交换"));
    page.fill(group.get(), Fill::Browse, 12);
    QCOMPARE(label(page.cell, "label_id")->text(), QStringLiteral("12"));
    // The stem is the type's description, then <br>, then the public text; only the title wraps
    // the keyword in a red font tag.
    QCOMPARE(label(page.cell, "textEdit_questiontypename")->text(), QStringLiteral("请在横线处填写正确答案。<br>气体交换"));
    QCOMPARE(label(page.cell, "textEdit_title")->text(),
             QStringLiteral("<font color=\"#FF0000\">气体交换</font>的场所是____。"));
    // Without freshAnswer, the fixture's saved text and its state 2 come back on fill.
    QCOMPARE(answerBox(page.cell)->toPlainText(), QStringLiteral("O'Brien 50%_x"));
    QCOMPARE(page.cell->answerState(), 2);
    // Until the answer is shown, the answer line stays hidden while the label named "label" shows.
    QVERIFY(shown(page.cell, "label"));
    QVERIFY(!shown(page.cell, "label_rigthanswer"));
}

// A paste of a web page's "10<sup>9</sup>/L" shows as its plain text, 109/L:
// the box shows what is judged and saved, never a 10⁹/L judged as 109/L.
void TestBLANKCellForm::pasteIsPlainText()
{
    // The stored answer has a raised 9, so the pasted plain "109/L" is judged wrong.
    CellFixture bank(freshAnswer(blankQuestion, QStringLiteral("10⁹/L")));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto group = CellFixture::group(blankGroup);
    CellPage<BLANKCellForm> page;
    page.fill(group.get(), Fill::Practice);
    QVERIFY(page.showActive());
    // The clipboard offers both an HTML superscript and plain text; QClipboard takes ownership of
    // the QMimeData.
    auto *copied = new QMimeData;
    copied->setHtml(QStringLiteral("10<sup>9</sup>/L"));
    copied->setText(QStringLiteral("109/L"));
    QApplication::clipboard()->setMimeData(copied);
    QTextEdit *box = answerBox(page.cell);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), QStringLiteral("109/L"));
    // QTextEdit writes a superscript in its HTML as vertical-align:super, so its absence shows
    // that no raised 9 came in with the paste.
    QVERIFY2(!box->toHtml().contains(QLatin1String("vertical-align:super")), qPrintable(box->toHtml()));
    QTest::mouseClick(button(page.cell, "pushButton_showanswer"), Qt::LeftButton);
    QCOMPARE(page.cell->answerState(), 2);
}

QTEST_MAIN(TestBLANKCellForm)
#include "tst_blankcellform.moc"
