// The review chart: counting answers into the slots of each period, and
// what it paints. Run twice by CTest, under LC_ALL=C and LC_ALL=zh_CN.UTF-8:
// the week's slots must fill whatever the system's day names are.
#include "DrawCurveForm.h"

#include "DrawnTexts.h"
#include "MainQuestion.h"
#include "ProgramFont.h"
#include "QuestionData.h"
#include "Skin.h"

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// One answer to feed the chart: when it was given and its state. The counting cases expect state 1
// to count as right, state 2 as wrong, and state 0 only in the total.
struct Answer
{
    QDateTime time;
    int state;
};

// Records as the store makes them for the review page: one question each.
class Records
{
public:
    // Wraps each answer in its own MainQuestion holding a single QuestionData, in the order given.
    // The records are owned here and deleted with this object, so the pointers in list are valid
    // only while the Records lives.
    explicit Records(const QList<Answer> &answers)
    {
        for (const Answer &answer : answers) {
            auto *record = new MainQuestion;
            auto *question = new QuestionData;
            // owned.size() is read before this record is added, so the ids run 1000, 1001, … in
            // answer order.
            question->queId = 1000 + owned.size();
            question->userTime = answer.time;
            question->userStatus = answer.state;
            record->questions << question;
            owned.emplace_back(record);
            list << record;
        }
    }
    // Raw pointers in answer order, the form setQuestions takes.
    QList<MainQuestion *> list;

private:
    // Holds each record so it is deleted with the Records, whatever happens to list.
    std::vector<std::unique_ptr<MainQuestion>> owned;
};

// Parses with no time spec, so the result is a local time; text not in this exact format gives an
// invalid QDateTime.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm"));
}

// The colours the drawing tests hand to setCurveColors; nearest() sorts each pixel into one of
// these, the white background or the skin colour.
const QColor totalGrey(107, 107, 107);
const QColor rightGreen(119, 183, 51);
const QColor wrongRed(255, 0, 0);
const QColor background(255, 255, 255);
// Far from the three curve colours, so a pixel's nearest colour tells them apart.
const QString blueSkin = QStringLiteral("30,60,200,255");

// Where the chart puts things, from its font as it paints.
struct Geometry
{
    // Takes every measure from the chart's current font and size, so a test must build it after
    // resize and setFont. h is one line's height. The plot starts after the width of "200" plus 5,
    // and leaves room on the right for "(日)" and 20 more. The plot height leaves three lines and
    // 10 pixels free. slotCount must count both "-" end slots: today has 24 hours plus 2, so 26.
    // With plotW 520 that gives xStep 20, and slot 7 at left + 20 + 140.
    explicit Geometry(const QWidget &chart, int slotCount)
    {
        const QFontMetrics metrics(chart.font());
        h = metrics.ascent() + metrics.descent();
        left = metrics.horizontalAdvance(QStringLiteral("200")) + 5;
        const int right = metrics.horizontalAdvance(QStringLiteral("(日)"));
        plotW = chart.width() - left - right - 20;
        plotH = chart.height() - 3 * h - 10;
        originY = 1.75 * h + plotH;
        xStep = float(plotW) / slotCount;
    }
    // Window x of slot i's point.
    int slotX(int i) const { return left + 20 + int(i * xStep); }
    // Window y of the x axis and of the top grid line.
    int axisY() const { return int(originY - 10); }
    // The top grid line lies one plot height above the axis.
    int topGridY() const { return int(originY - 10 - plotH); }

    int h;
    int left;
    int plotW;
    int plotH;
    double originY;
    float xStep;
};

