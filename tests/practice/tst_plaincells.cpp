// What the true/false, fill-in and case-analysis cells share: the exam fill,
// favourite and note, the hidden error button, broken data and the form's
// own texts.
#include "BLANKCellForm.h"
#include "SIMPLE_CASE_EXPLAINECellForm.h"
#include "YNCellForm.h"

#include "CellFixture.h"
#include "LogCapture.h"
#include "NoteEditors.h"
#include "PlainCellKit.h"
#include "QuestionData.h"
#include "Resources.h"
#include "SqlRow.h"
#include "SqliteClass.h"

#include <QRadioButton>
#include <QtTest>
#include <memory>

namespace {

const char refuseUpdates[] = "create trigger refuse before update on tQue begin select raise(abort, 'refused'); end";

// One of the three cells, by question type, in a window.
struct AnyCell {
    QWidget window;
    PlainCellBase *cell = nullptr;

    explicit AnyCell(int queTypeId)
    {
        if (queTypeId == 11)
            cell = new YNCellForm;
        else if (queTypeId == 10)
            cell = new BLANKCellForm;
        else
            cell = new SIMPLE_CASE_EXPLAINECellForm;
        (new QVBoxLayout(&window))->addWidget(cell);
        cell->setStyle(cellSkin());
    }
    void fill(MainQuestion *group, Fill how, int number = 1)
    {
        if (how == Fill::Exam)
            cell->setExamData(number, QString::number(number), group);
        else
            cell->setData(number, group, how == Fill::Browse ? 1 : 0);
    }
    // Upper-case letters click an option, other keys go into the text box.
    void act(const QString &keys)
    {
        for (QChar key : keys) {
            if (key.isUpper())
                clickOption(cell, key);
            else
                typeInto(cell, key);
        }
    }
    // The checked option's letter, or the typed text.
    QString given() const
    {
        return qobject_cast<YNCellForm *>(cell) ? checkedOption(cell) : answerBox(cell)->toPlainText();
    }
    bool showActive() { return showActiveWindow(window); }
};

// Question 5008 of prediction paper 3 as the exam window gets it.
std::unique_ptr<MainQuestion> paperRecord()
{
    SqliteClass *store = SqliteClass::instance();
    QList<MainQuestion *> caught;
    const auto connection = QObject::connect(store, &SqliteClass::sendTalkQuesion,
                                             [&caught](int, QList<MainQuestion *> records) { caught += records; });
    store->loadPaperQuestions(3, 11);
    QObject::disconnect(connection);
    if (caught.isEmpty())
        return nullptr;
    std::unique_ptr<MainQuestion> first(caught.takeFirst());
    qDeleteAll(caught);
    return first;
}

// A group of the fixture bank, or the paper's question for group 0.
std::unique_ptr<MainQuestion> groupOrPaper(int cateListId)
{
    return cateListId == 0 ? paperRecord() : CellFixture::group(cateListId);
}

int typeOf(int cateListId)
{
    return cateListId == 0 ? 11 : sqlCount(QStringLiteral("select queTypeId from tCateList where cateListId = ?"), {cateListId});
}

// A practice cell on the group's question, on a bank that refuses every
// change of tQue where asked.
struct PracticeCell {
    CellFixture bank;
    std::unique_ptr<MainQuestion> record;
    AnyCell any;
    int queId = 0;

    PracticeCell(int group, bool refused)
        : bank(refused ? QStringList{QString::fromLatin1(refuseUpdates)} : QStringList()),
          record(CellFixture::group(group)), any(typeOf(group))
    {
        if (!record)
            return;
        queId = record->questions.first()->queId;
        any.fill(record.get(), Fill::Practice);
    }
};

} // namespace

class TestPlainCells : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initResources(); }

    void typedAnswerRule_data();
    void typedAnswerRule();
    void examFill_data();
    void examFill();
    void examRestore_data();
    void examRestore();
    void favourite_data();
    void favourite();
    void note_data();
    void note();
    void errorButtonHidden_data();
    void errorButtonHidden();
    void groupWithoutQuestions_data();
    void groupWithoutQuestions();
    void unfilledForm_data();
    void unfilledForm();
    void descriptionLine_data();
    void descriptionLine();
    void buttonStyles();
};

