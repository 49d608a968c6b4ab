// The message box and the confirmation dialog, driven as pages drive them.
#include "BankDamagedNotice.h"
#include "ChoiceDialog.h"
#include "MyMessageBox.h"

#include "DialogAnswerer.h"
#include "LogCapture.h"
#include "Resources.h"
#include "ShownNotice.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The default sheet every save button should carry: lookAndFlags expects it on a freshly built
// dialog, and skinColor expects an empty skin colour to leave it in place.
const QString greenSheet = QStringLiteral(
    "QPushButton{\nborder-image: none;\nborder-radius:5px;\nfont: 14pt \"微软雅黑\";\n"
    "color: rgb(255, 255, 255);\nbackground-color: rgb(85, 170, 0);\n}"
    "QPushButton:hover{\n\tbackground-color: rgb(85, 170, 0);\n}\n");

// The sheet expected after setSkinColor("80,153,2,255"): the colour string appears unchanged
// inside rgb() for the background, and the hover colour is expected to differ from it.
const QString skinnedSheet = QStringLiteral(
    "QPushButton{border-image: none;border-radius:5px;font: 14pt \"微软雅黑\";"
    "color: rgb(255, 255, 255);background-color: rgb(80,153,2,255);}"
    "QPushButton:hover{background-color: rgb(100,173,2,255);}");

// Searches all of the dialog's descendants by object name and returns null when none matches.
// messageShownWhole relies on that null to skip a second button the dialog lacks.
QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

// Callers dereference the result without checking it, so a renamed label crashes the test instead
// of failing one comparison.
QLabel *label(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name));
}

// The cast to MyMessageBox is unchecked, so only a ChoiceDialog or a MyMessageBox may be passed.
void setMessage(QDialog *dialog, const QString &message)
{
    if (auto *choice = qobject_cast<ChoiceDialog *>(dialog))
        choice->setMessage(message);
    else
        qobject_cast<MyMessageBox *>(dialog)->setMessage(message);
}

