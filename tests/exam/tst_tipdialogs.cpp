// The exam window's five tip dialogs and the help dialog: their forms, and
// what their buttons do, driven by clicks on the real buttons.
#include "HelpDialog.h"
#include "QuestionTypeTipDialog.h"
#include "QuestionTypeTipDialog2.h"
#include "QuestionTypeTipDialog3.h"
#include "QuestionTypeTipDialog4.h"
#include "QuestionTypeTipDialog5.h"

#include "PressKey.h"
#include "Resources.h"
#include "ShownText.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// The picture that backgroundPaintedOnce paints on a bare dialog to compare each tip dialog
// against.
const QString background = QStringLiteral(":/machine/images/machine/dialog_bg_1.png");
// The resource image whose pixels the icon of the paper description and help dialogs must match.
const QString icon = QStringLiteral(":/logo/images/logo/ic_icon.png");
// The message the prompt dialogs show before any text is set.
const QString enterText = QStringLiteral("进入此部分后，上一部分已答题目无法修改，是否进入此部分答题？");

// Any name that is not one of the five tip dialogs yields a HelpDialog. The caller owns the
// result; forms checks the class name, so a mistyped name is caught there.
QDialog *makeDialog(const QString &name)
{
    if (name == QLatin1String("QuestionTypeTipDialog"))
        return new QuestionTypeTipDialog;
    if (name == QLatin1String("QuestionTypeTipDialog2"))
        return new QuestionTypeTipDialog2;
    if (name == QLatin1String("QuestionTypeTipDialog3"))
        return new QuestionTypeTipDialog3;
    if (name == QLatin1String("QuestionTypeTipDialog4"))
        return new QuestionTypeTipDialog4;
    if (name == QLatin1String("QuestionTypeTipDialog5"))
        return new QuestionTypeTipDialog5;
    return new HelpDialog;
}

// Returns null when the dialog has no label of that name.
QLabel *label(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name));
}

QPushButton *button(QWidget *dialog, const QString &name)
{
    return dialog->findChild<QPushButton *>(name);
}

// "objectName=text" of every widget of a kind, sorted.
template <typename W>
QStringList texts(QWidget *dialog)
{
    // The list is sorted so the order of findChildren does not matter. For example,
    // "btn_cancel=取消" sorts before "btn_confirm=确定".
    QStringList result;
    for (W *w : dialog->findChildren<W *>())
        result.append(w->objectName() + QLatin1Char('=') + w->text());
    result.sort();
    return result;
}

// Takes the list by value and sorts the copy. This lets expected label lists such as the help
// dialog's be written in reading order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A failing QVERIFY here returns only from this helper. The caller continues, and the failure is
// still recorded.
void showAndWait(QDialog *dialog)
{
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
}

