// The note editor, driven as a cell opens it.
#include "NoteDialog.h"

#include "MouseEvents.h"
#include "Resources.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {

// Finds the note editor by object name; it returns null if the form has no such child.
QTextEdit *editor(QWidget *dialog)
{
    return dialog->findChild<QTextEdit *>(QStringLiteral("textEdit"));
}

// Finds a push button of the dialog by object name.
QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

// Chinese arrives through the input method; Return starts a new line.
void type(QTextEdit *edit, const QString &text)
{
    // Focus goes to the editor first. Each line is committed as one QInputMethodEvent, with a
    // Return key between lines, so "a\nb" sends commit "a", Return, then commit "b". An empty
    // string sends a single empty commit.
    edit->setFocus();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(edit, Qt::Key_Return);
        QInputMethodEvent commit;
        commit.setCommitString(lines[i]);
        QApplication::sendEvent(edit, &commit);
    }
}

// Runs pending deleteLater deletions, such as a WA_DeleteOnClose dialog after it closes, so a
// QPointer to that dialog reads null before the test checks it.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestNoteDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initResources(); }

    void windowLook()
    {
        QPointer<NoteDialog> dialog = new NoteDialog;
        // The flags are split into hint bits and window type: the hints must be exactly these
        // three, and the type exactly Qt::Window.
        QCOMPARE(dialog->windowFlags() & ~Qt::WindowType_Mask,
                 Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
        QCOMPARE(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->size(), QSize(493, 306));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Velmora之星"));
        QCOMPARE(button(dialog, "pushButton_save")->text(), QStringLiteral("保  存"));
        QVERIFY(editor(dialog)->toPlainText().isEmpty());
        // The editor starts empty, and its first block's character format has weight 72.
        QCOMPARE(editor(dialog)->document()->begin().charFormat().fontWeight(), 72);
        delete dialog;
    }

    // Other windows take no input while a note is being written.
    void modalForTheProgram()
    {
        // The page is shown first, so there is another top-level window the modal dialog must take
        // input from.
        QWidget page;
        page.show();
        QPointer<NoteDialog> dialog = new NoteDialog;
        dialog->show();
        QCOMPARE(QApplication::activeModalWidget(), dialog.data());
        QVERIFY(QApplication::activeModalWidget() != &page);
        // Closing deletes the dialog through WA_DeleteOnClose; once the deletions are flushed, no
        // modal widget remains.
        dialog->close();
        flushDeletes();
        QVERIFY(dialog.isNull());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // Every way of leaving closes and deletes the dialog. Saving emits exactly once with the typed
    // text, even when it is empty; the exit button and Escape emit nothing.
    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saves");
        QTest::newRow("save") << "save" << "第一行\n第二行" << 1;
        QTest::newRow("save empty") << "save" << "" << 1;
        QTest::newRow("close button") << "close" << "没有保存" << 0;
        QTest::newRow("escape") << "escape" << "没有保存" << 0;
    }
    void closing()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(int, saves);
        QPointer<NoteDialog> dialog = new NoteDialog;
        // The spy is attached before show(), so no emission can be missed.
        QSignalSpy spy(dialog.data(), &NoteDialog::sendSaveNote);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        type(editor(dialog), typed);
        if (how == QLatin1String("save"))
            QTest::mouseClick(button(dialog, "pushButton_save"), Qt::LeftButton);
        else if (how == QLatin1String("close"))
            QTest::mouseClick(button(dialog, "pushButton_exit"), Qt::LeftButton);
        else
            QTest::keyClick(editor(dialog), Qt::Key_Escape);
        flushDeletes();
        QVERIFY(dialog.isNull());
        QCOMPARE(spy.count(), saves);
        // The signal carries plain text, so the Return typed between lines arrives as a newline.
        if (saves)
            QCOMPARE(spy.at(0).at(0).toString(), typed);
    }

    // A note its receiver could not save stays in the editor, which closes
    // once a later save is done.
    void staysOpenWhileNotSaved()
    {
        QPointer<NoteDialog> dialog = new NoteDialog;
        bool saves = false;
        QStringList received;
        // The dialog is the context object, so the lambda is disconnected with it. The lambda
        // calls saveFailed() during the emission, which keeps the dialog open with its text on the
        // first click. After saves becomes true, the second click closes it, and both emissions
        // carry the same text.
        connect(dialog.data(), &NoteDialog::sendSaveNote, dialog.data(), [&](const QString &note) {
            received << note;
            if (!saves)
                dialog->saveFailed();
        });
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        type(editor(dialog), QStringLiteral("未保存的笔记"));
        QTest::mouseClick(button(dialog, "pushButton_save"), Qt::LeftButton);
        flushDeletes();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(editor(dialog)->toPlainText(), QStringLiteral("未保存的笔记"));

        saves = true;
        QTest::mouseClick(button(dialog, "pushButton_save"), Qt::LeftButton);
        flushDeletes();
        QVERIFY(dialog.isNull());
        QCOMPARE(received, QStringList({QStringLiteral("未保存的笔记"), QStringLiteral("未保存的笔记")}));
    }

    // The store holds notes as plain text; opening and saving gives it back unchanged.
    void noteKeepsItsText_data()
    {
        QTest::addColumn<QString>("note");
        // If any of these were read as HTML instead of plain text, the tags would vanish, "&amp;"
        // would turn into "&", and "a<b" would be cut.
        QTest::newRow("tags") << "<b>重点</b>";
        QTest::newRow("entity") << "&amp; 不是 &";
        QTest::newRow("less than") << "a<b";
        QTest::newRow("html page") << "<html><body><p>心电图</p></body></html>";
        QTest::newRow("lines") << "第一行\n第二行\n\n  缩进";
    }
    void noteKeepsItsText()
    {
        QFETCH(QString, note);
        QPointer<NoteDialog> dialog = new NoteDialog;
        QSignalSpy spy(dialog.data(), &NoteDialog::sendSaveNote);
        dialog->show();
        dialog->setText(note);
        QCOMPARE(editor(dialog)->toPlainText(), note);
        // QAbstractButton::click() sends no mouse events but fires the same clicked handling as a
        // user press.
        button(dialog, "pushButton_save")->click();
        flushDeletes();
        QVERIFY(dialog.isNull());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), note);
    }

    void saveButtonTakesTheSkin_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("hover");
        // The skin is an "r,g,b,a" string. Hover adds 20 to red and green and caps them at 255:
        // 80,153 becomes 100,173, while 255,127 becomes 255,147 because red is already at the cap.
        // Blue and alpha stay the same.
        QTest::newRow("green") << "80,153,2,255" << "100,173,2,255";
        QTest::newRow("pink, clamped") << "255,127,167,255" << "255,147,167,255";
    }
    void saveButtonTakesTheSkin()
    {
        QFETCH(QString, skin);
        QFETCH(QString, hover);
        NoteDialog *dialog = new NoteDialog;
        const QString exitStyle = button(dialog, "pushButton_exit")->styleSheet();
        dialog->setSkinColor(skin);
        QCOMPARE(button(dialog, "pushButton_save")->styleSheet(),
                 QStringLiteral("QPushButton{border-image: none;border-radius:5px;font: 14pt \"微软雅黑\";"
                                "color: rgb(255, 255, 255);background-color: rgb(%1);}"
                                "QPushButton:hover{background-color: rgb(%2);}")
                     .arg(skin, hover));
        // setSkinColor restyles only the save button; the exit button's sheet must stay as
        // constructed.
        QCOMPARE(button(dialog, "pushButton_exit")->styleSheet(), exitStyle);
        delete dialog;
    }

    // Presses on the dialog's face drag it; the events carry screen positions.
    void dragging_data()
    {
        // `button` is the one held for the drag. `otherReleasedBetween` releases the right button
        // in the middle of the drag, and `expectedMove` is the total shift of the dialog.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("otherReleasedBetween");
        QTest::addColumn<QPoint>("expectedMove");
        QTest::newRow("left drag") << int(Qt::LeftButton) << false << QPoint(70, -30);
        QTest::newRow("right drag") << int(Qt::RightButton) << false << QPoint(0, 0);
        QTest::newRow("right released during left drag") << int(Qt::LeftButton) << true << QPoint(70, -30);
    }
    void dragging()
    {
        QFETCH(int, button);
        const auto pressed = Qt::MouseButton(button);
        QFETCH(bool, otherReleasedBetween);
        QFETCH(QPoint, expectedMove);
        NoteDialog *dialog = new NoteDialog;
        dialog->show();
        dialog->move(200, 150);
        const QPoint start = dialog->pos();
        // The grip is chosen in dialog coordinates and mapped to the screen, since the drag uses
        // screen positions.
        const QPoint grip = dialog->mapToGlobal(QPoint(250, 20));
        sendMouse(dialog, QEvent::MouseButtonPress, pressed, pressed, grip);
        sendMouse(dialog, QEvent::MouseMove, Qt::NoButton, pressed, grip + QPoint(30, -10));
        if (otherReleasedBetween)
            sendMouse(dialog, QEvent::MouseButtonRelease, Qt::RightButton, pressed, grip + QPoint(30, -10));
        sendMouse(dialog, QEvent::MouseMove, Qt::NoButton, pressed, grip + QPoint(70, -30));
        // A left drag follows the pointer by its whole offset from the press, (70, -30), and a
        // right press never moves the dialog. Releasing the right button does not end a left drag.
        QCOMPARE(dialog->pos(), start + expectedMove);
        sendMouse(dialog, QEvent::MouseButtonRelease, pressed, Qt::NoButton, grip + QPoint(70, -30));
        // Once the held button is released, further motion leaves the dialog where it is.
        sendMouse(dialog, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, grip + QPoint(100, 100));
        QCOMPARE(dialog->pos(), start + expectedMove);
        delete dialog;
    }
};

QTEST_MAIN(TestNoteDialog)
#include "tst_notedialog.moc"