// Filled white first because only the DrawChildren flag is passed, so the chart's window
// background is not drawn. Every pixel the chart leaves alone then reads as "background".
QImage rendered(DrawCurveForm &chart)
{
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(background);
    chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The reference colour the pixel is nearest to.
QString nearest(const QColor &pixel, const QString &skin = blueSkin)
{
    // The skin string is "r,g,b,a" and its alpha is ignored. It needs at least three parts, or
    // at() is asked for a missing item.
    const QStringList parts = skin.split(QLatin1Char(','));
    const QList<QPair<QString, QColor>> references = {
        {QStringLiteral("background"), background},
        {QStringLiteral("total"), totalGrey},
        {QStringLiteral("right"), rightGreen},
        {QStringLiteral("wrong"), wrongRed},
        {QStringLiteral("skin"), QColor(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt())},
    };
    QString best;
    int bestDistance = INT_MAX;
    for (const auto &reference : references) {
        const QColor &c = reference.second;
        // Squared distance in RGB. A pixel of (107,107,107) scores 0 against total and so comes
        // out as "total".
        const int d = (c.red() - pixel.red()) * (c.red() - pixel.red())
                      + (c.green() - pixel.green()) * (c.green() - pixel.green())
                      + (c.blue() - pixel.blue()) * (c.blue() - pixel.blue());
        // Uses a strict less-than, so on a tie the earlier reference wins, with background first.
        if (d < bestDistance) {
            bestDistance = d;
            best = reference.first;
        }
    }
    return best;
}

// The colours nearest to the pixels of column x between rows top and bottom.
QSet<QString> columnColours(const QImage &image, int x, int top, int bottom)
{
    // Both top and bottom are included. The set says which colours occur in the column, not how
    // often.
    QSet<QString> seen;
    for (int y = top; y <= bottom; ++y)
        seen << nearest(image.pixelColor(x, y));
    return seen;
}

// Returns -1 when no bucket carries the label.
int indexOf(const QList<CurveBucket> &buckets, const QString &label)
{
    for (int i = 0; i < buckets.size(); ++i)
        if (buckets.at(i).slotLabel == label)
            return i;
    return -1;
}

// Answers at hour h of one day, right ones then wrong ones.
QList<Answer> answersAt(int hour, int right, int wrong)
{
    QList<Answer> answers;
    // A fixed day with hour:00 as the first answer, then one second apart. For answersAt(9, 60,
    // 30), 09:00:00–09:00:59 are right and 09:01:00–09:01:29 are wrong, all in slot "09".
    const QDateTime start(QDate(2026, 12, 11), QTime(hour, 0));
    for (int i = 0; i < right + wrong; ++i)
        answers.append({start.addSecs(i), i < right ? 1 : 2});
    return answers;
}

// A slot label the chart drew: its slot and its left and right edges.
struct SlotLabel
{
    int slot;
    qreal left;
    qreal right;
};

// The slot labels the chart draws (below the axis), left to right.
QList<SlotLabel> drawnSlotLabels(DrawCurveForm &chart)
{
    // Uses the texts the chart actually painted, read through DrawnTexts, and sorts them by where
    // they are drawn. It measures with the same font and slot count the chart painted with.
    const QList<CurveBucket> buckets = chart.bucketList();
    const Geometry geometry(chart, buckets.size());
    const QFontMetrics metrics(chart.font());
    QList<SlotLabel> labels;
    for (const DrawnTexts::Text &text : DrawnTexts(chart).texts()) {
        // Texts at or above the axis row are the scale's numbers at the left.
        if (text.at.y() <= geometry.axisY())
            continue; // a grid label
        // "-" is the label of both end slots. indexOf gives the first one, slot 0, so a "-" right
        // of the chart's middle is moved to the last slot.
        int slot = indexOf(buckets, text.text);
        if (text.text == QLatin1String("-") && text.at.x() > chart.width() / 2)
            slot = buckets.size() - 1;
        // The right edge is the drawn x plus the text's advance in the chart's font. It is
        // compared against the next label's left edge.
        labels.append({slot, text.at.x(), text.at.x() + metrics.horizontalAdvance(text.text)});
    }
    return labels;
}

} // namespace

// Lets the counting table carry answer lists through addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<Answer>)

class TestDrawCurveForm : public QObject
{
    Q_OBJECT

private slots:
    void runsInItsLocale();
    void slotLabels_data();
    void slotLabels();
    void counting_data();
    void counting();
    void oneRightAnswerDrawn();
    void answersAboveScaleRiseOverTopLine();
    void emptyListDrawsGridOnly();
    void malformedSkinPaintsDefault();
    void rightAndWrongBothShow_data();
    void rightAndWrongBothShow();
    void slotLabelsAtARegularStep_data();
    void slotLabelsAtARegularStep();
};

