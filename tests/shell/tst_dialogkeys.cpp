// The smaller dialogs of the program answer the keyboard: Enter takes the
// answer with the focus, starting from the default one, and Tab reaches
// every answer (the feedback's buttons take Space, not Enter, which belongs
// to its fields).
#include "ClearQuestionsRecord.h"
#include "DataRecoveryWidget.h"
#include "FeedBaceDialog.h"
#include "ReturnQuestionsDialog.h"

#include "PressKey.h"
#include "Resources.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

using MakeDialog = std::function<QDialog *()>;
// Registering the factory type lets a QTest data column carry a function, so each row builds its
// own dialog inside the test function instead of sharing one made in the _data function.
Q_DECLARE_METATYPE(MakeDialog)

class TestDialogKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initResources(); }

    void keysTakeTheAnswer_data()
    {
        QTest::addColumn<MakeDialog>("make");
        // Keys are stored as plain ints and cast back to Qt::Key when pressed.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("answer"); // the button the keys press

        const MakeDialog repair = [] { return new DataRecoveryWidget; };
        const MakeDialog summary = [] { return new ReturnQuestionsDialog; };
        const MakeDialog clear = [] { return new ClearQuestionsRecord; };
        const MakeDialog feedback = [] { return new FeedBaceDialog; };
        // With a single Return, the default button must be the one clicked. A leading Tab moves
        // focus one step first, so the same dialog answers with its second button.
        QTest::newRow("data repair, Enter starts") << repair << QList<int>{Qt::Key_Return}
                                                   << "pushButton_startdatarecovery";
        QTest::newRow("set summary, Enter takes the next set")
            << summary << QList<int>{Qt::Key_Return} << "pushButton_next";
        QTest::newRow("set summary, Tab and Enter go back to the bank")
            << summary << QList<int>{Qt::Key_Tab, Qt::Key_Return} << "pushButton_returnquestions";
        QTest::newRow("clearing, Tab and Enter cancel")
            << clear << QList<int>{Qt::Key_Tab, Qt::Key_Return} << "pushButton_save_2";
        // Two Tabs are needed here. The first leaves the text field, and the second lands on
        // pushButton_clear, which Space then presses.
        QTest::newRow("feedback, Tab out of the text to 重新输入 and Space")
            << feedback << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space} << "pushButton_clear";
    }
    void keysTakeTheAnswer()
    {
        QFETCH(MakeDialog, make);
        QFETCH(QList<int>, keys);
        QFETCH(QString, answer);
        TempWorkDir dir;
        // QPointer goes null if a key press deletes the dialog. The check inside the loop then
        // stops the test before a key is sent to a freed widget.
        QPointer<QDialog> dialog = make();
        dialog->show();
        // Key events go to the focus widget of the active window, so nothing may be pressed before
        // the dialog is active.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QStringList pressed;
        // Every push button records its name when clicked. This catches a wrong button, and also a
        // second button clicked alongside the right one. The list lives until the function ends,
        // after the dialog and its connections are deleted.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            connect(button, &QPushButton::clicked, this, [&pressed, button] { pressed << button->objectName(); });
        for (const int key : keys) {
            QVERIFY(dialog);
            pressKey(dialog, Qt::Key(key));
        }
        // Exactly one click is expected. For the summary's Tab and Return, the list must be
        // {"pushButton_returnquestions"}; an extra pushButton_next would fail the row.
        QCOMPARE(pressed, QStringList{answer});
        // If a press already deleted the dialog, the pointer is null and this delete does nothing.
        delete dialog;
    }

    void focusIsSeen_data()
    {
        QTest::addColumn<MakeDialog>("make");
        // A count of 0 means the first button already holds the focus when the dialog is shown.
        QTest::addColumn<int>("tabs");      // Tabs to the first button
        QTest::addColumn<QString>("first"); // and the one after it
        QTest::addColumn<QString>("second");

        // Each row sets the same skin, because the skin is what draws the rims compared below.
        const QString skin = QStringLiteral("80,153,2,255");
        QTest::newRow("feedback") << MakeDialog([skin] {
            auto *dialog = new FeedBaceDialog;
            dialog->setSkinColor(skin);
            return dialog;
        }) << 2 << "pushButton_clear" << "pushButton_cancel";
        QTest::newRow("set summary") << MakeDialog([skin] {
            auto *dialog = new ReturnQuestionsDialog;
            dialog->setSkinColor(skin);
            return dialog;
        }) << 0 << "pushButton_next" << "pushButton_returnquestions";
        QTest::newRow("clearing") << MakeDialog([skin] {
            auto *dialog = new ClearQuestionsRecord;
            dialog->setSkinColor(skin);
            return dialog;
        }) << 0 << "pushButton_save" << "pushButton_save_2";
    }
    // The skin draws these buttons: the one with the focus has a darker rim
    // than the other, and the rim goes with Tab.
    void focusIsSeen()
    {
        QFETCH(MakeDialog, make);
        QFETCH(int, tabs);
        QFETCH(QString, first);
        QFETCH(QString, second);
        TempWorkDir dir;
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        auto *one = dialog->findChild<QPushButton *>(first);
        auto *other = dialog->findChild<QPushButton *>(second);
        // A rim is read as the gray level of the grabbed button's pixel at x = 1, halfway down. A
        // lower value means a darker rim.
        const auto rim = [](QPushButton *b) { return qGray(b->grab().toImage().pixel(1, b->height() / 2)); };
        for (int i = 0; i < tabs; ++i)
            pressKey(dialog.get(), Qt::Key_Tab);
        QVERIFY(one->hasFocus());
        // The focused rim must be more than 30 gray levels darker. Rims of 90 and 150 pass, while
        // 130 and 150 fail. The message prints both values.
        QVERIFY2(rim(one) + 30 < rim(other), qPrintable(QStringLiteral("%1 %2").arg(rim(one)).arg(rim(other))));
        // One more Tab must move both the focus and the darker rim to the second button.
        pressKey(dialog.get(), Qt::Key_Tab);
        QVERIFY(other->hasFocus());
        QVERIFY2(rim(other) + 30 < rim(one), qPrintable(QStringLiteral("%1 %2").arg(rim(other)).arg(rim(one))));
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
