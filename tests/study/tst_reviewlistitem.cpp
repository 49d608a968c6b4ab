// The review lists' rows: what the row and its tooltip show of a question
// text that reads like markup.
#include "ReviewListItem.h"

#include "ShownText.h"

#include <QtTest>

// Each row of textAsWritten_data gives a look, a question text and the row and tooltip it must
// produce; textAsWritten builds one item per row, always numbered 3.
class TestReviewListItem : public QObject
{
    Q_OBJECT

private slots:
    void textAsWritten_data();
    void textAsWritten();
};

void TestReviewListItem::textAsWritten_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("tip");

    const int withTip = ReviewListItem::NumberedWithTip;
    const int inPeriod = ReviewListItem::InPeriod;
    QTest::newRow("a tag in the text") << withTip << "a<b>c" << "[3]a<b>c" << "[3]a<b>c";
    QTest::newRow("a break typed") << withTip << "<br>收缩压" << "[3]<br>收缩压" << "[3]<br>收缩压";
    QTest::newRow("an entity typed") << withTip << "&lt;0.05" << "[3]&lt;0.05" << "[3]&lt;0.05";
    // The picture reference "[img50.png]" is dropped from the row text but kept in the tooltip, as
    // the expected strings show.
    QTest::newRow("a picture stays named in the tip")
        << withTip << "Hb<110g/L[img50.png]" << "[3]Hb<110g/L" << "[3]Hb<110g/L[img50.png]";
    // The InPeriod look puts two spaces before the "[3]" number in both the row and the tooltip.
    QTest::newRow("in a period") << inPeriod << "P<0.05与<b>" << "  [3]P<0.05与<b>" << "  [3]P<0.05与<b>";
}

void TestReviewListItem::textAsWritten()
{
    QFETCH(int, look);
    QFETCH(QString, text);
    QFETCH(QString, row);
    QFETCH(QString, tip);
    const ReviewListItem item(ReviewListItem::Look(look), 3, text);
    QCOMPARE(item.data(Qt::DisplayRole).toString(), row);
    // The tooltip is compared after shownToolTip, so tags and entities in the text must come out
    // exactly as typed.
    QCOMPARE(shownToolTip(item.data(Qt::ToolTipRole).toString()).text, tip);
}

QTEST_MAIN(TestReviewListItem)
#include "tst_reviewlistitem.moc"