// Under LC_ALL=zh_CN.UTF-8 the system's day names must really be Chinese,
// or the second run would test nothing new.
void TestDrawCurveForm::runsInItsLocale()
{
    // In QLocale, day 7 is Sunday. Only "zh_CN…" and "C" are checked; any other LC_ALL passes
    // without a check.
    const QByteArray wanted = qgetenv("LC_ALL");
    const QString sunday = QLocale::system().dayName(7, QLocale::ShortFormat);
    if (wanted.startsWith("zh_CN"))
        QCOMPARE(sunday, QStringLiteral("周日"));
    else if (wanted == "C")
        QVERIFY(sunday != QStringLiteral("周日"));
}

void TestDrawCurveForm::slotLabels_data()
{
    // Period numbers as the chart tests use them: 0 today, 1 week, 2 month, 3 all.
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("labels");
    // Builds "-", then first..last padded to two digits, then "-". numbered(1, 12) gives 14
    // labels: "-", "01" … "12", "-".
    auto numbered = [](int first, int last) {
        QStringList labels{QStringLiteral("-")};
        for (int i = first; i <= last; ++i)
            labels << QString::number(i).rightJustified(2, QLatin1Char('0'));
        return labels << QStringLiteral("-");
    };
    QTest::newRow("today: hours") << 0 << numbered(0, 23);
    // The same Chinese names are expected under both LC_ALL runs, so the week's labels must not
    // follow the system's day names.
    QTest::newRow("week: weekdays from Sunday")
        << 1 << QStringList{"-", "周日", "周一", "周二", "周三", "周四", "周五", "周六", "-"};
    QTest::newRow("month: days") << 2 << numbered(1, 31);
    QTest::newRow("all: months") << 3 << numbered(1, 12);
}

void TestDrawCurveForm::slotLabels()
{
    QFETCH(int, period);
    QFETCH(QStringList, labels);
    DrawCurveForm chart;
    // The summary string is "total,right,wrong" over all answers. With no answers it is "0,0,0"
    // and every slot is still listed.
    QCOMPARE(chart.setQuestions(ReviewPeriod(period), {}), QStringLiteral("0,0,0"));
    QStringList shown;
    for (const CurveBucket &bucket : chart.bucketList()) {
        shown << bucket.slotLabel;
        QCOMPARE(bucket.totalCount + bucket.rightCount + bucket.wrongCount, 0);
    }
    QCOMPARE(shown, labels);
}

void TestDrawCurveForm::counting_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QString>("result");
    // The one slot that is not empty, with its total, right and wrong counts.
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QList<int>>("counts");

    // Each row names the single slot that may hold counts. Every other slot of the period must
    // read 0,0,0.
    QTest::newRow("07:30 right, today") << 0 << QList<Answer>{{at("2026-12-11 07:30"), 1}} << "1,1,0" << "07"
                                        << QList<int>{1, 1, 0};
    QTest::newRow("wrong at 23:59") << 0 << QList<Answer>{{at("2026-12-11 23:59"), 2}} << "1,0,1" << "23"
                                    << QList<int>{1, 0, 1};
    QTest::newRow("state 0 counts in the total only")
        << 0 << QList<Answer>{{at("2026-12-11 00:10"), 0}, {at("2026-12-11 00:50"), 1}} << "2,1,0" << "00"
        << QList<int>{2, 1, 0};
    // The "all" period sorts by month of the year alone: March 2015 and March 2026 share slot
    // "03".
    QTest::newRow("March of two years") << 3
                                        << QList<Answer>{{at("2015-03-10 08:00"), 1}, {at("2026-03-31 20:00"), 2}}
                                        << "2,1,1" << "03" << QList<int>{2, 1, 1};
    QTest::newRow("day 31") << 2 << QList<Answer>{{at("2026-10-31 12:00"), 1}} << "1,1,0" << "31"
                            << QList<int>{1, 1, 0};
    // The week period sorts by weekday alone. 2026-12-04 and 2026-12-11 are both Fridays, so both
    // answers meet in "周五".
    QTest::newRow("today and 7 days ago share a weekday")
        << 1 << QList<Answer>{{at("2026-12-04 09:00"), 2}, {at("2026-12-11 09:00"), 1}} << "2,1,1" << "周五"
        << QList<int>{2, 1, 1};
    QTest::newRow("Sunday") << 1 << QList<Answer>{{at("2026-12-13 10:00"), 1}} << "1,1,0" << "周日"
                            << QList<int>{1, 1, 0};
    QTest::newRow("Monday") << 1 << QList<Answer>{{at("2026-12-14 10:00"), 2}} << "1,0,1" << "周一"
                            << QList<int>{1, 0, 1};
    QTest::newRow("Saturday") << 1 << QList<Answer>{{at("2026-12-12 10:00"), 1}} << "1,1,0" << "周六"
                              << QList<int>{1, 1, 0};
    // An empty slot name matches no label, so every slot must be zero.
    QTest::newRow("empty") << 0 << QList<Answer>{} << "0,0,0" << QString() << QList<int>{};
    // Answers with an invalid time go into no slot and into none of the three totals, in each of
    // the four periods.
    for (int period = 0; period < 4; ++period)
        QTest::addRow("no valid time, period %d", period)
            << period << QList<Answer>{{QDateTime(), 1}, {QDateTime(), 2}} << "0,0,0" << QString() << QList<int>{};
}

