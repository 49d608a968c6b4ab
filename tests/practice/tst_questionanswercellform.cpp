// The option row and its clickable label.
#include "QuestionAnswerCellForm.h"

#include "CellFixture.h"
#include "Inherit_QLabel.h"
#include "Resources.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// findChild returns nullptr when the row has no label with that name.
QLabel *label(QWidget *row, const QString &name)
{
    return row->findChild<QLabel *>(name);
}

QString iconStyle(QWidget *row)
{
    return label(row, QStringLiteral("label_icon"))->styleSheet();
}

QString markStyle(QWidget *row)
{
    return label(row, QStringLiteral("label_right"))->styleSheet();
}

// The style sheets setMark is expected to leave on label_right. noMark is the empty url used to
// clear a mark that was shown before.
const QString rightMark = QStringLiteral("border-image: url(:/QuestionCell/images/QuestionCell/right.png);");
const QString wrongMark = QStringLiteral("border-image: url(:/QuestionCell/images/QuestionCell/error.png);");
const QString noMark = QStringLiteral("border-image: url();");

} // namespace

class TestQuestionAnswerCellForm : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other slots, so initResources applies to all of them.
    void initTestCase() { initResources(); }

    void look()
    {
        QuestionAnswerCellForm row;
        QCOMPARE(row.size(), QSize(655, 48));
        QCOMPARE(row.focusPolicy(), Qt::NoFocus);
        QCOMPARE(label(&row, QStringLiteral("label_right"))->size(), QSize(22, 22));
        QCOMPARE(label(&row, QStringLiteral("label_icon"))->maximumWidth(), 16);
        // A non-null qobject_cast shows that label_text is an Inherit_QLabel, the label type whose
        // clicks the row reports.
        QVERIFY(qobject_cast<Inherit_QLabel *>(label(&row, QStringLiteral("label_text"))));
        QVERIFY(label(&row, QStringLiteral("label_text"))->wordWrap());
        // Before the first setChecked: the empty check box, whatever the kind.
        row.setChoiceKind(0);
        QCOMPARE(iconStyle(&row), QStringLiteral("image: url(:/QuestionCell/images/QuestionCell/checkbox.png);"));
    }

    void clicksReportTheRow_data()
    {
        // target is the object name of the label clicked (empty means the row itself), button is
        // the mouse button, and reports is how many sendclick signals are expected.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("reports");
        // Left, right and middle clicks on the selection icon or the text all report the row.
        for (const char *target : {"label_icon", "label_text"}) {
            QTest::newRow(QByteArray(target) + ", left") << target << int(Qt::LeftButton) << 1;
            QTest::newRow(QByteArray(target) + ", right") << target << int(Qt::RightButton) << 1;
            QTest::newRow(QByteArray(target) + ", middle") << target << int(Qt::MiddleButton) << 1;
        }
        // A click on the answer mark, or on the row's margin outside its labels, reports nothing.
        QTest::newRow("answer mark") << "label_right" << int(Qt::LeftButton) << 0;
        QTest::newRow("row margin") << "" << int(Qt::LeftButton) << 0;
    }
    void clicksReportTheRow()
    {
        QFETCH(QString, target);
        QFETCH(int, button);
        QFETCH(int, reports);
        QuestionAnswerCellForm row;
        // The row number given here is the value that sendclick carries.
        row.setRow(3);
        row.show();
        QSignalSpy spy(&row, &QuestionAnswerCellForm::sendclick);
        // With no target, the row itself is clicked at (2, 2), inside its margin. For a label, a
        // null QPoint makes QTest click its centre.
        QWidget *on = target.isEmpty() ? static_cast<QWidget *>(&row) : label(&row, target);
        QTest::mouseClick(on, Qt::MouseButton(button), Qt::NoModifier, target.isEmpty() ? QPoint(2, 2) : QPoint());
        // Reported once the release is done with.
        QCOMPARE(spy.count(), 0);
        // Delivers the queued report. Before this call the spy count is still zero, as checked
        // above.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), reports);
        if (reports)
            QCOMPARE(spy.at(0).at(0).toInt(), 3);
    }

    // Leaving the label between press and release cancels the click.
    void leavingCancelsTheClick()
    {
        Inherit_QLabel text;
        text.show();
        QSignalSpy spy(&text, &Inherit_QLabel::sendclick);
        // The sequence is: a press, then a leave, then a release, then a second release with no
        // press before it. Neither release may produce a click.
        QTest::mousePress(&text, Qt::LeftButton);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&text, &leave);
        QTest::mouseRelease(&text, Qt::LeftButton);
        QTest::mouseRelease(&text, Qt::LeftButton);   // a release without a press
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 0);
    }

    // The events go on to the widgets behind the label.
    void eventsAreLeftUnaccepted()
    {
        Inherit_QLabel text;
        // The event is built by hand so that its accepted flag can be read after delivery. A
        // QMouseEvent starts accepted, so false afterwards means the handler ignored it.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&text, &press);
        QVERIFY(!press.isAccepted());
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&text, &release);
        QVERIFY(!release.isAccepted());
    }

    void selectionMark_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("checked");
        QTest::addColumn<QString>("picture");
        // Kind 0 uses the radio pictures and kind 1 the check-box pictures; the checked value 0 or
        // 1 picks off or on.
        QTest::newRow("radio off") << 0 << 0 << "radiooff.png";
        QTest::newRow("radio on") << 0 << 1 << "radioon.png";
        QTest::newRow("box off") << 1 << 0 << "checkbox.png";
        QTest::newRow("box on") << 1 << 1 << "checkboxon.png";
    }
    void selectionMark()
    {
        QFETCH(int, kind);
        QFETCH(int, checked);
        QFETCH(QString, picture);
        QuestionAnswerCellForm row;
        row.setChoiceKind(kind);
        row.setChecked(checked);
        QCOMPARE(row.isChecked(), checked);
        QCOMPARE(iconStyle(&row), QStringLiteral("image: url(:/QuestionCell/images/QuestionCell/%1);").arg(picture));
        // 2 is neither off nor on. It is stored and returned by isChecked, but the icon keeps the
        // previous picture.
        row.setChecked(2);   // kept, the picture stays
        QCOMPARE(row.isChecked(), 2);
        QCOMPARE(iconStyle(&row), QStringLiteral("image: url(:/QuestionCell/images/QuestionCell/%1);").arg(picture));
    }

    void answerMark_data()
    {
        // The values come in pairs of a mark code and a paint flag, applied in order. The last
        // pair decides what is shown, except that an unpainted 1 leaves an earlier mark untouched.
        QTest::addColumn<QList<int>>("marks");   // mark, paint, mark, paint, ...
        QTest::addColumn<QString>("shown");
        QTest::newRow("right") << QList<int>{1, 1} << rightMark;
        QTest::newRow("wrong") << QList<int>{2, 1} << wrongMark;
        QTest::newRow("not painted") << QList<int>{1, 0} << QString();
        QTest::newRow("wrong, then right unpainted") << QList<int>{2, 1, 1, 0} << wrongMark;
        // Worked trace: the pair (2, 1) paints the wrong mark, then (0, 0) clears it even though
        // painting is off, which leaves noMark.
        QTest::newRow("wrong, then cleared unpainted") << QList<int>{2, 1, 0, 0} << noMark;
        QTest::newRow("right, then wrong") << QList<int>{1, 1, 2, 1} << wrongMark;
        // Code 5 is neither 1 nor 2, so even when painted it clears the mark.
        QTest::newRow("another mark clears") << QList<int>{1, 1, 5, 1} << noMark;
    }
    void answerMark()
    {
        QFETCH(QList<int>, marks);
        QFETCH(QString, shown);
        QuestionAnswerCellForm row;
        // Walks the list two at a time; i + 1 < size stops before an unpaired trailing value.
        for (int i = 0; i + 1 < marks.size(); i += 2)
            row.setMark(marks[i], marks[i + 1] != 0);
        QCOMPARE(markStyle(&row), shown);
    }

    void optionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("shown");
        // The returned height follows the last distinct picture: [img50][img150][img50] gives 150,
        // and the reversed text gives 50.
        QTest::newRow("last distinct picture counts") << "[img50.png][img150.png][img50.png]" << 150 << "";
        QTest::newRow("reversed") << "[img150.png][img50.png][img150.png]" << 50 << "";
        QTest::newRow("no picture") << "A.吸烟" << 0 << "A.吸烟";
        // Line feeds are dropped, so "a\nb" is shown as "ab".
        QTest::newRow("line feed joins") << "a\nb" << 0 << "ab";
        // A picture missing from the bank gives height 0, but the text still becomes HTML with an
        // img tag.
        QTest::newRow("missing picture") << "E.[missing.png]" << 0 << "";
    }
    void optionText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The fixture bank is opened before setOptionText. When it cannot be opened, the test
        // fails with the bank's error text.
        CellFixture bank;
        QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
        QuestionAnswerCellForm row;
        // QTEST compares the returned height with the "height" column of the current row.
        QTEST(row.setOptionText(text), "height");
        // An empty expected text means the label should hold HTML with an img tag rather than a
        // fixed string.
        if (!shown.isEmpty())
            QCOMPARE(label(&row, QStringLiteral("label_text"))->text(), shown);
        else
            QVERIFY(label(&row, QStringLiteral("label_text"))->text().contains(QLatin1String("<img src=")));
    }
};

QTEST_MAIN(TestQuestionAnswerCellForm)
#include "tst_questionanswercellform.moc"
