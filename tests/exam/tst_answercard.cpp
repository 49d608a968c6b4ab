// The answer card: numbered buttons and the sections that hold them, driven
// by clicks on the real buttons.
#include "LabelForm.h"
#include "NewTalkExamCell.h"

#include "Resources.h"
#include "ShownText.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Resource images that the fold button's icon is compared with, pixel by pixel.
const QString arrowDown = QStringLiteral(":/machine/images/machine/arrow_down.png");
const QString arrowUp = QStringLiteral(":/machine/images/machine/arrow_up.png");

QList<LabelForm *> numberButtons(NewTalkExamCell &section)
{
    return section.findChildren<LabelForm *>();
}

// Inner push button of a number button. Its text and style sheet are what the tests check.
QPushButton *pushButtonOf(LabelForm *label)
{
    return label->findChild<QPushButton *>(QStringLiteral("pushButton"));
}

// Adds buttons with ids 0.. and the given number texts.
void fill(NewTalkExamCell &section, const QStringList &numbers)
{
    // Each pending number is taken by the next addNumber, so the text must be set first. Ids equal
    // positions.
    for (int id = 0; id < numbers.size(); ++id) {
        section.setPendingNumber(numbers.at(id));
        section.addNumber(id);
    }
}

// "1" up to count; a count of 0 gives an empty list.
QStringList wholeNumbers(int count)
{
    QStringList numbers;
    for (int i = 1; i <= count; ++i)
        numbers.append(QString::number(i));
    return numbers;
}

// Renders the icon at the image's own size and converts both sides to premultiplied ARGB, so a
// difference in format alone does not fail the comparison.
bool iconShows(const QIcon &icon, const QString &path)
{
    const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == expected;
}

QList<int> states(NewTalkExamCell &section)
{
    QList<int> result;
    // findChildren follows creation order, which is button order here.
    for (LabelForm *label : numberButtons(section))
        result.append(label->state());
    return result;
}

} // namespace

// Each test builds its own section or label, so no state is shared between rows.
class TestAnswerCard : public QObject
{
    Q_OBJECT
private slots:
    // Loads the resources, so the arrow images and the styled buttons can be read.
    void initTestCase() { initResources(); }