void TestPlainCells::typedAnswerRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("right");
    QTest::newRow("exact") << "0.70" << "0.70" << true;
    QTest::newRow("one digit changed") << "0.71" << "0.70" << false;
    QTest::newRow("blanks around") << " \t0.70 \n" << "0.70" << true;
    QTest::newRow("run of blanks") << "a   b" << "a b" << true;
    QTest::newRow("tab and line feed as blanks") << "a\t\nb" << "a b" << true;
    QTest::newRow("blank left out") << "ab" << "a b" << true;
    QTest::newRow("stored with blanks around") << "肺泡" << " 肺泡  " << true;
    QTest::newRow("full-width digits and point") << "０．７０" << "0.70" << true;
    QTest::newRow("full-width letters") << "ＡＴＰ" << "atp" << true;
    QTest::newRow("stored full-width") << "5%" << "５％" << true;
    QTest::newRow("ideographic space") << "肺\u3000泡" << "肺 泡" << true;
    QTest::newRow("Latin letters without case") << "Atp" << "aTP" << true;
    QTest::newRow("accented Latin without case") << "É" << "é" << true;
    QTest::newRow("Greek keeps its case") << "Β" << "β" << false;
    QTest::newRow("Chinese exact") << "肺泡" << "肺泡" << true;
    QTest::newRow("Chinese character changed") << "肺胞" << "肺泡" << false;
    QTest::newRow("empty against empty") << "" << "" << false;
    QTest::newRow("blanks against empty") << "  " << "" << false;
    QTest::newRow("empty against an answer") << "" << "0.70" << false;
    // Several blanks: the stored parts ("||" or a full-width blank) typed in
    // order with any separator a user types.
    QTest::newRow("two blanks, comma") << "肺泡,肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, full-width comma") << "肺泡，肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, enumeration comma") << "肺泡、肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, semicolon") << "肺泡;肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, full-width semicolon") << "肺泡；肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, blank") << "肺泡 肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, ideographic space") << "肺泡　肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, comma and blanks") << " 肺泡 , 肺泡管 " << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks, bars as stored") << "肺泡||肺泡管" << "肺泡||肺泡管" << true;
    QTest::newRow("two blanks stored with a full-width blank") << "a,b" << "a　b" << true;
    QTest::newRow("three blanks, mixed separators") << "ATP、ADP；AMP" << "atp||adp||amp" << true;
    QTest::newRow("three blanks, blanks") << "a b c" << "a||b||c" << true;
    QTest::newRow("a part with a blank of its own") << "left lung, right lung" << "left lung||right lung" << true;
    QTest::newRow("one part missing") << "肺泡" << "肺泡||肺泡管" << false;
    QTest::newRow("one part missing of three") << "a,b" << "a||b||c" << false;
    QTest::newRow("parts swapped") << "肺泡管,肺泡" << "肺泡||肺泡管" << false;
    QTest::newRow("one part more") << "a,b,c" << "a||b" << false;
    QTest::newRow("parts run together") << "ab" << "a||b" << false;
    QTest::newRow("one blank holding a comma, typed as stored") << "甲，乙" << "甲，乙" << true;
    // Real answers: blanks, commas and a final full stop are how it is
    // written, not what it says; the order and a point in a number are.
    QTest::newRow("Chinese and Latin typed without the blank") << "维生素B12" << "维生素 B12" << true;
    QTest::newRow("Chinese and Latin typed with a blank") << "维生素 B12" << "维生素B12" << true;
    // A full-width blank parts blanks, as the answer line shows them.
    QTest::newRow("Chinese and Latin with a full-width blank") << "维生素B12" << "维生素　B12" << false;
    QTest::newRow("Chinese and Latin with a full-width blank, typed apart") << "维生素 B12" << "维生素　B12" << true;
    QTest::newRow("formula typed without its blank") << "1,25-(OH)2D3" << "1,25-(OH) 2D3" << true;
    QTest::newRow("formula typed without the comma between its numbers") << "125-(OH)2D3" << "1,25-(OH) 2D3" << false;
    QTest::newRow("thousands without the comma") << "10000" << "10,000" << true;
    QTest::newRow("thousands with a full-width comma") << "10，000" << "10000" << true;
    QTest::newRow("thousands with a point") << "10.000" << "10,000" << false;
    QTest::newRow("final full stop left out") << "呼气" << "呼气。" << true;
    QTest::newRow("final full stop typed") << "呼气。" << "呼气" << true;
    QTest::newRow("final Latin full stop typed") << "呼气." << "呼气" << true;
    QTest::newRow("final full-width full stop typed") << "0.70．" << "0.70" << true;
    QTest::newRow("full stop inside the answer") << "呼气吸气" << "呼气。吸气" << false;
    QTest::newRow("a full stop alone") << "。" << "呼气" << false;
    QTest::newRow("pump typed without blanks") << "Na+,K+-ATP酶" << "Na+, K+-ATP酶" << true;
    QTest::newRow("pump, ions swapped") << "K+,Na+-ATP酶" << "Na+, K+-ATP酶" << false;
    QTest::newRow("decimal comma for a point") << "0,70" << "0.70" << false;
    QTest::newRow("digits of a decimal moved") << "0.07" << "0.70" << false;
    QTest::newRow("point left out") << "070" << "0.70" << false;
    QTest::newRow("two blanks with final full stops") << "呼气，吸气" << "呼气。||吸气。" << true;
    QTest::newRow("two blanks, one holding a blank") << "维生素B12，叶酸" << "维生素 B12||叶酸" << true;
    QTest::newRow("two blanks, one holding a comma") << "10000;20000" << "10,000||20,000" << true;
    QTest::newRow("two blanks of real answers swapped") << "叶酸,维生素B12" << "维生素 B12||叶酸" << false;
    QTest::newRow("two blanks split elsewhere") << "维生素,B12叶酸" << "维生素 B12||叶酸" << false;
    // Numbers: a decimal by its value, two numbers kept apart by a separator.
    QTest::newRow("decimal inside a term") << "pH7.4" << "pH7.40" << true;
    QTest::newRow("a point after a letter is no decimal point") << "B0.12" << "B.12" << false;
    QTest::newRow("a run of points is no decimal") << "2.3.10" << "2.3.1" << false;
    QTest::newRow("a number parted by a blank") << "1 5" << "15" << false;
    QTest::newRow("millions without their commas") << "1500000" << "1,500,000" << true;
    QTest::newRow("two blanks with thousands each") << "10,000;20,000" << "10,000||20,000" << true;
    QTest::newRow("range with the input method's double dash") << "60——100" << "60~100" << true;
    QTest::newRow("range with a Japanese wave dash") << "60~100" << "60〜100" << true;
    QTest::newRow("minus sign typed as a hyphen") << "-0.5" << "−0.5" << true;
    QTest::newRow("a sign left out") << "0.5" << "−0.5" << false;
    QTest::newRow("a range to a negative number") << "-3~3" << "-3~-3" << false;
    QTest::newRow("exponent of two digits with a caret") << "10^12/L" << "10¹²/L" << true;
    QTest::newRow("exponent of two digits run into the number") << "1012/L" << "10¹²/L" << false;
    QTest::newRow("negative exponent") << "mmol·L-1" << "mmol·L⁻¹" << true;
    QTest::newRow("square metres with a caret") << "1.73m^2" << "1.73m²" << true;
    QTest::newRow("an ion's charge with a caret") << "Ca^2+" << "Ca²⁺" << true;
    QTest::newRow("at most typed in two signs") << "PaO2<=60mmHg" << "PaO₂≤60mmHg" << true;
    QTest::newRow("at most in the Japanese input's sign") << "PaO2≦60mmHg" << "PaO₂≤60mmHg" << true;
    QTest::newRow("at most for less than") << "PaO2<60mmHg" << "PaO₂≤60mmHg" << false;
    QTest::newRow("stored with a zero-width space") << "肺泡" << "肺泡\u200b" << true;
    QTest::newRow("typed with a soft hyphen") << "肺\u00ad泡" << "肺泡" << true;
    // An ion's charge reads on the line, an exponent keeps its caret.
    QTest::newRow("charge of bicarbonate on the line") << "HCO3-" << "HCO3⁻" << true;
    QTest::newRow("charge of bicarbonate, subscript stored") << "HCO3⁻" << "HCO₃⁻" << true;
    QTest::newRow("charge of ammonium on the line") << "NH4+" << "NH4⁺" << true;
    QTest::newRow("charge of two on the line") << "SO42-" << "SO4²⁻" << true;
    QTest::newRow("charge of two with a caret") << "SO4^2-" << "SO4²⁻" << true;
    QTest::newRow("charge of a cell marker before a word") << "CD4+T细胞" << "CD4⁺T细胞" << true;
    QTest::newRow("charge of a cell marker typed raised") << "CD4⁺" << "CD4+" << true;
    QTest::newRow("charge of the other sign") << "NH4-" << "NH4⁺" << false;
    QTest::newRow("charge without its number") << "SO4-" << "SO4²⁻" << false;
    QTest::newRow("charge after a letter") << "Ca2+" << "Ca²⁺" << true;
    QTest::newRow("negative exponent on the line") << "10-3" << "10⁻³" << false;
    QTest::newRow("negative exponent with a caret") << "10^-3" << "10⁻³" << true;
    QTest::newRow("exponent run into the number") << "109/L" << "10⁹/L" << false;
    QTest::newRow("cube on the line") << "23" << "2³" << false;
    QTest::newRow("cube with a caret") << "2^3" << "2³" << true;
    QTest::newRow("square metres on the line") << "m2" << "m²" << true;
    QTest::newRow("exponent with blanks around the caret") << "10 ^ 9/L" << "10⁹/L" << true;
    QTest::newRow("cube with blanks around the caret") << "2 ^ 3" << "2³" << true;
    QTest::newRow("exponent with a blank for the caret") << "10 9/L" << "10⁹/L" << false;
    // A fraction's slash is a slash.
    QTest::newRow("half for a slash") << "½" << "1/2" << true;
    QTest::newRow("slash for a half") << "1/2" << "½" << true;
    QTest::newRow("slash for two thirds") << "2/3" << "⅔" << true;
    QTest::newRow("fraction upside down") << "2/1" << "½" << false;
    QTest::newRow("fraction upside down, slashes") << "2/1" << "1/2" << false;
    QTest::newRow("one and a half is not eleven halves") << "1½" << "11/2" << false;
    QTest::newRow("one and a half") << "1 1/2" << "1½" << true;
    // A Roman numeral standing alone is its number.
    QTest::newRow("type number in Arabic") << "2型糖尿病" << "Ⅱ型糖尿病" << true;
    QTest::newRow("type number in a Roman numeral") << "Ⅱ型糖尿病" << "2型糖尿病" << true;
    QTest::newRow("type number in letters for Arabic") << "II型" << "2型" << true;
    QTest::newRow("grade number in Arabic") << "4级" << "Ⅳ级" << true;
    QTest::newRow("grade number in letters") << "IV级" << "Ⅳ级" << true;
    QTest::newRow("eleven for two") << "11型" << "Ⅱ型" << false;
    QTest::newRow("three for two") << "3型" << "Ⅱ型" << false;
    QTest::newRow("small L for one") << "l型" << "Ⅰ型" << false;
    QTest::newRow("one in Arabic") << "1型" << "Ⅰ型" << true;
    QTest::newRow("factor nine") << "因子9" << "因子Ⅸ" << true;
    QTest::newRow("numeral after a word and a blank") << "CIN2级" << "CIN Ⅱ级" << true;
    QTest::newRow("numeral sign run into a word") << "CINⅡ级" << "CIN Ⅱ级" << true;
    QTest::newRow("letters of a word keep them") << "HIV" << "hiv" << true;
    QTest::newRow("letters of a word are no numeral") << "H4" << "HIV" << false;
    QTest::newRow("a lead is no numeral") << "51导联" << "V1导联" << false;
    QTest::newRow("a unit is no numeral") << "55" << "5V" << false;
    QTest::newRow("numeral after a number and a blank") << "3 IV级" << "3||Ⅳ级" << true;
    // So is one with the letter of a subtype or a stage after it.
    QTest::newRow("stage in letters") << "IIA期" << "ⅡA期" << true;
    QTest::newRow("stage in letters, small stage letter") << "IVa期" << "Ⅳa期" << true;
    QTest::newRow("stage of three in letters") << "IIIB期" << "ⅢB期" << true;
    QTest::newRow("stage with its number in letters") << "IB2期" << "ⅠB2期" << true;
    QTest::newRow("stage with a blank in letters") << "GP IIb/IIIa" << "GPⅡb/Ⅲa" << true;
    QTest::newRow("drug class in letters") << "Ia类" << "Ⅰa类" << true;
    QTest::newRow("activated factor in letters") << "因子IXa" << "因子Ⅸa" << true;
    QTest::newRow("activated factor twelve in letters") << "因子XIIa" << "因子Ⅻa" << true;
    QTest::newRow("stage in Arabic") << "2A期" << "ⅡA期" << true;
    QTest::newRow("another stage letter") << "IIB期" << "ⅡA期" << false;
    QTest::newRow("another stage number") << "IB1期" << "ⅠB2期" << false;
    QTest::newRow("another drug class") << "Ib类" << "Ⅰa类" << false;
    QTest::newRow("letters of a word with a numeral's letter keep them") << "1gA" << "IgA" << false;
    QTest::newRow("activated factor ten in letters is no number") << "因子10a" << "因子Xa" << false;
    QTest::newRow("x typed for times between blanks") << "4 x 10^9/L" << "4×10⁹/L" << true;
    QTest::newRow("ten for times") << "4 10 10^9/L" << "4×10⁹/L" << false;
    // Signs and ranges.
    QTest::newRow("plus of a number left out") << "-3~3mmol/L" << "-3～+3mmol/L" << true;
    QTest::newRow("plus of a number typed") << "+3" << "3" << true;
    QTest::newRow("charge left out") << "Na" << "Na+" << false;
    QTest::newRow("charge of a marker left out") << "CD4" << "CD4+" << false;
    QTest::newRow("unit once after a range") << "50~70%" << "50%～70%" << true;
    QTest::newRow("unit at both ends of a range") << "50%~70%" << "50~70%" << true;
    QTest::newRow("unit of a range left out") << "50~70" << "50%～70%" << false;
    QTest::newRow("unit of letters once after a range") << "5~10mg/kg" << "5mg/kg~10mg/kg" << true;
    QTest::newRow("units of a range that differ") << "5~10mm" << "5m~10mm" << false;
    QTest::newRow("range before a factor without brackets") << "4~10×10^9/L" << "(4～10)×10⁹/L" << true;
    QTest::newRow("range in brackets alone") << "4~10" << "(4～10)" << false;
    QTest::newRow("tilde for about is no minus") << "~2.5" << "-2.5" << false;
    QTest::newRow("tilde for about") << "～2.5" << "~2.5" << true;
    QTest::newRow("range with blanks around the tilde") << "60 ~ 100" << "60-100" << true;
    QTest::newRow("comma as the key parts two numbers") << "180,110" << "180、110" << true;
    QTest::newRow("comma as the key's two blanks") << "180,110" << "180||110" << true;
    QTest::newRow("two numbers run together") << "180110" << "180、110" << false;
    QTest::newRow("thousands comma as the key has none") << "1,500" << "1500" << true;
    QTest::newRow("thousands comma as the key has one") << "180,110" << "180110" << true;
    // The input method's full stop between two digits is a decimal point.
    QTest::newRow("full stop of the input method in a decimal") << "0。70" << "0.70" << true;
    QTest::newRow("full stop of the input method, by value") << "0。7" << "0.70" << true;
    QTest::newRow("full stop of the input method in a whole number") << "7。0" << "70" << false;
    // The letter X is a letter: of X-rays, the X chromosome and a karyotype.
    QTest::newRow("ten for the X of X-rays") << "10线" << "X线" << false;
    QTest::newRow("ten for the X chromosome") << "10染色体" << "X染色体" << false;
    QTest::newRow("ten for the X of a shape") << "10型腿" << "X型腿" << false;
    QTest::newRow("ten for the X of a karyotype") << "45,10" << "45,X" << false;
    QTest::newRow("twenty for the sex chromosomes") << "46,20" << "46,XX" << false;
    QTest::newRow("karyotype without its comma") << "46XX" << "46,XX" << true;
    QTest::newRow("karyotype of one X without its comma") << "45X" << "45,X" << true;
    // The numeral sign ten reads as the letter typed for it and as its number.
    QTest::newRow("letter X for the numeral sign ten") << "因子X" << "因子Ⅹ" << true;
    QTest::newRow("ten for the numeral sign ten") << "因子10" << "因子Ⅹ" << true;
    QTest::newRow("numeral sign ten for the letter X") << "第Ⅹ对脑神经" << "第x对脑神经" << true;
    QTest::newRow("nine for the numeral sign ten") << "因子9" << "因子Ⅹ" << false;
    QTest::newRow("numeral of X and I in letters") << "因子XII" << "因子Ⅻ" << true;
    QTest::newRow("numeral of I and X in letters") << "因子IX" << "因子9" << true;
    // A karyotype's gain keeps its plus; so does a sum.
    QTest::newRow("plus of a trisomy left out") << "47,XX,21" << "47,XX,+21" << false;
    QTest::newRow("trisomy without the comma before its plus") << "47,XX+21" << "47,XX,+21" << true;
    QTest::newRow("sum with a blank before the plus") << "3 +4" << "3+4" << true;
    QTest::newRow("sum without its plus") << "3 4" << "3+4" << false;
    QTest::newRow("plus of the second blank left out") << "-3,3" << "-3||+3" << true;
    // Times, exponents and arrows as a keyboard gives them.
    QTest::newRow("asterisk for times") << "4*10^9/L" << "4×10⁹/L" << true;
    QTest::newRow("asterisk for times after a range in brackets") << "(4~10) * 10^9/L" << "(4～10)×10⁹/L" << true;
    QTest::newRow("an asterisk is no letter X") << "*线" << "X线" << false;
    QTest::newRow("factor at both ends of a range") << "4×10^9~10×10^9/L" << "(4～10)×10⁹/L" << true;
    QTest::newRow("factor and unit at both ends of a range") << "4×10^9/L~10×10^9/L" << "(4～10)×10⁹/L" << true;
    QTest::newRow("factors of a range that differ") << "4×10^9~10×10^12/L" << "(4～10)×10⁹/L" << false;
    QTest::newRow("exponent in brackets after a caret") << "10^(-3)" << "10⁻³" << true;
    QTest::newRow("exponent in full-width brackets after a caret") << "10^（-3）" << "10⁻³" << true;
    QTest::newRow("exponent in brackets without a caret") << "10(-3)" << "10⁻³" << false;
    QTest::newRow("arrow typed in two signs") << "5'->3'" << "5′→3′" << true;
    QTest::newRow("arrow typed with a long shaft") << "5'-->3'" << "5′→3′" << true;
    QTest::newRow("arrow typed as a range") << "5'-3'" << "5′→3′" << false;
    QTest::newRow("arrow the other way") << "3'->5'" << "5′→3′" << false;
    // Title marks and quotes around a name or a term are how it is written.
    QTest::newRow("law without its title marks") << "执业医师法" << "《执业医师法》" << true;
    QTest::newRow("title marks typed") << "《传染病防治法》" << "传染病防治法" << true;
    QTest::newRow("term without its quotes") << "三早" << "“三早”" << true;
    QTest::newRow("term in straight quotes") << "\"三早\"" << "“三早”" << true;
    QTest::newRow("another law in title marks") << "《执业医师法》" << "《药品管理法》" << false;
}