void TestDrawCurveForm::counting()
{
    QFETCH(int, period);
    QFETCH(QList<Answer>, answers);
    QFETCH(QString, result);
    QFETCH(QString, slot);
    QFETCH(QList<int>, counts);
    // The same chart is fed twice. The first, temporary Records lives until the end of that
    // statement, and its answers fall in slots the second call mostly leaves empty.
    DrawCurveForm chart;
    // The slots of an earlier call go: nothing of them may remain.
    chart.setQuestions(ReviewPeriod(period), Records({{at("2026-12-11 05:00"), 1}, {at("2026-12-09 05:00"), 2},
                                                       {at("2026-07-17 05:00"), 1}})
                                                 .list);
    Records records(answers);
    // Only the counts of the second call may show. A leftover from the first would make some other
    // slot non-zero.
    QCOMPARE(chart.setQuestions(ReviewPeriod(period), records.list), result);
    for (const CurveBucket &bucket : chart.bucketList()) {
        const QList<int> seen{bucket.totalCount, bucket.rightCount, bucket.wrongCount};
        const QList<int> expected = bucket.slotLabel == slot ? counts : QList<int>{0, 0, 0};
        QCOMPARE(seen, expected);
    }
}

// One right answer at 07:00 today, drawn at the form's size of 618 × 236. The Geometry below uses
// 26 slots, the 24 hours and two ends.
void TestDrawCurveForm::oneRightAnswerDrawn()
{
    DrawCurveForm chart;
    chart.resize(618, 236);
    chart.setCurveColors(totalGrey, rightGreen, wrongRed);
    chart.setSkinColor(blueSkin);
    Records records({{at("2026-12-11 07:00"), 1}});
    chart.setQuestions(ReviewToday, records.list);
    const QImage image = rendered(chart);
    const Geometry geometry(chart, 26);
    const QList<CurveBucket> buckets = chart.bucketList();
    const int axis = geometry.axisY();
    // Rows 1 to 3 above the axis at slot 07's x must hold right-green, as the right curve rises
    // there.
    const QSet<QString> at07 = columnColours(image, geometry.slotX(indexOf(buckets, "07")), axis - 3, axis - 1);
    QVERIFY2(at07.contains("right"), qPrintable(QStringList(at07.values()).join(',')));
    // Slot 12 has no answers, so the rows 2 and 3 above the axis must stay white there.
    QCOMPARE(columnColours(image, geometry.slotX(indexOf(buckets, "12")), axis - 3, axis - 2),
             QSet<QString>{"background"});
    // The axis itself is drawn in the skin colour where no curve covers it.
    QVERIFY(columnColours(image, geometry.slotX(indexOf(buckets, "12")) + 3, axis - 1, axis + 1).contains("skin")
            || columnColours(image, geometry.slotX(indexOf(buckets, "12")) + 3, axis - 1, axis + 1).contains("right"));
}

