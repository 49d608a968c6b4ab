// The practice page's background picker, type explanation and end-of-set summary.
#include "CellBk.h"
#include "InterpretationForm.h"
#include "ReturnQuestionsDialog.h"

#include "MouseEvents.h"
#include "Resources.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// findChild searches all descendants and returns the first button with that object name, or
// nullptr when there is none; callers that go on to use the result check it with QVERIFY first.
QPushButton *button(QWidget *window, const QString &name)
{
    return window->findChild<QPushButton *>(name);
}

// Delivers pending deferred deletions at once, both deleteLater calls and closes of
// WA_DeleteOnClose widgets. A test can then tell right away whether a widget was destroyed or only
// hidden, without running the event loop.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends a synthetic Leave event straight to the widget, without moving the pointer, so the popup's
// leave handling runs at a known moment.
void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// The hint bits that the picker and the explanation must carry. The tests mask off
// Qt::WindowType_Mask, so the window type itself is not part of the comparison.
const Qt::WindowFlags popUpFlags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint;

// A sample text fed to setMode. The tests expect label_text to show it verbatim, embedded newline
// included.
const QString summary = QStringLiteral("这是【慢性阻塞性肺疾病与支气管哮喘】最后一章了，您真棒!\n 总题数:50 正确:15 错误:5 未答:30");

} // namespace

