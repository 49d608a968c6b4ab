// Bank text with "<", "&" and picture names through one cell of each type, in
// practice, browse and exam: every label shows the text as it was typed, its
// pictures as pictures.
#include "B1CellForm.h"
#include "B1CellOptionForm.h"
#include "BLANKCellForm.h"
#include "CellFixture.h"
#include "MainQuestion.h"
#include "OptionData.h"
#include "QueTypeData.h"
#include "QuestionCellForm.h"
#include "QuestionData.h"
#include "Resources.h"
#include "SIMPLE_CASE_EXPLAINECellForm.h"
#include "ShownText.h"
#include "YNCellForm.h"

#include <QLabel>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// In the expected text each picture stands as this one character, with the picture's file name
// listed apart in images: the bank text "<0.5 [img50.png]" is expected as "<0.5 " followed by it,
// with images {img50.png}.
const QChar picture = QChar::ObjectReplacementCharacter;

// A group of the type whose every text, the type's description included,
// is the bank text; two options, both the text too.
struct TextGroup {
    // group.queType is set to this member's address, so that pointer is only good inside the same
    // TextGroup object.
    QueTypeData type;
    MainQuestion group;

    // Builds questions 1001 and 1002, each with options A and B. The text goes into the type's
    // description, the group's public text, and each question's text, answer, prompt and option
    // text, so any label a cell fills from them must show it. The type id is set both in the field
    // and through setQueType.
    TextGroup(int queTypeId, const QString &text)
    {
        type.queTypeId = queTypeId;
        type.queTypeName = QStringLiteral("题型");
        type.memo = text;
        group.cateListId = 1;
        group.queTypeId = queTypeId;
        group.setQueType(queTypeId);
        group.queType = &type;
        group.publicQueText = text;
        for (int queId : {1001, 1002}) {
            auto *question = new QuestionData;
            question->queId = queId;
            question->queText = text;
            question->answer = text;
            question->prompt = text;
            for (const char *letter : {"A", "B"}) {
                auto *option = new OptionData;
                option->optName = QLatin1String(letter);
                option->optText = text;
                question->options << option;
            }
            group.questions << question;
        }
    }
    // Question 1001, the first of the two the constructor adds, so the list is not empty here.
    QuestionData *first() const { return group.questions.first(); }
};

// What the labels show beside what they should, one line per label.
struct Reading {
    // Filled in step with expected: each call adds one line to both, so the last QCOMPARE checks
    // every label of a row in one comparison.
    QStringList shown;
    QStringList expected;

    // Each line reads "where: text images", with images joined by commas. For example, the picture
    // row's choice stem is expected as "choice stem: <0.5 " plus the picture character, then "
    // img50.png". With no images, both sides end in a blank.
    void label(const QString &where, const QLabel *label, const QString &text, const QStringList &images = {})
    {
        const ShownText read = shownLabel(label);
        shown << QStringLiteral("%1: %2 %3").arg(where, read.text, read.images.join(QLatin1Char(',')));
        expected << QStringLiteral("%1: %2 %3").arg(where, text, images.join(QLatin1Char(',')));
    }
};

// Looks for the label by object name anywhere under cell; findChild gives null when no such QLabel
// exists.
QLabel *named(QWidget *cell, const char *name)
{
    return cell->findChild<QLabel *>(QLatin1String(name));
}

// Rich text makes no line of a line feed: a text set as it is reads in one line.
QString asOneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

class TestBankText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellsShowTextAsWritten_data();
    void cellsShowTextAsWritten();

private:
    std::unique_ptr<CellFixture> bank;
};

// The fixture is opened once and held in bank for every row. When it fails to open, the test case
// stops with the fixture's own error.
void TestBankText::initTestCase()
{
    initResources();
    bank = std::make_unique<CellFixture>();
    QVERIFY2(bank->isOpen(), qPrintable(bank->error()));
}