// A typed answer is right when it reads as the stored one.
void TestPlainCells::typedAnswerRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QTEST(PlainCellBase::typedAnswerIsRight(typed, stored), "right");
}

void TestPlainCells::examFill_data()
{
    QTest::addColumn<int>("group");   // 0: question 5008 of prediction paper 3
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("signals");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("late");   // tried once the answer is shown
    QTest::newRow("fill-in 1010") << 107 << "ab<" << "6|2|a;6|2|ab;6|2|a" << 2 << "z";
    QTest::newRow("fill-in emptied") << 107 << "a<" << "6|2|a;6|0|" << 0 << "z";
    QTest::newRow("true/false 1011") << 108 << "BA" << "6|2|B;6|1|A" << 1 << "B";
    QTest::newRow("type 12, 1012") << 109 << "ab" << "6|2|a;6|2|ab" << 2 << "z";
    QTest::newRow("type 14 with stem, 1013") << 110 << "x" << "6|2|x" << 2 << "z";
    QTest::newRow("type 16, 1014") << 111 << "x<" << "6|2|x;6|0|" << 0 << "z";
    QTest::newRow("paper 3, 5008") << 0 << "BAA" << "6|2|B;6|1|A;6|1|A" << 1 << "B";
}

// The exam writes nothing: every change is reported for the exam to keep,
// and the answer is closed once shown.
void TestPlainCells::examFill()
{
    QFETCH(int, group);
    QFETCH(QString, actions);
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    const QString before = CellFixture::userData();
    const int logRows = sqlCount(QStringLiteral("select count(*) from tQueLog"));
    auto record = groupOrPaper(group);
    QVERIFY(record);
    record->questions.first()->userAnswer.clear();   // a drawn question is unanswered
    AnyCell any(typeOf(group));
    QSignalSpy spy(any.cell, &PlainCellBase::sendAnswerState);
    any.fill(record.get(), Fill::Exam, 7);
    QVERIFY(any.showActive());
    for (const char *hidden : {"pushButton_showanswer", "pushButton_mark", "pushButton_note", "pushButton_error",
                               "label_rigthanswer", "textEdit_prompt"})
        QVERIFY2(!shown(any.cell, hidden), hidden);
    QCOMPARE(label(any.cell, "label_id")->text(), QStringLiteral("7"));
    QCOMPARE(any.cell->answerState(), 0);
    QCOMPARE(any.cell->workMode(), int(QuestionCellBase::ExamMode));

    any.act(actions);
    QTEST(signalCalls(spy), "signals");
    QTEST(any.cell->answerState(), "state");
    const QString given = any.given();

    any.cell->showAnswer();
    QVERIFY(shown(any.cell, "label_rigthanswer"));
    QFETCH(QString, late);
    any.act(late);
    QTEST(signalCalls(spy), "signals");
    QTEST(any.cell->answerState(), "state");
    QCOMPARE(any.given(), given);
    QCOMPARE(CellFixture::userData(), before);
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQueLog")), logRows);
}