// Delivers pending deferred deletes now. A delete-on-close dialog, deleted through deleteLater, is
// then gone, and its QPointer reads null at once.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Converts to one pixel format, so comparing QImage objects compares pixels rather than formats.
QImage asImage(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestTipDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initResources(); }

    // The hint column is the expected window flags besides FramelessWindowHint. The paper
    // description and help stay on top; the four other tips carry the system-menu hint. Only those
    // two have an icon, and only the help does not delete itself on close.
    void forms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("hint");
        QTest::addColumn<bool>("deleteOnClose");
        QTest::addColumn<bool>("hasIcon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("labels");
        const QSize tip(497, 362);
        const QStringList both{"btn_cancel=取消", "btn_confirm=确定"};
        const QStringList confirmOnly{"btn_confirm=确定"};
        const QStringList prompt{"content=" + enterText, "title=提示"};
        QTest::newRow("paper description")
            << "QuestionTypeTipDialog" << "人机对话" << tip << int(Qt::WindowStaysOnTopHint) << true << true
            << confirmOnly << QStringList{"content=TextLabel", "title=TextLabel"};
        QTest::newRow("next part") << "QuestionTypeTipDialog2" << "人机对话" << tip << int(Qt::WindowSystemMenuHint)
                                   << true << false << both << prompt;
        QTest::newRow("submit") << "QuestionTypeTipDialog3" << "人机对话" << tip << int(Qt::WindowSystemMenuHint)
                                << true << false << both << prompt + QStringList{"question="};
        QTest::newRow("result") << "QuestionTypeTipDialog4" << "人机对话" << tip << int(Qt::WindowSystemMenuHint)
                                << true << false << both << prompt;
        QTest::newRow("notice") << "QuestionTypeTipDialog5" << "人机对话" << tip << int(Qt::WindowSystemMenuHint)
                                << true << false << confirmOnly << prompt;
        QTest::newRow("help")
            << "HelpDialog" << "Dialog" << QSize(564, 442) << int(Qt::WindowStaysOnTopHint) << false << true
            << confirmOnly
            << QStringList{"title=提示",
                           "label=一、所有的按键均可用鼠标操作",
                           "label_4=二、考试过程中需要用的按键",
                           "label_3=1、A~Z键可以快速选中选项，→ 进入下一题，← 进入上一题，主键盘2跳出计算器，"
                           "3查看帮助，4交卷。\n2、答题过程中可以通过点击\"帮助\"按钮查看该操作说明，并可以查看各题型说明.",
                           "label_2=三、当前题型说明",
                           "label_text=题型说明"};
    }
    void forms()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(int, hint);
        QFETCH(bool, deleteOnClose);
        QFETCH(bool, hasIcon);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, labels);
        std::unique_ptr<QDialog> dialog(makeDialog(name));
        QCOMPARE(dialog->objectName(), name);
        // Checking the class name confirms that makeDialog matched the name rather than falling
        // back to HelpDialog.
        QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), name);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->size(), size);
        // Masks off the window-type bits so only the hints are compared. For "next part" the flags
        // must be exactly FramelessWindowHint | WindowSystemMenuHint; any extra hint fails.
        QCOMPARE(int(dialog->windowFlags() & ~Qt::WindowType_Mask), int(Qt::FramelessWindowHint) | hint);
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->testAttribute(Qt::WA_DeleteOnClose), deleteOnClose);
        QCOMPARE(texts<QPushButton>(dialog.get()), buttons);
        QCOMPARE(texts<QLabel>(dialog.get()), sorted(labels));
        // The icon is compared by rendered pixels with the resource image.
        if (hasIcon)
            QCOMPARE(asImage(dialog->windowIcon().pixmap(64, 64)), asImage(QPixmap(icon)));
        else
            QVERIFY(dialog->windowIcon().isNull());
    }

    void messageWrapsTopLeft_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("paper description") << "QuestionTypeTipDialog";
        QTest::newRow("next part") << "QuestionTypeTipDialog2";
        QTest::newRow("notice") << "QuestionTypeTipDialog5";
    }
    // For these three dialogs the message wraps, anchors top-left, and sits under a title styled
    // in 12pt blue text.
    void messageWrapsTopLeft()
    {
        QFETCH(QString, name);
        std::unique_ptr<QDialog> dialog(makeDialog(name));
        QLabel *content = label(dialog.get(), "content");
        QVERIFY(content->wordWrap());
        QCOMPARE(content->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(label(dialog.get(), "title")->styleSheet(),
                 QStringLiteral("font: 12pt \"微软雅黑\";\ncolor: rgb(0, 170, 255);"));
    }

    // The message starts 60 pixels in and 20 below the 50-pixel title bar
    // and keeps 60 from the right; the panel holding it keeps its size in
    // the dialogs without a layout and follows the paper description's.
    void messageArea_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("follows");
        QTest::newRow("paper description") << "QuestionTypeTipDialog" << true;
        QTest::newRow("next part") << "QuestionTypeTipDialog2" << false;
        QTest::newRow("submit") << "QuestionTypeTipDialog3" << false;
        QTest::newRow("result") << "QuestionTypeTipDialog4" << false;
        QTest::newRow("notice") << "QuestionTypeTipDialog5" << false;
    }
    void messageArea()
    {
        QFETCH(QString, name);
        QFETCH(bool, follows);
        std::unique_ptr<QDialog> dialog(makeDialog(name));
        showAndWait(dialog.get());
        auto *panel = dialog->findChild<QWidget *>(QStringLiteral("verticalWidget"));
        QLabel *content = label(dialog.get(), "content");
        // The message rectangle is expressed in the panel's coordinates so the margins can be read
        // off directly.
        const QRect message(content->mapTo(panel, QPoint(0, 0)), content->size());
        QCOMPARE(message.left(), 60);
        QCOMPARE(message.top(), 70);
        // QRect::right() is left + width - 1, hence the extra 1. In a 497-wide panel the message's
        // right() must be 436, leaving 377 pixels of text width.
        QCOMPARE(panel->width() - message.right() - 1, 60);
        const QRect buttonBar = dialog->findChild<QWidget *>(QStringLiteral("horizontalWidget2"))->geometry();
        QCOMPARE(buttonBar.height(), 50);
        // A bottom() of height - 1 means the 50-pixel button bar touches the panel's lower edge.
        QCOMPARE(buttonBar.bottom(), panel->height() - 1);

        // After the resize, processing events lets a layout apply. Only the paper description's
        // panel tracks the dialog, inside its layout margins. The others stay at 0,0 with 497x362.
        dialog->resize(600, 420);
        QApplication::processEvents();
        if (follows)
            QCOMPARE(panel->geometry(), dialog->rect().marginsRemoved(dialog->layout()->contentsMargins()));
        else
            QCOMPARE(panel->geometry(), QRect(0, 0, 497, 362));
    }

    // Every inner widget takes the picture away again, so with the texts
    // blanked the dialog looks exactly like the bare picture, buttons aside.
    void backgroundPaintedOnce_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"QuestionTypeTipDialog", "QuestionTypeTipDialog2", "QuestionTypeTipDialog3",
                                 "QuestionTypeTipDialog4", "QuestionTypeTipDialog5", "HelpDialog"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void backgroundPaintedOnce()
    {
        QFETCH(QString, name);
        std::unique_ptr<QDialog> dialog(makeDialog(name));
        // Labels are cleared before showing so their text cannot differ from the bare picture.
        for (QLabel *l : dialog->findChildren<QLabel *>())
            l->clear();
        showAndWait(dialog.get());
        const QImage shot = asImage(dialog->grab());

        QDialog bare;
        bare.setStyleSheet(QStringLiteral("border-image: url(%1);").arg(background));
        bare.resize(dialog->size());
        showAndWait(&bare);
        const QImage picture = asImage(bare.grab());
        QCOMPARE(shot.size(), picture.size());

        // Button areas are mapped into dialog coordinates and excluded. Every other pixel must
        // equal the bare picture's, and the first mismatch fails the row.
        QRegion buttons;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            buttons += QRect(b->mapTo(dialog.get(), QPoint(0, 0)), b->size());
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (!buttons.contains(QPoint(x, y)) && shot.pixel(x, y) != picture.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("picture repeated or covered at %1,%2").arg(x).arg(y)));
    }

    void paperDescriptionInTwoSteps_data()
    {
        // The second page shows only the first description followed by two newlines. With no
        // descriptions it shows just "\n\n".
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three descriptions") << QStringList{"每题一个最佳答案。", "多选。", "案例。"}
                                            << "每题一个最佳答案。\n\n";
        QTest::newRow("no description") << QStringList() << "\n\n";
    }
    void paperDescriptionInTwoSteps()
    {
        QFETCH(QStringList, descriptions);
        QFETCH(QString, shown);
        QPointer<QuestionTypeTipDialog> dialog = new QuestionTypeTipDialog;
        dialog->setPartNames({"单项选择题(A1型题)", "多选题(X型题)", "案例分析题(A4型题)"});
        dialog->setPartDescriptions(descriptions);
        QCOMPARE(label(dialog, "title")->text(), QStringLiteral("试卷描述"));
        // The first page numbers the part names from 1 and joins them with "\r\n".
        QCOMPARE(label(dialog, "content")->text(),
                 QStringLiteral("第1部分：单项选择题(A1型题)\r\n第2部分：多选题(X型题)\r\n第3部分：案例分析题(A4型题)"));
        showAndWait(dialog);
        QCOMPARE(QApplication::activeModalWidget(), dialog.data());

        // The first confirm switches to the second page and keeps the dialog shown. The second
        // confirm closes it, and after the flush the dialog has deleted itself.
        QTest::mouseClick(button(dialog, "btn_confirm"), Qt::LeftButton);
        QCOMPARE(label(dialog, "title")->text(), QStringLiteral("题型描述"));
        QCOMPARE(label(dialog, "content")->text(), shown);
        QVERIFY(dialog->isVisible());

        QTest::mouseClick(button(dialog, "btn_confirm"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        flushDeletes();
        QVERIFY(dialog.isNull());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The second row puts "%1" inside the part name and expects it unchanged in all three places.
    // This shows the name is not used as a substitution marker.
    void nextPartTexts_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("content");
        QTest::newRow("names") << "配伍题(B1型题)"
                               << "进入[配伍题(B1型题)]后，[单项选择题(A1型题)]部分已答题目无法修改。\n\n"
                                  "共用备选答案。\n\n是否进[配伍题(B1型题)]答题？";
        QTest::newRow("name with a place marker") << "题%1"
                                                  << "进入[题%1]后，[单项选择题(A1型题)]部分已答题目无法修改。\n\n"
                                                     "共用备选答案。\n\n是否进[题%1]答题？";
    }
    void nextPartTexts()
    {
        QFETCH(QString, next);
        QFETCH(QString, content);
        QuestionTypeTipDialog2 dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // The arguments are the description, the previous part's name and the next part's name, as
        // their places in the expected text show.
        dialog.setTexts(QStringLiteral("共用备选答案。"), QStringLiteral("单项选择题(A1型题)"), next);
        QCOMPARE(label(&dialog, "content")->text(), content);
        QCOMPARE(label(&dialog, "title")->text(), QStringLiteral("提示"));
    }

    // Each button closes its dialog, which deletes itself; only the
    // confirmations report, once, and before they close.
    void buttonsCloseAndReport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariantList>("reported");
        // SIGNAL() strings serve both the QSignalSpy and the string-based connect below.
        const QByteArray next = SIGNAL(sendNextSignal(int));
        const QByteArray send = SIGNAL(sendSignal(int));
        // Only the confirm of "next part" and of "submit" reports: next part sends the index set
        // in the test (4), and submit sends 0. Result and notice report nothing even on confirm,
        // and no cancel reports.
        QTest::newRow("next part, confirm") << "QuestionTypeTipDialog2" << "btn_confirm" << next << QVariantList{4};
        QTest::newRow("next part, cancel") << "QuestionTypeTipDialog2" << "btn_cancel" << next << QVariantList();
        QTest::newRow("submit, confirm") << "QuestionTypeTipDialog3" << "btn_confirm" << send << QVariantList{0};
        QTest::newRow("submit, cancel") << "QuestionTypeTipDialog3" << "btn_cancel" << send << QVariantList();
        QTest::newRow("result, confirm") << "QuestionTypeTipDialog4" << "btn_confirm" << send << QVariantList();
        QTest::newRow("result, cancel") << "QuestionTypeTipDialog4" << "btn_cancel" << send << QVariantList();
        QTest::newRow("notice, confirm") << "QuestionTypeTipDialog5" << "btn_confirm" << send << QVariantList();
    }
    void buttonsCloseAndReport()
    {
        QFETCH(QString, name);
        QFETCH(QString, press);
        QFETCH(QByteArray, signal);
        QFETCH(QVariantList, reported);
        QPointer<QDialog> dialog = makeDialog(name);
        if (auto *next = qobject_cast<QuestionTypeTipDialog2 *>(dialog))
            next->setIndex(4);
        // The spy is attached before the dialog is shown, so a report during the click is
        // recorded.
        QSignalSpy spy(dialog.data(), signal.constData());
        // Reset for each row, because the member is shared by every row of this test.
        visibleWhenReported = false;
        connect(dialog.data(), signal.constData(), this, SLOT(noteReport()));
        showAndWait(dialog);
        QCOMPARE(QApplication::activeModalWidget(), dialog.data());

        QTest::mouseClick(button(dialog, press), Qt::LeftButton);
        // At most one report per click; a second emission would fail the count.
        QCOMPARE(spy.count(), reported.isEmpty() ? 0 : 1);
        if (!reported.isEmpty()) {
            QCOMPARE(spy.first(), reported);
            // noteReport saw the dialog still visible, so the report came before the close.
            QVERIFY(visibleWhenReported);
        }
        QVERIFY(!dialog->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        flushDeletes();
        QVERIFY(dialog.isNull());
    }

    // The focus starts on 确定: Enter or Space take the answer with the
    // focus, Tab goes on to 取消, Esc closes without an answer.
    void answersByKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("reports");
        const QByteArray next = SIGNAL(sendNextSignal(int));
        const QByteArray send = SIGNAL(sendSignal(int));
        const QList<int> enter{Qt::Key_Return};
        const QList<int> space{Qt::Key_Space};
        const QList<int> tabEnter{Qt::Key_Tab, Qt::Key_Return};
        const QList<int> tabSpace{Qt::Key_Tab, Qt::Key_Space};
        const QList<int> tabTwiceEnter{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return};
        const QList<int> escape{Qt::Key_Escape};
        QTest::newRow("next part, Enter") << "QuestionTypeTipDialog2" << enter << next << 1;
        QTest::newRow("next part, Space") << "QuestionTypeTipDialog2" << space << next << 1;
        QTest::newRow("next part, Tab, Enter") << "QuestionTypeTipDialog2" << tabEnter << next << 0;
        QTest::newRow("next part, Tab, Space") << "QuestionTypeTipDialog2" << tabSpace << next << 0;
        QTest::newRow("next part, Tab twice, Enter") << "QuestionTypeTipDialog2" << tabTwiceEnter << next << 1;
        QTest::newRow("next part, Esc") << "QuestionTypeTipDialog2" << escape << next << 0;
        QTest::newRow("submit, Enter") << "QuestionTypeTipDialog3" << enter << send << 1;
        QTest::newRow("submit, Space") << "QuestionTypeTipDialog3" << space << send << 1;
        QTest::newRow("submit, Tab, Enter") << "QuestionTypeTipDialog3" << tabEnter << send << 0;
        QTest::newRow("submit, Esc") << "QuestionTypeTipDialog3" << escape << send << 0;
        QTest::newRow("result, Enter") << "QuestionTypeTipDialog4" << enter << send << 0;
        QTest::newRow("result, Tab, Space") << "QuestionTypeTipDialog4" << tabSpace << send << 0;
        QTest::newRow("result, Esc") << "QuestionTypeTipDialog4" << escape << send << 0;
        QTest::newRow("notice, Enter") << "QuestionTypeTipDialog5" << enter << send << 0;
        QTest::newRow("notice, Space") << "QuestionTypeTipDialog5" << space << send << 0;
        QTest::newRow("notice, Esc") << "QuestionTypeTipDialog5" << escape << send << 0;
        QTest::newRow("help, Enter") << "HelpDialog" << enter << QByteArray() << 0;
        QTest::newRow("help, Space") << "HelpDialog" << space << QByteArray() << 0;
        QTest::newRow("help, Esc") << "HelpDialog" << escape << QByteArray() << 0;
    }
    void answersByKeys()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, keys);
        QFETCH(QByteArray, signal);
        QFETCH(int, reports);
        QPointer<QDialog> dialog = makeDialog(name);
        std::unique_ptr<QSignalSpy> spy;
        if (!signal.isEmpty())
            spy = std::make_unique<QSignalSpy>(dialog.data(), signal.constData());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        for (const int key : keys)
            pressKey(dialog, Qt::Key(key));
        // Either the dialog has already deleted itself or it is merely hidden; both count as
        // closed.
        QVERIFY(dialog.isNull() || !dialog->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        if (spy)
            QCOMPARE(spy->count(), reports);
        // Delete through the QPointer does nothing when the dialog is already gone. It frees the
        // help, which only hides.
        delete dialog;   // the help only hides
    }

    // Each key first shows the first part's description, then closes; Esc
    // closes at once.
    void paperDescriptionByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("twoSteps");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
    }
    // Enter or Space shows the second page, and the same key then closes it. Esc closes from the
    // first page. In every row the dialog has deleted itself after the flush.
    void paperDescriptionByKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, twoSteps);
        QPointer<QuestionTypeTipDialog> dialog = new QuestionTypeTipDialog;
        dialog->setPartNames({"单项选择题(A1型题)", "多选题(X型题)"});
        dialog->setPartDescriptions({"每题一个最佳答案。", "多选。"});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        pressKey(dialog, Qt::Key(key));
        if (twoSteps) {
            QVERIFY(dialog->isVisible());
            QCOMPARE(label(dialog, "title")->text(), QStringLiteral("题型描述"));
            QCOMPARE(label(dialog, "content")->text(), QStringLiteral("每题一个最佳答案。\n\n"));
            pressKey(dialog, Qt::Key(key));
        }
        flushDeletes();
        QVERIFY(dialog.isNull());
    }

    // For tip dialogs 3, 4 and 5, setText puts the given text into the content label unchanged.
    void setTextFillsTheMessage()
    {
        fillsMessage<QuestionTypeTipDialog3>();
        fillsMessage<QuestionTypeTipDialog4>();
        fillsMessage<QuestionTypeTipDialog5>();
    }

    // The help's confirm hides it and ends its modality, but it is not deleted even after pending
    // deletes run. So it must be deleted here.
    void helpHidesAndStays()
    {
        QPointer<HelpDialog> help = new HelpDialog;
        help->setText(QStringLiteral("每道题有两个或两个以上的正确答案。"));
        QCOMPARE(label(help, "label_text")->text(), QStringLiteral("每道题有两个或两个以上的正确答案。"));
        showAndWait(help);
        QCOMPARE(QApplication::activeModalWidget(), help.data());
        QTest::mouseClick(button(help, "btn_confirm"), Qt::LeftButton);
        QVERIFY(!help->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        flushDeletes();
        QVERIFY(!help.isNull());
        delete help;
    }

    // Part names and type descriptions from the bank read as written.
    void bankTextsAsWritten()
    {
        // The name and description contain tag-like text, a bare '<' and an entity. Each must read
        // back exactly as written through shownLabel.
        const QString name = QStringLiteral("a<b>c型题");
        const QString description = QStringLiteral("每题<b>一个</b>最佳答案，收缩压<90mmHg\n<br>与&lt;照写");

        QPointer<QuestionTypeTipDialog> paper = new QuestionTypeTipDialog;
        paper->setPartNames({name});
        paper->setPartDescriptions({description});
        QCOMPARE(shownLabel(label(paper, "content")).text, QStringLiteral("第1部分：") + name);
        showAndWait(paper);
        QTest::mouseClick(button(paper, "btn_confirm"), Qt::LeftButton);
        QCOMPARE(shownLabel(label(paper, "content")).text, description + QStringLiteral("\n\n"));
        // Closing and flushing deletes the paper dialog before the stack dialogs below are made.
        paper->close();
        flushDeletes();

        QuestionTypeTipDialog2 next;
        next.setAttribute(Qt::WA_DeleteOnClose, false);
        next.setTexts(description, QStringLiteral("<i>前</i>"), name);
        QCOMPARE(shownLabel(label(&next, "content")).text,
                 QStringLiteral("进入[%1]后，[<i>前</i>]部分已答题目无法修改。\n\n%2\n\n是否进[%1]答题？").arg(name, description));

        QuestionTypeTipDialog5 notice;
        notice.setAttribute(Qt::WA_DeleteOnClose, false);
        // The refusal text is built here and must come back unchanged from setText.
        const QString refused = QStringLiteral("当前题型[%1]还有未答完的题，不能进入[<i>后</i>]！").arg(name);
        notice.setText(refused);
        QCOMPARE(shownLabel(label(&notice, "content")).text, refused);

        HelpDialog help;
        help.setText(description);
        QCOMPARE(shownLabel(label(&help, "label_text")).text, description);
    }

public slots:
    // Not a test: records whether the dialog was still shown when it reported.
    void noteReport() { visibleWhenReported = qobject_cast<QWidget *>(sender())->isVisible(); }

private:
    // Builds the dialog on the stack and never shows or closes it. It is simply destroyed at the
    // end of the scope. The text with "[3, 7, ]" must land in the content label verbatim.
    template <typename Dialog>
    void fillsMessage()
    {
        Dialog dialog;
        const QString text = QStringLiteral("您有[3, 7, ]没有选择答案.确定要提交试卷吗?");
        dialog.setText(text);
        QCOMPARE(label(&dialog, "content")->text(), text);
    }

    // Written by noteReport when a watched signal fires, and reset in buttonsCloseAndReport before
    // each click.
    bool visibleWhenReported = false;
};

QTEST_MAIN(TestTipDialogs)
#include "tst_tipdialogs.moc"