    // A two-digit sub-number loses its leading zero: "12.01" shows as "12.1", while "12.10" stays
    // as it is.
    void numberText_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sub-number 01") << "12.01" << "12.1";
        QTest::newRow("sub-number 09") << "12.09" << "12.9";
        QTest::newRow("sub-number 10") << "12.10" << "12.10";
        QTest::newRow("sub-number 11") << "12.11" << "12.11";
        QTest::newRow("whole number") << "12" << "12";
        QTest::newRow("after a whole number") << "26.03" << "26.3";
    }
    void numberText()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        NewTalkExamCell section;
        // Section index 2 and id 7 must come back unchanged in the section's signal.
        section.setSectionIndex(2);
        section.setPendingNumber(given);
        section.addNumber(7);
        LabelForm *label = numberButtons(section).value(0);
        QVERIFY(label);
        QCOMPARE(pushButtonOf(label)->text(), shown);
        QCOMPARE(label->text(), shown);

        QSignalSpy clicked(label, SIGNAL(sendClecked(int,QString)));
        QSignalSpy asked(&section, SIGNAL(sendNewTalkExam(int,int,QString)));
        // Shown, so that the mouse click reaches a visible button.
        section.show();
        QTest::mouseClick(pushButtonOf(label), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0), (QVariantList{7, shown}));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0), (QVariantList{2, 7, shown}));
        // A new button is in state 0, so its shown text counts as unanswered.
        QCOMPARE(section.unansweredNumbers(), QStringList{shown});
    }

    // An unknown state such as 7 leaves rgb() empty, and its painted colour is not checked.
    void stateSheetAndColour_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QColor>("painted");
        QTest::newRow("not answered") << 0 << "224,224,224,255" << QColor(224, 224, 224);
        QTest::newRow("current") << 1 << "255,96,0,255" << QColor(255, 96, 0);
        QTest::newRow("answered") << 2 << "41,157,216,255" << QColor(41, 157, 216);
        QTest::newRow("unknown") << 7 << "" << QColor();
    }
    void stateSheetAndColour()
    {
        QFETCH(int, state);
        QFETCH(QString, color);
        QFETCH(QColor, painted);
        LabelForm label;
        label.setNumberText(QStringLiteral("1"));
        label.setState(state);
        QCOMPARE(label.state(), state);
        QCOMPARE(pushButtonOf(&label)->styleSheet(),
                 QStringLiteral("border:1px solid rgb(131,131,131,255);font: 75 11pt \"微软雅黑\";"
                                "background-color:rgb(%1);").arg(color));
        if (!painted.isValid())
            return;
        // The colour must reach the screen, inside the 1-pixel border and
        // away from the text.
        const QImage shot = label.grab().toImage();
        // Pixel (3,3) lies inside the 1-pixel border and away from the centred text.
        QCOMPARE(shot.pixelColor(3, 3), painted);
    }

    // Five to a row, so the button at index n-1 sits at row (n-1)/5 and column (n-1)%5. For
    // example, 11 buttons put the last at row 2, column 0.
    void gridPlacesFiveToARow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("lastColumn");
        QTest::newRow("one") << 1 << 0 << 0;
        QTest::newRow("five") << 5 << 0 << 4;
        QTest::newRow("six starts row two") << 6 << 1 << 0;
        QTest::newRow("eleven starts row three") << 11 << 2 << 0;
    }
    void gridPlacesFiveToARow()
    {
        QFETCH(int, count);
        QFETCH(int, lastRow);
        QFETCH(int, lastColumn);
        NewTalkExamCell section;
        fill(section, wholeNumbers(count));
        QCOMPARE(section.questionCount(), count);
        auto *grid = section.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
        QVERIFY(grid);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        // last() is the newest button, because findChildren follows creation order.
        grid->getItemPosition(grid->indexOf(numberButtons(section).last()), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, lastRow);
        QCOMPARE(column, lastColumn);
        QCOMPARE(rowSpan, 1);
        QCOMPARE(columnSpan, 1);
    }

    // clickNumber is called directly rather than through the mouse. Each call must add exactly one
    // signal, carrying section index 1, the id and the shown text.
    void clickNumberSendsEachButtonsIdAndText()
    {
        NewTalkExamCell section;
        section.setSectionIndex(1);
        const QStringList numbers{"25", "26.01", "26.02", "26.10", "27.01", "27.02"};
        fill(section, numbers);
        QSignalSpy asked(&section, SIGNAL(sendNewTalkExam(int,int,QString)));
        const QStringList shown{"25", "26.1", "26.2", "26.10", "27.1", "27.2"};
        for (int k = 0; k < numbers.size(); ++k) {
            section.clickNumber(k);
            QCOMPARE(asked.count(), k + 1);
            QCOMPARE(asked.last(), (QVariantList{1, k, shown.at(k)}));
        }
        // A click never changes a button's state: only the exam window does.
        QCOMPARE(states(section), (QList<int>{0, 0, 0, 0, 0, 0}));
    }

    // The states 0, 1, 2, 0, 2, 1 leave only indices 0 and 3 unanswered, listed in shown form as
    // "1" and "26.1". Setting those two to non-zero empties the list.
    void unansweredListsOnlyStateZero()
    {
        NewTalkExamCell section;
        fill(section, {"1", "2", "3", "26.01", "26.02", "26.03"});
        const QList<int> given{0, 1, 2, 0, 2, 1};
        for (int k = 0; k < given.size(); ++k)
            section.setNumberState(k, given.at(k));
        QCOMPARE(states(section), given);
        QCOMPARE(section.unansweredNumbers(), (QStringList{"1", "26.1"}));
        section.setNumberState(0, 2);
        section.setNumberState(3, 1);
        QCOMPARE(section.unansweredNumbers(), QStringList());
    }

    // An empty section gives empty strings. The last text is given in shown form, so "61.02" reads
    // as "61.2".
    void firstAndLastNumberTexts()
    {
        NewTalkExamCell section;
        QCOMPARE(section.firstNumberText(), QString());
        QCOMPARE(section.lastNumberText(), QString());
        fill(section, {"60", "61.01", "61.02"});
        QCOMPARE(section.firstNumberText(), QStringLiteral("60"));
        QCOMPARE(section.lastNumberText(), QStringLiteral("61.2"));
    }

    void freshSectionLooksAsDesigned()
    {
        NewTalkExamCell section;
        // Before setTitle, the label still holds its designer text.
        QCOMPARE(section.findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("TextLabel"));
        section.setTitle(QStringLiteral("单项选择题(A1型题)"));
        QCOMPARE(section.findChild<QLabel *>(QStringLiteral("label_title"))->text(),
                 QStringLiteral("单项选择题(A1型题)"));
        auto *fold = section.findChild<QToolButton *>(QStringLiteral("toolButton"));
        QVERIFY(fold->isCheckable());
        QVERIFY(!fold->isChecked());
        QVERIFY(iconShows(fold->icon(), arrowDown));
        QCOMPARE(section.questionCount(), 0);
    }

    // A part's name from the bank reads as written.
    void titleAsWritten()
    {
        NewTalkExamCell section;
        section.setTitle(QStringLiteral("a<b>c型题"));
        // shownLabel's text must match the given title literally, so the angle brackets may not be
        // taken as markup.
        QCOMPARE(shownLabel(section.findChild<QLabel *>(QStringLiteral("label_title"))).text, QStringLiteral("a<b>c型题"));
    }

    // States k % 3 give all three kinds. Waiting for exposure makes isVisible reflect the real
    // screen state.
    void collapseAndExpandKeepButtonsAndStates()
    {
        NewTalkExamCell section;
        fill(section, wholeNumbers(7));
        for (int k = 0; k < 7; ++k)
            section.setNumberState(k, k % 3);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        auto *fold = section.findChild<QToolButton *>(QStringLiteral("toolButton"));
        auto *numberArea = section.findChild<QWidget *>(QStringLiteral("widget_2"));
        auto *header = section.findChild<QWidget *>(QStringLiteral("widget"));
        const QList<int> before = states(section);

        // The first click checks the fold button and hides widget_2 while the header stays
        // visible. The second click restores everything, with the count and states unchanged.
        QTest::mouseClick(fold, Qt::LeftButton);
        QVERIFY(fold->isChecked());
        QVERIFY(!numberArea->isVisible());
        QVERIFY(header->isVisible());
        QVERIFY(iconShows(fold->icon(), arrowUp));
        QCOMPARE(section.questionCount(), 7);

        QTest::mouseClick(fold, Qt::LeftButton);
        QVERIFY(!fold->isChecked());
        QVERIFY(numberArea->isVisible());
        QVERIFY(iconShows(fold->icon(), arrowDown));
        QCOMPARE(section.questionCount(), 7);
        QCOMPARE(states(section), before);
        for (LabelForm *label : numberButtons(section))
            QVERIFY(label->isVisible());
    }

    // Out-of-range ids: 0 in an empty section, and -1 or 3 with three buttons. clickNumber and
    // setNumberState must both do nothing for these.
    void indexesOutsideTheButtonsAreIgnored_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("k");
        QTest::newRow("empty section") << 0 << 0;
        QTest::newRow("before the first") << 3 << -1;
        QTest::newRow("after the last") << 3 << 3;
    }
    void indexesOutsideTheButtonsAreIgnored()
    {
        QFETCH(int, count);
        QFETCH(int, k);
        NewTalkExamCell section;
        fill(section, wholeNumbers(count));
        QSignalSpy asked(&section, SIGNAL(sendNewTalkExam(int,int,QString)));
        section.clickNumber(k);
        section.setNumberState(k, 2);
        QCOMPARE(asked.count(), 0);
        // QVector<int>(count, 0).toList() is a list of count zeros, meaning no state changed.
        QCOMPARE(states(section), QVector<int>(count, 0).toList());
        QCOMPARE(section.unansweredNumbers(), wholeNumbers(count));
    }
};

// Generates the main that builds the application and runs each private slot. The moc include below
// is needed because the class is declared in this .cpp file.
QTEST_MAIN(TestAnswerCard)
#include "tst_answercard.moc"