void TestPlainCells::examRestore_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("shownFirst");   // the exam shows its answers
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("change");   // what the user tries next
    QTest::newRow("true/false right") << 108 << "A" << false << 1 << "B";
    QTest::newRow("true/false wrong") << 108 << "B" << false << 2 << "A";
    QTest::newRow("paper question, answers shown") << 0 << "B" << true << 2 << "A";
    QTest::newRow("fill-in") << 107 << "O'Brien 50%_x" << false << 2 << "x";
    QTest::newRow("case, a tag, answers shown") << 110 << "<b>x</b>" << true << 2 << "x";
    QTest::newRow("case, nothing") << 109 << "" << false << 0 << "x";
}

// The exam window keeps its answers in the records and fills a new cell
// when the user comes back to a question; once it shows the answers it asks
// the cell before the fill, and the answer is closed.
void TestPlainCells::examRestore()
{
    QFETCH(int, group);
    QFETCH(QString, saved);
    QFETCH(bool, shownFirst);
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto record = groupOrPaper(group);
    QVERIFY(record);
    record->questions.first()->userAnswer = saved;
    AnyCell any(typeOf(group));
    QSignalSpy spy(any.cell, &PlainCellBase::sendAnswerState);
    if (shownFirst)
        any.cell->showAnswer();
    any.fill(record.get(), Fill::Exam, 2);
    QVERIFY(any.showActive());
    QCOMPARE(any.given(), saved);
    QTEST(any.cell->answerState(), "state");
    QCOMPARE(shown(any.cell, "label_rigthanswer"), shownFirst);
    QFETCH(QString, change);
    any.act(change);
    QCOMPARE(any.given() == saved, shownFirst);
    QCOMPARE(spy.count() == 0, shownFirst);
}