void TestBankText::cellsShowTextAsWritten_data()
{
    // text is the bank text put into every field, shown is what a label should read, and images
    // lists the pictures it should hold, in order.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("images");

    const QStringList none;
    const QStringList one{QStringLiteral("img50.png")};
    QTest::newRow("less than") << "休克时收缩压<90mmHg。" << "休克时收缩压<90mmHg。" << none;
    QTest::newRow("a tag in the text") << "a<b>c" << "a<b>c" << none;
    QTest::newRow("ampersand") << "&" << "&" << none;
    QTest::newRow("a break typed") << "<br>" << "<br>" << none;
    // A picture name right after a less-than sign still becomes a picture.
    QTest::newRow("less than before a picture") << "<0.5 [img50.png]" << QStringLiteral("<0.5 ") + picture << one;
    QTest::newRow("less than before a line break")
        << "血压<90/60mmHg\n补液" << "血压<90/60mmHg\n补液" << none;
    QTest::newRow("picture after a less than") << "P<[img50.png]" << QStringLiteral("P<") + picture << one;
    // A name reaching outside the images folder stays as typed text and gives no picture.
    QTest::newRow("outside the images folder") << "[../outside.png]" << "[../outside.png]" << none;
}

void TestBankText::cellsShowTextAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QStringList, images);
    // Line feeds are dropped here rather than turned into blanks, for the option and sub-question
    // titles. "血压<90/60mmHg\n补液" gives "血压<90/60mmHg补液" here but "血压<90/60mmHg 补液" in rawLine.
    const QString inOneLine = QString(shown).remove(QLatin1Char('\n'));
    const QString rawLine = asOneLine(text);
    Reading reading;

    // Choice: practice, browse with a keyword that names a tag, exam.
    for (int cellMode : {0, 1}) {
        // cellMode 0 is practice and 1 is browse, as passed to setQuestion. The keyword "br" also
        // occurs in the "<br>" row, whose labels are still expected to read "<br>".
        const QString where = cellMode == 0 ? QStringLiteral("choice") : QStringLiteral("choice browsed");
        TextGroup data(2, text);
        QuestionCellForm cell;
        cell.setKeyword(QStringLiteral("br"));
        cell.setQuestion(1, &data.group, data.first(), data.first()->options, cellMode);
        cell.showAnswer();
        reading.label(where + " stem", named(&cell, "textEdit_questiontypename"), shown, images);
        reading.label(where + " title", named(&cell, "textEdit_title"), shown, images);
        auto *table = cell.findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
        // Table row 1 holds option B, the second one added; its label shows the name, a full stop
        // and the text on one line.
        reading.label(where + " option", named(table->cellWidget(1, 0), "label_text"), "B." + inOneLine, images);
        reading.label(where + " analysis", named(&cell, "textEdit_prompt"), "题目解析:" + shown, images);
        // The answer label is expected with no pictures and with picture names left as written,
        // for example "正确答案: <0.5 [img50.png]".
        reading.label(where + " answer", named(&cell, "label_rigthanswer"), "正确答案: " + rawLine);
    }
    {
        TextGroup data(3, text);
        QuestionCellForm cell;
        // The number "7" shows in the title as "(7) "; only the stem, title and option A are read,
        // since no answer is shown.
        cell.setExamQuestion(2, QStringLiteral("7"), 6, &data.group, data.first(), data.first()->options);
        reading.label("choice exam stem", named(&cell, "textEdit_questiontypename"), shown, images);
        reading.label("choice exam title", named(&cell, "textEdit_title"), "(7) " + shown, images);
        auto *table = cell.findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
        reading.label("choice exam option", named(table->cellWidget(0, 0), "label_text"), "A." + inOneLine, images);
    }

    // Shared options: the stem, the option table and each sub-question.
    for (int fillMode : {0, 1, 2}) {
        const QString where = QStringLiteral("shared options %1").arg(fillMode);
        TextGroup data(7, text);
        B1CellForm cell;
        cell.setKeyword(QStringLiteral("lt"));
        cell.setData(2, QStringLiteral("7"), 7, &data.group, fillMode);
        cell.showAllAnswers();
        if (fillMode != 1)
            reading.label(where + " stem", named(&cell, "textEdit_questiontypename"), shown, images);
        auto *table = cell.findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
        // Here the cell widget is the label itself. Unlike a choice option, it keeps line feeds
        // and puts a blank after "B.".
        reading.label(where + " option table", qobject_cast<QLabel *>(table->cellWidget(1, 0)), "B. " + shown, images);
        const QList<B1CellOptionForm *> subs = cell.findChildren<B1CellOptionForm *>();
        QCOMPARE(subs.size(), 2);
        // Only fill modes 1 and 2 number the sub-question, using the "7" given to setData.
        const QString number = fillMode == 0 ? QString() : QStringLiteral("(7) ");
        reading.label(where + " sub-question", named(subs.first(), "label_title"), number + inOneLine, images);
        reading.label(where + " analysis", named(subs.first(), "textEdit_prompt"), "解析:" + shown, images);
        reading.label(where + " answer", named(subs.first(), "label_rigthanswer"), "正确答案: " + rawLine);
    }

    // True/false, fill-in and case analysis, in practice, browse and exam.
    for (const QString &how : {QStringLiteral("practice"), QStringLiteral("browse"), QStringLiteral("exam")}) {
        // Exam goes through setExamData with number "1"; practice and browse go through setData
        // with mode 0 or 1. The keyword "img" occurs in every picture name, yet the expected texts
        // still show pictures.
        const auto fill = [&how](PlainCellBase &cell, MainQuestion *group) {
            cell.setKeyword(QStringLiteral("img"));
            if (how == QLatin1String("exam"))
                cell.setExamData(1, QStringLiteral("1"), group);
            else
                cell.setData(1, group, how == QLatin1String("browse") ? 1 : 0);
            cell.showAnswer();
        };
        const auto common = [&](PlainCellBase &cell, const QString &kind, const QString &stem,
                                const QStringList &stemImages) {
            const QString where = kind + QLatin1Char(' ') + how;
            reading.label(where + " stem", named(&cell, "textEdit_questiontypename"), stem, stemImages);
            reading.label(where + " title", named(&cell, "textEdit_title"), shown, images);
            reading.label(where + " analysis", named(&cell, "textEdit_prompt"), "解析:" + shown, images);
        };
        // Fill-in and case stems are expected as the type's description and the public text, each
        // the bank text, one line apart, so their pictures come twice.
        const QString twoLines = shown + QLatin1Char('\n') + shown;
        const QStringList twoImages = images + images;
        {
            TextGroup data(11, text);
            YNCellForm cell;
            fill(cell, &data.group);
            common(cell, QStringLiteral("true/false"), shown, images);
            reading.label("true/false " + how + " answer", named(&cell, "label_rigthanswer"), "正确答案: " + rawLine);
        }
        {
            TextGroup data(10, text);
            BLANKCellForm cell;
            fill(cell, &data.group);
            common(cell, QStringLiteral("fill-in"), twoLines, twoImages);
            reading.label("fill-in " + how + " answer", named(&cell, "label_rigthanswer"), "正确答案: " + rawLine);
        }
        {
            TextGroup data(14, text);
            SIMPLE_CASE_EXPLAINECellForm cell;
            fill(cell, &data.group);
            common(cell, QStringLiteral("case"), twoLines, twoImages);
            // The case answer is expected like the title, with pictures, not as the one-line raw
            // text of the other answer labels.
            reading.label("case " + how + " answer", named(&cell, "label_rigthanswer"), "正确答案: " + shown, images);
        }
    }
    // Compares every line gathered above; each line starts with the label it came from.
    QCOMPARE(reading.shown, reading.expected);
}

QTEST_MAIN(TestBankText)
#include "tst_banktext.moc"