// 150 answers of state 0, 20 seconds apart from 14:00 to 14:49:40, all in slot "14". They count in
// the total only, hence "150,0,0".
void TestDrawCurveForm::answersAboveScaleRiseOverTopLine()
{
    DrawCurveForm chart;
    chart.resize(618, 236);
    chart.setCurveColors(totalGrey, rightGreen, wrongRed);
    chart.setSkinColor(blueSkin);
    QList<Answer> answers;
    for (int i = 0; i < 150; ++i)
        answers.append({at("2026-12-11 14:00").addSecs(i * 20), 0});
    Records records(answers);
    QCOMPARE(chart.setQuestions(ReviewToday, records.list), QStringLiteral("150,0,0"));
    const QImage image = rendered(chart);
    const Geometry geometry(chart, 26);
    const int x = geometry.slotX(indexOf(chart.bucketList(), "14"));
    const int top = geometry.topGridY();
    // Ensures top − 4 is still a row inside the image.
    QVERIFY(top > 4);
    // The total curve must reach 2 to 4 rows above the top grid line at slot 14.
    QCOMPARE(columnColours(image, x, top - 4, top - 2), QSet<QString>{"total"});
    // The neighbouring slot's column stays clear there.
    QCOMPARE(columnColours(image, geometry.slotX(indexOf(chart.bucketList(), "17")), top - 4, top - 2),
             QSet<QString>{"background"});
}

// Month period with no answers: 33 slots, the 31 days and two ends.
void TestDrawCurveForm::emptyListDrawsGridOnly()
{
    DrawCurveForm chart;
    chart.resize(618, 236);
    chart.setCurveColors(totalGrey, rightGreen, wrongRed);
    chart.setSkinColor(blueSkin);
    chart.setQuestions(ReviewMonth, {});
    const QImage image = rendered(chart);
    const Geometry geometry(chart, 33);
    QSet<QString> plot;
    // Starts one column past slot 0's x, which is left + 20, and stops above the axis. No column
    // there may show a curve colour.
    for (int x = geometry.left + 21; x < geometry.left + geometry.plotW; ++x)
        plot += columnColours(image, x, 0, geometry.axisY() - 2);
    QVERIFY2(!plot.contains("total") && !plot.contains("right") && !plot.contains("wrong"),
             qPrintable(QStringList(plot.values()).join(',')));
    // Grid lines across the plot, labels left of it and below the axis.
    const int midX = geometry.left + geometry.plotW / 2;
    // The top grid line runs through the plot's middle column in the skin colour.
    QVERIFY(columnColours(image, midX, geometry.topGridY() - 1, geometry.topGridY() + 1).contains("skin"));
    // Columns 0 to left + 15, down to the axis, hold the scale's numbers, painted in the skin
    // colour.
    QSet<QString> gridLabels;
    for (int x = 0; x < geometry.left + 16; ++x)
        gridLabels += columnColours(image, x, 0, geometry.axisY());
    QVERIFY(gridLabels.contains("skin"));
    // Between the x of slots 1 and 2, from 3 rows below the axis down, lies label "01" in the skin
    // colour.
    QSet<QString> slotLabels;
    for (int x = geometry.slotX(1); x < geometry.slotX(2); ++x)
        slotLabels += columnColours(image, x, geometry.axisY() + 3, chart.height() - 1);
    QVERIFY(slotLabels.contains("skin"));
}

// A picture painted with defaultSkinColor is the reference. Each malformed skin must give exactly
// the same pixels.
void TestDrawCurveForm::malformedSkinPaintsDefault()
{
    DrawCurveForm chart;
    chart.resize(618, 236);
    chart.setCurveColors(totalGrey, rightGreen, wrongRed);
    Records records({{at("2026-12-11 09:00"), 1}});
    chart.setQuestions(ReviewToday, records.list);
    chart.setSkinColor(QString::fromLatin1(defaultSkinColor));
    const QImage expected = rendered(chart);
    // An empty string, two parts, and three parts with no alpha.
    for (const QString &malformed : {QString(), QStringLiteral("12,34"), QStringLiteral("1,2,3")}) {
        chart.setSkinColor(malformed);
        QVERIFY2(rendered(chart) == expected, qPrintable(malformed));
    }
}

void TestDrawCurveForm::rightAndWrongBothShow_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::newRow("more right than wrong") << 60 << 30;
    QTest::newRow("more wrong than right") << 30 << 60;
    QTest::newRow("a few wrong") << 70 << 5;
}