void TestPlainCells::favourite_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("stored");
    QTest::newRow("true/false, set") << 108 << false << "未收藏" << "已收藏" << "1";
    QTest::newRow("case, a favourite, cleared") << 110 << false << "已收藏" << "未收藏" << "0";
    QTest::newRow("fill-in, write refused") << 107 << true << "未收藏" << "未收藏" << "0";
}

void TestPlainCells::favourite()
{
    QFETCH(int, group);
    QFETCH(bool, refused);
    PracticeCell practice(group, refused);
    QVERIFY2(practice.record, qPrintable(practice.bank.error()));
    QVERIFY(practice.any.showActive());
    QPushButton *mark = button(practice.any.cell, "pushButton_mark");
    QTEST(mark->text(), "before");
    LogCapture log;
    QTest::mouseClick(mark, Qt::LeftButton);
    QTEST(mark->text(), "after");
    QCOMPARE(mark->isChecked(), mark->text() == QStringLiteral("已收藏"));
    QCOMPARE(mark->styleSheet(), PlainCellBase::buttonStyle(mark->isChecked(), cellSkin()));
    QTEST(sqlRow(QStringLiteral("select userFav from tQue where queId = ?"), {practice.queId}).value(0), "stored");
    QCOMPARE(log.contains(QStringLiteral("[Error:]")), refused);
}