// Runs the deferred deletes a close with WA_DeleteOnClose leaves behind.
void flushDeletes()
{
    // Deferred deletes normally run from the event loop. Sending them here lets a test check its
    // QPointer right after a close, without spinning a loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each slot builds the dialogs itself and drives them with synthetic clicks, keys and mouse
// events. Each data-driven slot runs once per row of its _data function.
class TestMessageDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before any slot constructs a dialog.
    void initTestCase() { initResources(); }

    // Each row gives the dialog kind, its designed size and the message its form starts with.
    void lookAndFlags_data()
    {
        QTest::addColumn<bool>("choice");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("message");
        QTest::newRow("message box") << false << QSize(513, 251) << "提醒";
        QTest::newRow("choice") << true << QSize(513, 246) << "您确定要退出吗？";
    }
    void lookAndFlags()
    {
        QFETCH(bool, choice);
        QFETCH(QSize, size);
        QFETCH(QString, message);
        // The unique_ptr is the only cleanup: the dialog is never closed here, so WA_DeleteOnClose
        // never fires.
        std::unique_ptr<QDialog> dialog(choice ? static_cast<QDialog *>(new ChoiceDialog)
                                               : static_cast<QDialog *>(new MyMessageBox));
        // The window-type bits are masked off so only the hints are compared; any extra hint makes
        // the comparison fail.
        QCOMPARE(dialog->windowFlags() & ~Qt::WindowType_Mask, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
        // Only the choice dialog deletes itself on close. The message box survives to be shown
        // again, as messageBoxOnlyHides checks.
        QCOMPARE(dialog->testAttribute(Qt::WA_DeleteOnClose), choice);
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->size(), size);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("提示"));
        QVERIFY(label(dialog.get(), "label_title")->text().contains(QStringLiteral("提示")));
        QCOMPARE(label(dialog.get(), "label_message")->text(), message);
        QVERIFY(label(dialog.get(), "label_message")->wordWrap());
        QCOMPARE(label(dialog.get(), "label_message")->alignment(), Qt::AlignCenter);
        QCOMPARE(button(dialog.get(), "pushButton_save")->text(), QStringLiteral("确  定"));
        QCOMPARE(button(dialog.get(), "pushButton_save")->styleSheet(), greenSheet);
    }

    void textsGoIntoTheLabels()
    {
        MyMessageBox box;
        box.setTitle(QStringLiteral("考试提醒"));
        // Markup goes in verbatim; setMessage must not strip or escape it.
        box.setMessage(QStringLiteral("<b>考试日期已过</b>"));
        QCOMPARE(label(&box, "label_title")->text(), QStringLiteral("考试提醒"));
        QCOMPARE(label(&box, "label_message")->text(), QStringLiteral("<b>考试日期已过</b>"));
        auto *choice = new ChoiceDialog;
        choice->setTitle(QStringLiteral("删除"));
        choice->setMessage(QStringLiteral("确定要删除吗？"));
        QCOMPARE(label(choice, "label_title")->text(), QStringLiteral("删除"));
        QCOMPARE(label(choice, "label_message")->text(), QStringLiteral("确定要删除吗？"));
        delete choice;
    }

    void skinColor_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("sheet");
        // An empty colour must not produce a sheet with an empty rgb(); the old green sheet stays.
        QTest::newRow("skin") << "80,153,2,255" << skinnedSheet;
        QTest::newRow("empty keeps green") << "" << greenSheet;
    }
    void skinColor()
    {
        QFETCH(QString, color);
        QFETCH(QString, sheet);
        MyMessageBox box;
        box.setSkinColor(color);
        QCOMPARE(button(&box, "pushButton_save")->styleSheet(), sheet);
        auto *choice = new ChoiceDialog;
        choice->setSkinColor(color);
        QCOMPARE(button(choice, "pushButton_save")->styleSheet(), sheet);
        // The choice dialog's second button takes the same sheet as the first.
        QCOMPARE(button(choice, "pushButton_save_2")->styleSheet(), sheet);
        delete choice;
    }

    void choiceAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("modalLoop");
        QTest::addColumn<int>("oks");
        // clickButton matches answer against a button's text or, as in the last row, its object
        // name. oks is how many times sendOk should fire.
        QTest::newRow("OK, shown") << "确  定" << false << 1;
        QTest::newRow("OK, exec") << "确  定" << true << 1;
        QTest::newRow("cancel") << "取消" << false << 0;
        QTest::newRow("close button") << "pushButton_exit" << false << 0;
    }
    void choiceAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, modalLoop);
        QFETCH(int, oks);
        // The QPointer turns null once the self-deleting dialog is destroyed, which the end of the
        // slot checks.
        QPointer<ChoiceDialog> dialog = new ChoiceDialog;
        dialog->setSkinColor(QStringLiteral("80,153,2,255"));
        dialog->setMessage(QStringLiteral("确定要退出程序吗？"));
        int runs = 0;
        bool aliveDuringSlot = false;
        // Records whether the dialog still exists and is visible while sendOk is handled. On the
        // OK path, the signal must therefore be emitted before the dialog hides or is deleted.
        connect(dialog, &ChoiceDialog::sendOk, this, [&] {
            ++runs;
            aliveDuringSlot = !dialog.isNull() && dialog->isVisible();
        });
        // The answerer is built before show or exec, because exec blocks until its click ends the
        // modal loop.
        DialogAnswerer answerer([&](QWidget *w) { QVERIFY(DialogAnswerer::clickButton(w, answer)); });
        if (modalLoop)
            dialog->exec();
        else
            dialog->show();
        QVERIFY(answerer.wait());
        QCOMPARE(answerer.dialogClass(), QStringLiteral("ChoiceDialog"));
        // Cancel and the close button must delete the dialog too, not only hide it, so the
        // QPointer check holds for every row.
        flushDeletes();
        QCOMPARE(runs, oks);
        QCOMPARE(aliveDuringSlot, oks > 0);
        QVERIFY(dialog.isNull());
    }

    void escapeClosesAChoiceWithoutOk()
    {
        QPointer<ChoiceDialog> dialog = new ChoiceDialog;
        QSignalSpy spy(dialog, &ChoiceDialog::sendOk);
        dialog->show();
        // Escape goes through the dialog's reject path. It must still delete the dialog, and it
        // must not emit sendOk.
        QTest::keyClick(dialog, Qt::Key_Escape);
        flushDeletes();
        QVERIFY(dialog.isNull());
        QCOMPARE(spy.count(), 0);
    }

    void messageBoxOnlyHides_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("modalLoop");
        QTest::newRow("OK, shown") << "确  定" << false;
        QTest::newRow("OK, exec") << "确  定" << true;
        QTest::newRow("close button, shown") << "pushButton_exit" << false;
    }
    void messageBoxOnlyHides()
    {
        QFETCH(QString, answer);
        QFETCH(bool, modalLoop);
        QPointer<MyMessageBox> box = new MyMessageBox;
        box->setMessage(QStringLiteral("本组试题已做完"));
        // A second round on the same object after the first answer proves the first answer only
        // hid the box.
        for (int round = 0; round < 2; ++round) {   // the page shows the same box again
            DialogAnswerer answerer([&](QWidget *w) { QVERIFY(DialogAnswerer::clickButton(w, answer)); });
            if (modalLoop)
                box->exec();
            else
                box->show();
            QVERIFY(answerer.wait());
            QCOMPARE(answerer.dialogClass(), QStringLiteral("MyMessageBox"));
            flushDeletes();
            // Unlike ChoiceDialog, the box survives the flushed deletes.
            QVERIFY(!box.isNull());
            QVERIFY(!box->isVisible());
        }
        // The message box never deletes itself, so the test frees it.
        delete box;
    }

    void shownDialogIsApplicationModal()
    {
        MyMessageBox box;
        box.show();
        // A plain show, without exec, must already block the rest of the application.
        QCOMPARE(box.windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), &box);
        box.close();
    }

    void drag_data()
    {
        QTest::addColumn<bool>("choice");
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("moved");
        // A left-button drag moves the dialog by the mouse offset, for example from (100,100) to
        // (130,120). A right-button press leaves it where it was.
        QTest::newRow("box, left") << false << int(Qt::LeftButton) << QPoint(30, 20);
        QTest::newRow("box, right") << false << int(Qt::RightButton) << QPoint(0, 0);
        QTest::newRow("choice, left") << true << int(Qt::LeftButton) << QPoint(30, 20);
        QTest::newRow("choice, right") << true << int(Qt::RightButton) << QPoint(0, 0);
    }
    void drag()
    {
        QFETCH(bool, choice);
        QFETCH(int, button);
        QFETCH(QPoint, moved);
        std::unique_ptr<QDialog> dialog(choice ? static_cast<QDialog *>(new ChoiceDialog)
                                               : static_cast<QDialog *>(new MyMessageBox));
        dialog->move(100, 100);
        dialog->show();
        // Waiting for exposure makes pos() reflect where the window system placed the dialog
        // before start is taken.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QPoint start = dialog->pos();
        // Presses on the frame and the labels reach the dialog.
        QWidget *grip = label(dialog.get(), "label_message");
        const QPoint at = grip->rect().center();
        QTest::mousePress(grip, Qt::MouseButton(button), {}, at);
        const Qt::MouseButtons held(button);
        // The move is 30,20 from the press point in both local and global coordinates, and it
        // reports the pressed button as held.
        QMouseEvent move(QEvent::MouseMove, at + QPoint(30, 20), grip->mapToGlobal(at) + QPoint(30, 20),
                         Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        QCOMPARE(dialog->pos(), start + moved);
        QTest::mouseRelease(grip, Qt::MouseButton(button), {}, at);
        // This event still reports the button held, yet the dialog must stay put. Dragging must
        // follow the press and release, not the event's buttons field.
        QMouseEvent after(QEvent::MouseMove, at, grip->mapToGlobal(at) + QPoint(60, 60), Qt::NoButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(grip, &after);
        QCOMPARE(dialog->pos(), start + moved);   // released: no more moving
        dialog->hide();
    }

    // Every line of a message shows whole: a long one makes the label, and
    // the dialog under it, taller, and the buttons move down with it. Run
    // at the scales 1 and 2.
    void messageShownWhole_data()
    {
        QTest::addColumn<bool>("choice");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("oneLine");
        // The offer is built from a failure text, a long exam name and a fixed time, so it spans
        // more than one line.
        const QString offer = backupQuestion(QStringLiteral("题库无法打开"),
                                             QStringLiteral("临床执业医师资格考试（实践技能与医学综合笔试）"),
                                             QDateTime(QDate(2024, 3, 5), QTime(14, 20, 30)));
        // One hundred copies of a single wide character overflow the label's width and must wrap.
        const QString longLine = QString(100, QChar(0x9898));
        for (bool choice : {true, false}) {
            const char *kind = choice ? "choice" : "box";
            QTest::addRow("%s, the start's offer of a named backup", kind) << choice << offer << false;
            QTest::addRow("%s, a long line", kind) << choice << longLine << false;
            QTest::addRow("%s, one short line", kind) << choice << QStringLiteral("确定要退出程序吗？") << true;
        }
    }
    void messageShownWhole()
    {
        QFETCH(bool, choice);
        QFETCH(QString, message);
        QFETCH(bool, oneLine);
        std::unique_ptr<QDialog> dialog(choice ? static_cast<QDialog *>(new ChoiceDialog)
                                               : static_cast<QDialog *>(new MyMessageBox));
        const QSize designed = dialog->size();
        // A long text first: the one after it takes its own height.
        setMessage(dialog.get(), QString(200, QChar(0x9898)));
        setMessage(dialog.get(), message);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QLabel *text = label(dialog.get(), "label_message");
        // heightForWidth gives the height the wrapped text needs at the label's actual width; the
        // label must be at least that tall.
        const int needed = text->heightForWidth(text->width());
        QVERIFY2(text->height() >= needed, qPrintable(QStringLiteral("%1 high, %2 needed").arg(text->height()).arg(needed)));
        // bottom() is the last pixel row inside the rect, so a strict less-than keeps the label
        // wholly inside the dialog.
        QVERIFY(text->geometry().bottom() < dialog->height());
        for (const char *name : {"pushButton_save", "pushButton_save_2"}) {
            const QPushButton *under = button(dialog.get(), name);
            if (!under)
                continue;
            QVERIFY2(under->y() > text->geometry().bottom(), name);
            QVERIFY2(under->geometry().bottom() < dialog->height(), name);
        }
        // A short message must restore the designed size, undoing the growth caused by the
        // 200-character text set first.
        if (oneLine)
            QCOMPARE(dialog->size(), designed);
        QCOMPARE(text->wordWrap(), true);
        dialog->hide();
    }

    // Pages that fail one after the other (as at start-up) show one box, not
    // a stack of them; it goes with the page that made it.
    void bankDamagedNoticeOnce()
    {
        // Captures log output so that both failure reasons can be checked as logged, even though
        // the second call shows no new box.
        LogCapture log;
        auto first = std::make_unique<QWidget>();
        QWidget second;
        showBankDamaged(first.get(), QStringLiteral("80,153,2,255"), QStringLiteral("first read failed"));
        QPointer<QWidget> box = shownNoticeBox();
        QVERIFY(box);
        QCOMPARE(shownNotice(), bankDamagedText());
        QCOMPARE(label(box, "label_title")->text(), QStringLiteral("提示"));
        // A second failure from another page, with no skin colour, must reuse the visible box.
        // Counting visible top-level MyMessageBox windows proves no second box appeared.
        showBankDamaged(&second, QString(), QStringLiteral("second read failed"));
        int shown = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            shown += window->isVisible() && qobject_cast<MyMessageBox *>(window);
        QCOMPARE(shown, 1);
        QCOMPARE(shownNoticeBox(), box.data());
        QVERIFY(log.contains(QStringLiteral("first read failed")) && log.contains(QStringLiteral("second read failed")));

        // Closed, it comes again at the next failure.
        QTest::mouseClick(button(box, "pushButton_save"), Qt::LeftButton);
        // Once the box is closed, shownNoticeBox reports none.
        QVERIFY(!shownNoticeBox());
        showBankDamaged(&second, QString(), QStringLiteral("third read failed"));
        // The next failure shows the same object again, so closing only hid it.
        QCOMPARE(shownNoticeBox(), box.data());

        // The box stays tied to the first page even though the later calls passed the second page,
        // so destroying the first page deletes the box.
        first.reset();
        QVERIFY(!box);
    }

    void bankNoticeTellsBusyFromDamaged_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("told");
        // The page reads the bank anew at the next visit: no restart.
        const QString busy = QStringLiteral("题库正被其他程序使用,请关闭该程序后再试.");
        // Malformed-image errors map to the damaged-bank text. Both "database is locked" and
        // "database table is locked" map to the busy text.
        QTest::newRow("damaged page") << "select * from tCate:database disk image is malformed Unable to fetch row"
                                      << bankDamagedText();
        QTest::newRow("held by another program") << "select * from tCate:database is locked Unable to fetch row" << busy;
        QTest::newRow("a table held") << "select * from tCate:database table is locked Unable to fetch row" << busy;
    }

    // A page's read that waited out another program's lock tells of a busy
    // bank, not of damage to restore or repair.
    void bankNoticeTellsBusyFromDamaged()
    {
        QFETCH(QString, why);
        QFETCH(QString, told);
        QWidget page;
        // The reason string alone decides which notice is shown.
        showBankDamaged(&page, QStringLiteral("80,153,2,255"), why);
        QVERIFY(shownNoticeBox());
        QCOMPARE(shownNotice(), told);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and QApplication::activeModalWidget need.
QTEST_MAIN(TestMessageDialogs)
#include "tst_messagedialogs.moc"
