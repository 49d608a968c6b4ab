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

using MakeDialog = std::function<QDialog *()>;
Q_DECLARE_METATYPE(MakeDialog)

class TestDialogKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initResources(); }

    void keysTakeTheAnswer_data()
    {
        QTest::addColumn<MakeDialog>("make");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("answer"); // the button the keys press

        const MakeDialog repair = [] { return new DataRecoveryWidget; };
        const MakeDialog summary = [] { return new ReturnQuestionsDialog; };
        const MakeDialog clear = [] { return new ClearQuestionsRecord; };
        const MakeDialog feedback = [] { return new FeedBaceDialog; };
        QTest::newRow("data repair, Enter starts") << repair << QList<int>{Qt::Key_Return}
                                                   << "pushButton_startdatarecovery";
        QTest::newRow("set summary, Enter takes the next set")
            << summary << QList<int>{Qt::Key_Return} << "pushButton_next";
        QTest::newRow("set summary, Tab and Enter go back to the bank")
            << summary << QList<int>{Qt::Key_Tab, Qt::Key_Return} << "pushButton_returnquestions";
        QTest::newRow("clearing, Tab and Enter cancel")
            << clear << QList<int>{Qt::Key_Tab, Qt::Key_Return} << "pushButton_save_2";
        QTest::newRow("feedback, Tab out of the text to 重新输入 and Space")
            << feedback << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space} << "pushButton_clear";
    }
    void keysTakeTheAnswer()
    {
        QFETCH(MakeDialog, make);
        QFETCH(QList<int>, keys);
        QFETCH(QString, answer);
        TempWorkDir dir;
        QPointer<QDialog> dialog = make();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QStringList pressed;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            connect(button, &QPushButton::clicked, this, [&pressed, button] { pressed << button->objectName(); });
        for (const int key : keys) {
            QVERIFY(dialog);
            pressKey(dialog, Qt::Key(key));
        }
        QCOMPARE(pressed, QStringList{answer});
        delete dialog;
    }

    // The skin draws the feedback's buttons: the one reached by Tab has a
    // darker rim than the next.
    void feedbackFocusIsSeen()
    {
        TempWorkDir dir;
        FeedBaceDialog dialog;
        dialog.setSkinColor(QStringLiteral("80,153,2,255"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *clear = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_clear"));
        auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_cancel"));
        const auto rim = [](QPushButton *b) { return qGray(b->grab().toImage().pixel(1, b->height() / 2)); };
        pressKey(&dialog, Qt::Key_Tab);
        pressKey(&dialog, Qt::Key_Tab);
        QVERIFY(clear->hasFocus());
        QVERIFY2(rim(clear) + 30 < rim(cancel), qPrintable(QStringLiteral("%1 %2").arg(rim(clear)).arg(rim(cancel))));
        pressKey(&dialog, Qt::Key_Tab);
        QVERIFY(cancel->hasFocus());
        QVERIFY2(rim(cancel) + 30 < rim(clear), qPrintable(QStringLiteral("%1 %2").arg(rim(cancel)).arg(rim(clear))));
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