void TestPlainCells::note_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("fill-in, saved") << 107 << false << "已有笔记" << "it's \"注意\"";
    QTest::newRow("true/false, save refused") << 108 << true << "添加笔记" << "NULL";
}

void TestPlainCells::note()
{
    QFETCH(int, group);
    QFETCH(bool, refused);
    PracticeCell practice(group, refused);
    QVERIFY2(practice.record, qPrintable(practice.bank.error()));
    QPushButton *noteButton = button(practice.any.cell, "pushButton_note");
    QCOMPARE(noteButton->text(), QStringLiteral("添加笔记"));
    noteButton->click();
    QCOMPARE(noteEditors().size(), 1);
    LogCapture log;
    saveInEditor(noteEditors().first(), QStringLiteral("it's \"注意\""));
    QTEST(noteButton->text(), "shown");
    QTEST(sqlRow(QStringLiteral("select userNote from tQue where queId = ?"), {practice.queId}).value(0), "stored");
    QCOMPARE(log.contains(QStringLiteral("[Error:]")), refused);
}

void TestPlainCells::errorButtonHidden_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("fill");
    for (int group : {107, 108, 109}) {
        for (Fill fill : {Fill::Practice, Fill::Browse, Fill::Exam})
            QTest::addRow("group %d, fill %d", group, int(fill)) << group << int(fill);
    }
}