// initTestCase runs once before every other slot, so initResources is in effect for all the tests
// below.
class TestPracticePopups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initResources(); }

    void pickerLook()
    {
        // Built without a parent, so isWindow confirms that the widget makes its own top-level
        // window rather than being embedded.
        CellBk picker;
        QVERIFY(picker.isWindow());
        QCOMPARE(picker.windowFlags() & ~Qt::WindowType_Mask, popUpFlags);
        QVERIFY(picker.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(picker.size(), QSize(210, 110));
    }

    // Each swatch shows the colour it sends.
    void pickerSendsItsSwatch_data()
    {
        // Each row names the swatch button by object name, together with the image name and the
        // "r,g,b,a" string that sendBkData must carry for it.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("colour");
        QTest::newRow("1") << "pushButton" << "bg1.png" << "243,243,243,255";
        QTest::newRow("2") << "pushButton_2" << "bg2.png" << "229,233,243,255";
        QTest::newRow("3") << "pushButton_3" << "bg3.png" << "227,225,218,255";
        QTest::newRow("4") << "pushButton_4" << "bg4.png" << "243,247,243,255";
        QTest::newRow("5") << "pushButton_5" << "bg5.png" << "239,227,241,255";
        // Swatch 6 is the same image and white colour that the programmatic call in
        // pickerCalledFromElsewhereSendsWhite sends.
        QTest::newRow("6") << "pushButton_6" << "bg6.png" << "255,255,255,255";
        QTest::newRow("7") << "pushButton_7" << "bg7.png" << "241,233,217,255";
        QTest::newRow("8") << "pushButton_8" << "bg8.png" << "48,48,48,255";
    }
    void pickerSendsItsSwatch()
    {
        QFETCH(QString, button);
        QFETCH(QString, image);
        QFETCH(QString, colour);
        CellBk picker;
        // The spy keeps every emission's arguments in order: argument 0 is the image name and
        // argument 1 is the colour string.
        QSignalSpy spy(&picker, &CellBk::sendBkData);
        picker.show();
        // The window is waited for until exposed, so that both the click and the later grab act on
        // a painted widget.
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QPushButton *swatch = ::button(&picker, button);
        QVERIFY(swatch);
        QCOMPARE(swatch->size(), QSize(34, 34));
        QTest::mouseClick(swatch, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), image);
        QCOMPARE(spy.at(0).at(1).toString(), colour);
        // Choosing a swatch must leave the picker open; only leaving it hides it.
        QVERIFY(picker.isVisible());

        // The string is split into four integers. For example, "48,48,48,255" becomes QColor(48,
        // 48, 48, 255), which is compared with the painted pixel.
        const QStringList rgba = colour.split(QLatin1Char(','));
        // (17, 17) is the centre of the 34×34 swatch checked above, away from its edges.
        const QColor shown = swatch->grab().toImage().pixelColor(17, 17);
        QCOMPARE(shown, QColor(rgba[0].toInt(), rgba[1].toInt(), rgba[2].toInt(), rgba[3].toInt()));
    }

    void pickerCalledFromElsewhereSendsWhite()
    {
        CellBk picker;
        QSignalSpy spy(&picker, &CellBk::sendBkData);
        // invokeMethod reaches the slot by name through the meta-object, as a connection from
        // another widget would. It returns false if no invokable of that name exists, which fails
        // the test.
        QVERIFY(QMetaObject::invokeMethod(&picker, "receiveBkButtonSLot"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("bg6.png"));
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("255,255,255,255"));
    }

    void leavingHidesWithoutDeleting_data()
    {
        // true builds a CellBk and false builds an InterpretationForm. Both must behave the same
        // way on leave.
        QTest::addColumn<bool>("picker");
        QTest::newRow("background picker") << true;
        QTest::newRow("type explanation") << false;
    }
    void leavingHidesWithoutDeleting()
    {
        QFETCH(bool, picker);
        // A QPointer turns null if the popup is destroyed, so the test can tell deletion from
        // hiding without touching freed memory. The static_cast gives both arms of ?: the common
        // type QWidget *.
        QPointer<QWidget> popUp = picker ? static_cast<QWidget *>(new CellBk) : new InterpretationForm;
        QSignalSpy spy(popUp.data(), SIGNAL(destroyed()));
        popUp->show();
        QVERIFY(popUp->isVisible());
        leave(popUp);
        // If the leave handler had called deleteLater, the deletion would happen here, before the
        // checks.
        flushDeletes();
        QVERIFY(!popUp.isNull());
        QVERIFY(!popUp->isVisible());
        QCOMPARE(spy.count(), 0);
        // Nothing deleted the popup, so the test still owns it.
        delete popUp;
    }

    void explanationLook()
    {
        InterpretationForm form;
        QVERIFY(form.isWindow());
        QCOMPARE(form.windowFlags() & ~Qt::WindowType_Mask, popUpFlags);
        QVERIFY(form.testAttribute(Qt::WA_TranslucentBackground));
        // (290, 170) below is the centre of this 580×340 window.
        QCOMPARE(form.size(), QSize(580, 340));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The picture covers the window: its card is painted in the middle.
        QCOMPARE(qAlpha(form.grab().toImage().pixel(290, 170)), 255);
    }

    void summaryLook()
    {
        // Made on the heap because the dialog has WA_DeleteOnClose and may delete itself.
        auto *dialog = new ReturnQuestionsDialog;
        // Unlike popUpFlags, the summary dialog is expected to have no CustomizeWindowHint.
        QCOMPARE(dialog->windowFlags() & ~Qt::WindowType_Mask, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->size(), QSize(576, 312));
        // The placeholder text that the dialog shows before any setMode call.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_text"))->text(), QStringLiteral("正确多少题错误多少题。"));
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("label_title"))->text().contains(QStringLiteral("章节学习报告")));
        QCOMPARE(button(dialog, QStringLiteral("pushButton_returnquestions"))->text(), QStringLiteral("返回题库"));
        delete dialog;
    }

    void summaryAnswers_data()
    {
        // The columns are: the mode passed to setMode, the button clicked, the value expected from
        // sendReturnQuestions (-1 when nothing is emitted), and the text expected on
        // pushButton_next.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("emitted");   // -1: nothing
        QTest::addColumn<QString>("leftText");
        // Expected results per mode: mode 1 labels the left button 取消, and pressing it emits
        // nothing. Modes 0 and 2 label it 下一节, and it emits 0. Mode 5 labels it 下一节 but emits
        // nothing. 返回题库 emits 1 in every mode, and the close button never emits.
        for (int mode : {0, 1, 2, 5}) {
            const QString left = mode == 1 ? QStringLiteral("取消") : QStringLiteral("下一节");
            const int next = mode == 0 || mode == 2 ? 0 : -1;
            const QByteArray m = QByteArray::number(mode);
            QTest::newRow("mode " + m + ", left") << mode << "pushButton_next" << next << left;
            QTest::newRow("mode " + m + ", 返回题库") << mode << "pushButton_returnquestions" << 1 << left;
            QTest::newRow("mode " + m + ", close") << mode << "pushButton_exit" << -1 << left;
        }
    }
    void summaryAnswers()
    {
        QFETCH(int, mode);
        QFETCH(QString, button);
        QFETCH(int, emitted);
        QFETCH(QString, leftText);
        // Every button ends in the dialog's deletion, so the dialog is watched through a QPointer.
        QPointer<ReturnQuestionsDialog> dialog = new ReturnQuestionsDialog;
        dialog->setMode(summary, mode);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_text"))->text(), summary);
        QCOMPARE(::button(dialog, QStringLiteral("pushButton_next"))->text(), leftText);
        QList<int> received;
        bool openWhenEmitted = false;
        // The lambda records each value and whether the dialog was still alive and visible at that
        // moment. This shows that the signal goes out before the dialog closes.
        connect(dialog.data(), &ReturnQuestionsDialog::sendReturnQuestions, this, [&](int target) {
            received << target;
            openWhenEmitted = dialog && dialog->isVisible();
        });
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::mouseClick(::button(dialog, button), Qt::LeftButton);
        // Runs the deferred delete caused by WA_DeleteOnClose, so the following null check is
        // meaningful.
        flushDeletes();
        QVERIFY(dialog.isNull());
        QCOMPARE(received, emitted < 0 ? QList<int>() : QList<int>{emitted});
        QCOMPARE(openWhenEmitted, emitted >= 0);
    }

    void summaryButtonsTakeTheSkin()
    {
        auto *dialog = new ReturnQuestionsDialog;
        // The skin is given as an "r,g,b,a" string and is copied into both buttons' style sheets.
        dialog->setSkinColor(QStringLiteral("255,127,167,255"));
        // Worked example: the base colour rgb(255,127,167,255) becomes rgb(255,147,167,255) on
        // hover, which raises only the second component, by 20.
        const QString style = QStringLiteral(
            "QPushButton{border-image: none;border-radius:5px;font: 14pt \"微软雅黑\";color: rgb(255, 255, 255);"
            "background-color: rgb(255,127,167,255);}QPushButton:hover{background-color: rgb(255,147,167,255);}"
            "QPushButton:focus{border: 2px solid rgba(0, 0, 0, 110);}");
        QCOMPARE(button(dialog, QStringLiteral("pushButton_next"))->styleSheet(), style);
        QCOMPARE(button(dialog, QStringLiteral("pushButton_returnquestions"))->styleSheet(), style);
        delete dialog;
    }

    // Any point of the face drags the summary: a press on the text reaches the dialog.
    void summaryDragsByItsFace_data()
    {
        // The button is stored as an int in the data table and cast back to Qt::MouseButton in the
        // test.
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("expectedMove");
        // A left-button drag moves the dialog by the pointer's offset (-40, 25); a right-button
        // drag leaves it where it was.
        QTest::newRow("left") << int(Qt::LeftButton) << QPoint(-40, 25);
        QTest::newRow("right") << int(Qt::RightButton) << QPoint(0, 0);
    }
    void summaryDragsByItsFace()
    {
        QFETCH(int, button);
        const auto pressed = Qt::MouseButton(button);
        QFETCH(QPoint, expectedMove);
        auto *dialog = new ReturnQuestionsDialog;
        dialog->setMode(summary, 0);
        dialog->show();
        // The starting position is read after move, so the expected position is simply start plus
        // the drag offset.
        dialog->move(300, 200);
        const QPoint start = dialog->pos();
        auto *text = dialog->findChild<QLabel *>(QStringLiteral("label_text"));
        // The grip is a point inside label_text, in screen coordinates, where the press, move and
        // release are sent.
        const QPoint grip = text->mapToGlobal(QPoint(20, 10));
        // The events go to the label and not to the dialog. The dialog moving therefore shows that
        // the label passes them on.
        sendMouse(text, QEvent::MouseButtonPress, pressed, pressed, grip);
        sendMouse(text, QEvent::MouseMove, Qt::NoButton, pressed, grip + QPoint(-40, 25));
        sendMouse(text, QEvent::MouseButtonRelease, pressed, Qt::NoButton, grip + QPoint(-40, 25));
        QCOMPARE(dialog->pos(), start + expectedMove);
        delete dialog;
    }
};

// QTEST_MAIN creates the QApplication that these widget tests need and runs every slot.
QTEST_MAIN(TestPracticePopups)
#include "tst_practicepopups.moc"