// Whichever of right and wrong is the larger in a slot, both show there,
// under the grey of all answers; the next slot has them the other way round.
void TestDrawCurveForm::rightAndWrongBothShow()
{
    // Slot 09 gets right then wrong answers, and slot 15 the same numbers swapped. For 60 and 30
    // the summary is "180,90,90": the total is twice the sum, and right and wrong are each the
    // sum.
    QFETCH(int, right);
    QFETCH(int, wrong);
    DrawCurveForm chart;
    chart.resize(618, 236);
    chart.setCurveColors(totalGrey, rightGreen, wrongRed);
    chart.setSkinColor(blueSkin);
    Records records(answersAt(9, right, wrong) + answersAt(15, wrong, right));
    QCOMPARE(chart.setQuestions(ReviewToday, records.list),
             QStringLiteral("%1,%2,%3").arg(2 * (right + wrong)).arg(right + wrong).arg(right + wrong));
    const QImage image = rendered(chart);
    const Geometry geometry(chart, 26);
    // From the top grid line to one row above the axis, each slot's column must show all three
    // curve colours.
    for (const char *slot : {"09", "15"}) {
        const QSet<QString> seen = columnColours(image, geometry.slotX(indexOf(chart.bucketList(), slot)),
                                                 geometry.topGridY(), geometry.axisY() - 1);
        QVERIFY2(seen.contains("total") && seen.contains("right") && seen.contains("wrong"),
                 qPrintable(QStringLiteral("%1: %2").arg(slot, QStringList(seen.values()).join(','))));
    }
}

void TestDrawCurveForm::slotLabelsAtARegularStep_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("all");
    QTest::newRow("months, the form's width") << 3 << 618 << true;
    QTest::newRow("months, narrow") << 3 << 260 << false;
    QTest::newRow("months, narrower") << 3 << 180 << false;
    QTest::newRow("days, the form's width") << 2 << 618 << false;
    QTest::newRow("days, wide") << 2 << 1400 << true;
    QTest::newRow("hours, the form's width") << 0 << 618 << true;
    QTest::newRow("hours, narrow") << 0 << 400 << false;
    QTest::newRow("weekdays, narrow") << 1 << 200 << false;
}

// In the program's face the slot labels stand apart from each other: all
// of them where there is room, else every second (third …) slot from the
// first, none left out elsewhere.
void TestDrawCurveForm::slotLabelsAtARegularStep()
{
    // Run only where programFont can show Chinese. The width varies while the height stays at 236.
    QFETCH(int, period);
    QFETCH(int, width);
    QFETCH(bool, all);
    if (!chineseFaceInstalled())
        QSKIP("no Chinese face installed");
    DrawCurveForm chart;
    chart.setFont(programFont());
    chart.resize(width, 236);
    chart.setSkinColor(blueSkin);
    chart.setQuestions(ReviewPeriod(period), {});
    // The last slot is the closing "-": 13 for months, 32 for days, 25 for hours and 8 for
    // weekdays.
    const int lastSlot = chart.bucketList().size() - 1;
    const QList<SlotLabel> labels = drawnSlotLabels(chart);
    // Neighbouring labels must stand at least one space's width apart.
    const int gap = QFontMetrics(chart.font()).horizontalAdvance(QLatin1Char(' '));
    QList<int> labelled;
    // Labels come in drawn order from left to right. Each must start a gap past the previous one's
    // right edge, and its slot is recorded.
    for (int i = 0; i < labels.size(); ++i) {
        if (i > 0)
            QVERIFY2(labels.at(i).left >= labels.at(i - 1).right + gap,
                     qPrintable(QStringLiteral("slots %1 and %2").arg(labels.at(i - 1).slot).arg(labels.at(i).slot)));
        labelled << labels.at(i).slot;
    }
    // At least three labels, so the step is measured from the first two and then checked on a
    // further one.
    QVERIFY(labelled.size() >= 3);
    // Every slot, or every step-th from the first real one (an end "-" too
    // where the step falls on it).
    const int step = all ? 1 : labelled.at(1) - labelled.at(0);
    // A step of 0 or less would mean labels out of order or repeated.
    QVERIFY(step >= 1);
    // When all labels fit, slots 0 to lastSlot are expected. Otherwise the list runs from slot 1
    // by step: months at step 2 give 1, 3, …, 13, the last being the end "-".
    QList<int> expected;
    for (int slot = all ? 0 : 1; slot <= lastSlot; slot += step)
        expected << slot;
    QCOMPARE(labelled, expected);
    // The step is above 1 exactly in the rows that expect only some of the labels.
    QCOMPARE(step > 1, !all);
}

QTEST_MAIN(TestDrawCurveForm)
#include "tst_drawcurveform.moc"