void TestPlainCells::errorButtonHidden()
{
    QFETCH(int, group);
    QFETCH(int, fill);
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto record = CellFixture::group(group);
    AnyCell any(typeOf(group));
    any.fill(record.get(), Fill(fill));
    QVERIFY(any.showActive());
    any.cell->showAnswer();
    QVERIFY(!shown(any.cell, "pushButton_error"));
}

void TestPlainCells::groupWithoutQuestions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("fill");
    QTest::addColumn<bool>("nullGroup");
    for (int type : {10, 11, 12}) {
        for (Fill fill : {Fill::Practice, Fill::Browse, Fill::Exam})
            QTest::addRow("type %d, fill %d", type, int(fill)) << type << int(fill) << false;
        QTest::addRow("type %d, no group", type) << type << 0 << true;
    }
}

// Nothing to answer and nothing to write: every input and button is gone.
void TestPlainCells::groupWithoutQuestions()
{
    QFETCH(int, type);
    QFETCH(int, fill);
    QFETCH(bool, nullGroup);
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    const QString before = CellFixture::userData();
    MainQuestion empty;
    empty.queTypeId = type;
    AnyCell any(type);
    QSignalSpy spy(any.cell, &PlainCellBase::sendAnswerState);
    any.fill(nullGroup ? nullptr : &empty, Fill(fill), 3);
    QVERIFY(any.showActive());
    any.cell->showAnswer();
    QCOMPARE(label(any.cell, "label_id")->text(), QStringLiteral("3"));
    for (const char *name : {"pushButton_showanswer", "pushButton_mark", "pushButton_note", "pushButton_error",
                             "label_rigthanswer", "textEdit_prompt", "radioButton", "radioButton_2", "textEdit_answer"}) {
        if (QWidget *widget = child(any.cell, name))
            QVERIFY2(!widget->isVisibleTo(any.cell), name);
    }
    QCOMPARE(any.cell->answerState(), 0);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(CellFixture::userData(), before);
}

