// The side row of the question list: its marks, kept state and title.
#include "MarkForm.h"

#include "Resources.h"
#include "ShownText.h"

#include <QLabel>
#include <QPixmap>
#include <QtTest>

namespace {

// Finds a child label of the row by object name; findChild searches the whole subtree and returns
// null when no child has that name.
QLabel *label(MarkForm &row, const char *name)
{
    return row.findChild<QLabel *>(QLatin1String(name));
}

// The question-state label is compared against these sheets by exact string equality, so spacing
// and the trailing semicolon must match what the row writes.
const QString noMark = QStringLiteral("border-image: none;");
const QString rightMark = QStringLiteral("border-image: url(:/corvel/images/corvel/right_icon.png);");
const QString wrongMark = QStringLiteral("border-image: url(:/corvel/images/corvel/wrong_icon.png);");

} // namespace

class TestMarkForm : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this once before the first test function, so every test sees the same
    // registered resources.
    void initTestCase() { initResources(); }
    void newRow();
    void stateIcon_data();
    void stateIcon();
    void favouriteAndNote();
    void marksAreDrawn();
    void titleAndTooltip_data();
    void titleAndTooltip();
};

void TestMarkForm::newRow()
{
    MarkForm row;
    // A fresh row has its designed size, state 0 and the placeholder title. Its mark labels have
    // an empty style sheet, which differs from the explicit "border-image: none;" that the setters
    // write.
    QCOMPARE(row.size(), QSize(503, 30));
    QCOMPARE(row.state(), 0);
    QCOMPARE(label(row, "label_title")->text(), QStringLiteral("TextLabel"));
    for (const char *mark : {"label_questionstate", "label_ismark", "label_isnote"}) {
        QCOMPARE(label(row, mark)->styleSheet(), QString());
        QCOMPARE(label(row, mark)->size(), QSize(22, 22));
    }
}

// Each row sets one state and then another, and `kept` is what state() reports afterwards. The
// rows cross every earlier state 0 to 3 with six new values, giving 24 rows.
void TestMarkForm::stateIcon_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("sheet");

    // Row names read like "after 2, 4": that row sets 2, then 4, and expects state 0 with no mark.
    for (int before : {0, 1, 2, 3}) {
        const QByteArray from = "after " + QByteArray::number(before) + ", ";
        QTest::newRow(from + "1") << before << 1 << 1 << rightMark;
        QTest::newRow(from + "2") << before << 2 << 2 << wrongMark;
        // An unanswered question shows no mark, whatever it showed before.
        QTest::newRow(from + "0") << before << 0 << 0 << noMark;
        // Answered where no stored answer judges it: no mark, but answered.
        QTest::newRow(from + "3") << before << 3 << 3 << noMark;
        // Values outside 0 to 3 are stored as 0 rather than ignored, so neither 4 nor -1 keeps the
        // earlier state.
        QTest::newRow(from + "4") << before << 4 << 0 << noMark;
        QTest::newRow(from + "-1") << before << -1 << 0 << noMark;
    }
}

void TestMarkForm::stateIcon()
{
    QFETCH(int, before);
    QFETCH(int, state);
    QFETCH(int, kept);
    QFETCH(QString, sheet);
    MarkForm row;
    // Setting an earlier state first checks that the second call replaces any mark, not just one
    // on a blank row.
    row.setStateIcon(before);
    row.setStateIcon(state);
    QCOMPARE(row.state(), kept);
    QCOMPARE(label(row, "label_questionstate")->styleSheet(), sheet);
    // Changing the answer state must leave the favourite label untouched.
    QCOMPARE(label(row, "label_ismark")->styleSheet(), QString());
}

void TestMarkForm::favouriteAndNote()
{
    MarkForm row;
    row.setFavoriteIcon(true);
    row.setNoteIcon(true);
    QCOMPARE(label(row, "label_ismark")->styleSheet(),
             QStringLiteral("border-image: url(:/corvel/images/corvel/favorite_icon.png);"));
    QCOMPARE(label(row, "label_isnote")->styleSheet(),
             QStringLiteral("border-image: url(:/corvel/images/corvel/write_icon.png);"));
    // Clearing writes an explicit "no image" sheet rather than an empty one. The note label's
    // sheet has no space after the colon, which the exact comparison below depends on.
    row.setFavoriteIcon(false);
    row.setNoteIcon(false);
    QCOMPARE(label(row, "label_ismark")->styleSheet(), noMark);
    QCOMPARE(label(row, "label_isnote")->styleSheet(), QStringLiteral("border-image:none;"));
    // Neither the favourite setter nor the note setter changes the answer state.
    QCOMPARE(row.state(), 0);
}

// The four marks are real pictures with something drawn on them.
void TestMarkForm::marksAreDrawn()
{
    // Each icon must load from the resources, be 22 by 22 like the mark labels, and have more than
    // 20 pixels with alpha above 128, so a blank or fully transparent file fails.
    for (const char *name : {"favorite_icon", "write_icon", "right_icon", "wrong_icon"}) {
        const QImage image(QStringLiteral(":/corvel/images/corvel/%1.png").arg(QLatin1String(name)));
        QVERIFY2(!image.isNull(), name);
        QCOMPARE(image.size(), QSize(22, 22));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
        QVERIFY2(inked > 20, name);
    }
}

// The rows are a title that fits, one that overflows a 291-wide row, and titles with characters
// rich text would read as tags or entities, which must appear literally.
void TestMarkForm::titleAndTooltip_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("short") << QStringLiteral("【1】.最可能的诊断是");
    QTest::newRow("long") << QStringLiteral("【12】.男，65岁，反复咳嗽、咳痰20年，气急5年，近一周咳嗽加重，痰呈黄色脓性，"
                                            "伴发热，最可能的诊断是下列哪一项");
    QTest::newRow("reads like markup") << QStringLiteral("【3】.a<b>c与&lt;");
    QTest::newRow("long, reads like markup")
        << QStringLiteral("【4】.<br>休克时收缩压<90mmHg，脉压<20mmHg，尿量<17ml/h，最可能的诊断是下列哪一项");
}

// The tooltip holds the whole text; the label what fits, with an ellipsis
// where the text goes on.
void TestMarkForm::titleAndTooltip()
{
    QFETCH(QString, title);
    MarkForm row;
    // The width is fixed at 291 before the title is set, so the long rows cannot fit.
    row.resize(291, 30);
    row.setTitle(title);
    row.show();
    // Waiting for exposure gives the label its final geometry before contentsRect() is read.
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QLabel *text = label(row, "label_title");
    // The tooltip, as shown, carries the whole title, markup-like characters included.
    QCOMPARE(shownToolTip(text->toolTip()).text, title);
    const QString shown = shownLabel(text).text;
    // The test decides whether eliding is expected by measuring the title in the label's own font
    // against the label's content width.
    if (text->fontMetrics().horizontalAdvance(title) <= text->contentsRect().width()) {
        QCOMPARE(shown, title);
    } else {
        // When eliding, the text ends in U+2026, the text before it is a prefix of the title, and
        // the elided string still fits the width.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(title.startsWith(shown.chopped(1)), qPrintable(shown));
        QVERIFY(text->fontMetrics().horizontalAdvance(shown) <= text->contentsRect().width());
    }
    // In both branches the first four characters stay visible. For the "long" row that is "【12】".
    QVERIFY(shown.startsWith(title.left(4)));
}

QTEST_MAIN(TestMarkForm)
#include "tst_markform.moc"