void TestPlainCells::unfilledForm_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("true/false") << 11;
    QTest::newRow("fill-in") << 10;
    QTest::newRow("case analysis") << 12;
}

void TestPlainCells::unfilledForm()
{
    QFETCH(int, type);
    AnyCell any(type);
    QCOMPARE(label(any.cell, "label_id")->text(), QStringLiteral("111"));
    QCOMPARE(button(any.cell, "pushButton_showanswer")->text(), QStringLiteral("显示答案"));
    QCOMPARE(button(any.cell, "pushButton_mark")->text(), QStringLiteral("收藏本题"));
    QCOMPARE(button(any.cell, "pushButton_note")->text(), QStringLiteral("添加笔记"));
    QVERIFY(!shown(any.cell, "pushButton_error"));
    QVERIFY(!shown(any.cell, "label_rigthanswer"));
    QVERIFY(!shown(any.cell, "textEdit_prompt"));
    if (type == 11) {
        QCOMPARE(any.cell->findChild<QRadioButton *>(QStringLiteral("radioButton"))->text(), QStringLiteral("A.正确"));
        QCOMPARE(any.cell->findChild<QRadioButton *>(QStringLiteral("radioButton_2"))->text(), QStringLiteral("B.错误"));
    }
    if (type == 10)
        QCOMPARE(label(any.cell, "label")->text(), QStringLiteral("请填写答案："));
}

void TestPlainCells::descriptionLine_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("line");
    const QString stem = QStringLiteral("update tCateList set publicQueText = '题干' where cateListId = %1");
    QTest::newRow("fill-in, description only") << 107 << QStringList() << "请在横线处填写正确答案。";
    QTest::newRow("fill-in, description and stem") << 107 << QStringList{stem.arg(107)} << "请在横线处填写正确答案。<br>题干";
    QTest::newRow("case, no type record")
        << 109 << QStringList{stem.arg(109), QStringLiteral("delete from tQueType where queTypeId = 12")} << "题干";
    QTest::newRow("case, empty description")
        << 109 << QStringList{QStringLiteral("update tQueType set memo = '' where queTypeId = 12")} << "";
    QTest::newRow("true/false, the stem alone") << 108 << QStringList{stem.arg(108)} << "题干";
}

void TestPlainCells::descriptionLine()
{
    QFETCH(int, group);
    QFETCH(QStringList, sql);
    CellFixture bank(sql);
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto record = CellFixture::group(group);
    AnyCell any(typeOf(group));
    any.fill(record.get(), Fill::Practice);
    QTEST(label(any.cell, "textEdit_questiontypename")->text(), "line");
}

// The filled look of these cells keeps the skin colour under the pointer;
// the outlined look is the one every cell shares.
void TestPlainCells::buttonStyles()
{
    const QString skin = QStringLiteral("255,127,167,255");
    const QString filled = QStringLiteral(
        "QPushButton{border-radius:5px;min-height:25px;min-width:90px;max-height:25px;max-width:90px;font: 75 11pt "
        "\"微软雅黑\";color: rgb(255, 255, 255);background-color: rgb(255,127,167,255);border:1px solid  "
        "rgb(255,127,167,255);}QPushButton:hover{border:1px solid  rgb(120, 120, 120);color: rgb(120, 120, 120);}");
    const QString outlined = QuestionCellBase::buttonStyle(false, skin, QuestionCellBase::FilledHover::WhiteGround);
    CellFixture bank({QStringLiteral("update tQue set userNote = '笔记' where queId = 1013")});
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto record = CellFixture::group(110);   // 1013: a favourite, now with a note
    SIMPLE_CASE_EXPLAINECellForm cell;
    cell.setStyle(skin);
    QCOMPARE(button(&cell, "pushButton_showanswer")->styleSheet(), outlined);
    QCOMPARE(button(&cell, "pushButton_error")->styleSheet(), outlined);
    cell.setData(1, record.get(), 0);
    QCOMPARE(button(&cell, "pushButton_mark")->text(), QStringLiteral("已收藏"));
    QCOMPARE(button(&cell, "pushButton_mark")->styleSheet(), filled);
    QCOMPARE(button(&cell, "pushButton_note")->text(), QStringLiteral("已有笔记"));
    QCOMPARE(button(&cell, "pushButton_note")->styleSheet(), filled);
    QCOMPARE(PlainCellBase::buttonStyle(true, skin), filled);
    QCOMPARE(label(&cell, "label_id")->styleSheet(), QStringLiteral("font: 75 28pt \"微软雅黑\";color: rgb(255,127,167,255);"));
}

QTEST_MAIN(TestPlainCells)
#include "tst_plaincells.moc"
