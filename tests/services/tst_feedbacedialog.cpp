// The feedback and error-report dialog against the local web service: what
// the user sees, what reaches the service and what is queued in the bank.
#include "FeedBaceDialog.h"

#include "ConfigIni.h"
#include "FixtureBank.h"
#include "LocalWebService.h"
#include "LoginBaseClass.h"
#include "MyMessageBox.h"
#include "Resources.h"
#include "ServiceReply.h"
#include "Skin.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"

#include <QDateTime>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const QString feedbackPath = QStringLiteral("/other/feedback.php");
const QString errorPath = QStringLiteral("/other/conError.php");
// Written into the work directory's config by init, so each dialog opens with this number and each
// request carries it as userTel unless a test retypes the field.
const QString keptTelephone = QStringLiteral("13800138000");
// Expected after a status 0 reply and also after every failure where the text is queued instead of
// delivered, as the submission rows show.
const QString sent = QStringLiteral("提交成功");
// Expected only when the service cannot take the text and the queue table has been dropped, so
// nothing can be kept either.
const QString queueFailed = QStringLiteral("提交失败,请稍后重试.");
// The question an error report is about.
const int reportConType = 1;
// Handed to every report dialog by open and expected back both as query values and in the queued
// row.
const int reportQueId = 1002;
const QString reportQueText = QStringLiteral("患者咳铁锈色痰，最可能的病原体是");

// Rich text expected in label_title; the report title differs from the feedback title by its font
// size.
const QString feedbackTitle = QStringLiteral(
    "<html><head/><body><p><span style=\" font-weight:600;\">意见反馈</span></p></body></html>");
const QString reportTitle = QStringLiteral(
    "<html><head/><body><p><span style=\" font-size:14pt; font-weight:600;\">题目纠错</span></p>"
    "</body></html>");

// How the reply of the service is arranged for one submission.
enum Reply { Json, ClosedPort, HttpError, HtmlPage, EmptyBody, NoReply, EndlessReply, TrickledReply };

// Looks a widget up by object name and logs the name when it is missing, so a failed lookup can be
// traced in the test output.
template<typename T>
T *child(QWidget *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

// Mode 1 is the error report; any other mode maps to the feedback path.
QString pathOf(int mode)
{
    return mode == 1 ? errorPath : feedbackPath;
}

QString now()
{
    // Fixed-width fields with the most significant first, so plain string comparison orders these
    // times; at one-second resolution before and after may be equal.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Runs the deferred deletes a close with WA_DeleteOnClose leaves behind.
void flushDeletes()
{
    // A close with WA_DeleteOnClose only schedules the delete, so a QPointer to the dialog stays
    // set until this runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every time the dialog's message box shows, notes its message and presses
// its OK button once the showing call has returned (or its modal loop runs).
class MessageLog : public QObject
{
public:
    // The box may be null when open found no new message box; answered then reports true at once.
    explicit MessageLog(MyMessageBox *box) : box(box)
    {
        if (box)
            box->installEventFilter(this);
    }
    // A box still visible means its OK button has not been clicked yet, so the outcome has not
    // been acknowledged.
    bool answered() const { return !box || !box->isVisible(); }

    QStringList messages;
    QPointer<MyMessageBox> box;

protected:
    // Watches the box alone; it may be half destroyed when it hides.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only Show is acted on, so one message is recorded per showing even if the box is reused.
        if (event->type() == QEvent::Show) {
            auto *shown = static_cast<QWidget *>(watched);
            // The text is read at show time, before the box is answered and hidden.
            messages.append(child<QLabel>(shown, "label_message")->text());
            // Guarded so the delayed click does nothing if the box is destroyed before the timer
            // fires.
            QPointer<QPushButton> ok = child<QPushButton>(shown, "pushButton_save");
            // The timer is parented to the log, so it is dropped if the log is destroyed first.
            QTimer::singleShot(0, this, [ok] {
                if (ok && ok->isVisible())
                    ok->click();
            });
        }
        // Returning false lets the box receive every event unchanged; the filter only observes.
        return false;
    }
};

// One dialog as an opener makes it, with its message box watched.
struct OpenDialog {
    // A dialog still open goes with its watcher, before the watcher's
    // outcome flag does.
    ~OpenDialog() { delete dialog; }

    // Becomes null once the dialog is deleted, which closed() relies on.
    QPointer<FeedBaceDialog> dialog;
    std::unique_ptr<MessageLog> log;
    // Set once the client has decided the outcome of the latest submission.
    bool outcomeKnown = false;

    // Each accessor looks its widget up again by object name instead of caching a pointer.
    QTextEdit *text() const { return child<QTextEdit>(dialog, "textEdit"); }
    QLineEdit *phone() const { return child<QLineEdit>(dialog, "lineEdit_userphonenumber"); }
    QPushButton *button(const char *name) const { return child<QPushButton>(dialog, name); }

    // Keys for printable ASCII; anything else arrives as an input method
    // commits it, as Chinese does.
    void type(const QString &content) const
    {
        // Focus first so both the key clicks and the input method event land in the text edit.
        text()->setFocus();
        bool printable = true;
        // For example "it's" is all within 0x20 to 0x7e and is typed key by key, while "中文 反馈" or
        // "\n" (below 0x20) arrive as one committed string; an empty string leaves printable true
        // and types nothing.
        for (const QChar c : content)
            printable = printable && c.unicode() >= 0x20 && c.unicode() < 0x7f;
        if (printable) {
            QTest::keyClicks(text(), content);
            return;
        }
        // The commit string is inserted at the cursor as a single edit, with no preedit text.
        QInputMethodEvent commit;
        commit.setCommitString(content);
        QApplication::sendEvent(text(), &commit);
    }
    // Presses "提交" and watches the client for the outcome of that request.
    void submit()
    {
        // Cleared before the click so an outcome left by a previous submission is not taken for
        // this one.
        outcomeKnown = false;
        QTest::mouseClick(button("pushButton_submit"), Qt::LeftButton);
        // The click can leave the dialog gone; then there is no client to watch and outcomeKnown
        // stays false.
        if (!dialog)
            return;
        // The client exists only if the click started a request; with empty text or an
        // uncomposable report none is found and no handler is installed.
        if (auto *client = dialog->findChild<LoginBaseClass *>())
            client->setReplyHandler([this](int) { outcomeKnown = true; });
    }
    // Until the outcome is known and any message about it answered.
    bool waitForOutcome() const
    {
        // Both conditions are needed: the client must have reported and any message it caused must
        // be hidden again; the wait gives up after 20 seconds.
        return QTest::qWaitFor([this] { return outcomeKnown && log->answered(); }, 20000);
    }
    // Whether the dialog is gone once the deletes it left have run.
    bool closed() const
    {
        // Pending deletes run first, because a close only schedules the deletion.
        flushDeletes();
        return dialog.isNull();
    }
};

} // namespace

class TestFeedBaceDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form_data();
    void form();
    void skinColor_data();
    void skinColor();

    void submission_data();
    void submission();
    void textsArriveExactly_data();
    void textsArriveExactly();
    void emptyText_data();
    void emptyText();
    void telephoneField_data();
    void telephoneField();
    void typedNumberShowsInTheNextDialog();
    void phoneHintAtHalfStrength();
    void correctedTextIsSentAgain();
    void uncomposableReportShowsNothing();

    void clearEmptiesTheText();
    void closingSendsNothing_data();
    void closingSendsNothing();
    void closingWhileARequestIsUnderWay();
    void enterClosesNothing_data();
    void enterClosesNothing();
    void dragMovesTheDialog_data();
    void dragMovesTheDialog();

private:
    // Construct, skin, mode, question, show: the order the openers use.
    std::unique_ptr<OpenDialog> open(int mode, const QString &skin = QString::fromLatin1(defaultSkinColor));
    // Sets up the service, or the host variable, for the path of one mode; it must run before the
    // dialog is opened and submits.
    void arrange(int mode, Reply reply, const QByteArray &json = QByteArray());
    // The highest rowid of the queue table, or 0 when it is empty, marking where rows added by a
    // test begin.
    static qint64 lastLogRow();
    // The queue rows written after `after`: type, text, time, queId, question text, conType.
    static QList<QStringList> queuedSince(qint64 after);

    std::unique_ptr<LocalWebService> service;
    std::unique_ptr<TempWorkDir> workDir;
    std::unique_ptr<FixtureBank> bank;
    // Set by a test that drops the queue table, so the next init builds a fresh bank.
    bool bankBroken = false;
};

void TestFeedBaceDialog::initTestCase()
{
    initResources();
}

void TestFeedBaceDialog::init()
{
    // A fresh service each time: a request dropped at the end of one test
    // may still reach the old service. The bank is made anew only after a
    // test broke it.
    service = std::make_unique<LocalWebService>();
    // The service must be listening before its address is put into the host variable.
    QVERIFY(service->listen());
    // Set in every init, which also undoes a closed-port address left by the previous test.
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    // A config file in INI form with CRLF line ends, holding the number under Tel in the User
    // section.
    workDir = std::make_unique<TempWorkDir>("[User]\r\nTel=" + keptTelephone.toUtf8() + "\r\n");
    // Otherwise the bank from the previous test is reused and only reopened.
    if (!bank || bankBroken) {
        bank = std::make_unique<FixtureBank>();
        QVERIFY2(bank->open(), qPrintable(bank->error()));
        bankBroken = false;
    }
    QCOMPARE(SqliteClass::instance()->openDatabase(
                 bank->path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0),
             2);
}

void TestFeedBaceDialog::cleanup()
{
    // Undoes the shorter time limits arranged for the no-reply and trickled cases.
    ServiceReply::resetLimits();
    // Runs before the database closes, so any dialog whose deletion is still pending is destroyed
    // while the bank is still open.
    flushDeletes();
    SqliteClass::instance()->closeDatabase();
    workDir.reset();
    // Dropped last; init makes a new one, so a late request reaches a service no test looks at.
    service.reset();
}

std::unique_ptr<OpenDialog> TestFeedBaceDialog::open(int mode, const QString &skin)
{
    // Top-level widgets are listed before and after construction, so the message box the dialog
    // creates is the one that is new.
    const QWidgetList before = QApplication::topLevelWidgets();
    auto opened = std::make_unique<OpenDialog>();
    opened->dialog = new FeedBaceDialog;
    MyMessageBox *box = nullptr;
    const QWidgetList after = QApplication::topLevelWidgets();
    // If several new message boxes appear the last in list order is watched; if none, the log gets
    // a null box.
    for (QWidget *window : after)
        if (!before.contains(window) && qobject_cast<MyMessageBox *>(window))
            box = qobject_cast<MyMessageBox *>(window);
    opened->log = std::make_unique<MessageLog>(box);
    opened->dialog->setSkinColor(skin);
    opened->dialog->setReportMode(mode);
    // Only report dialogs receive question data; feedback dialogs never do.
    if (mode == 1)
        opened->dialog->setErrorReportData(reportConType, reportQueId, reportQueText);
    // show, not exec, so the test goes on while the application-modal dialog is up.
    opened->dialog->show();
    return opened;
}

void TestFeedBaceDialog::arrange(int mode, Reply reply, const QByteArray &json)
{
    const QString path = pathOf(mode);
    switch (reply) {
    case Json:
        service->setBody(path, json);
        break;
    // Binds a free local port, notes it and closes it, so the address points at a port where
    // nothing listens and no request reaches the service.
    case ClosedPort: {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QByteArray host = "127.0.0.1:" + QByteArray::number(closed.serverPort());
        closed.close();
        qputenv("VELMORA_SERVICE_HOST", host);
        break;
    }
    case HttpError:
        // A 500 status with an HTML body, neither of which the client can read as a reply.
        service->setStatus(path, 500);
        service->setBody(path, "<html><body><h1>500 Internal Server Error</h1></body></html>");
        break;
    case HtmlPage:
        service->setBody(path, "<html><body>系统维护中</body></html>");
        break;
    case EmptyBody:
        service->setBody(path, QByteArray());
        break;
    case NoReply:
        // A 300 ms transfer timeout makes the client give up quickly; cleanup restores the limits.
        ServiceReply::setTransferTimeoutMs(300);
        service->setNoReply(path);
        break;
    case EndlessReply:
        service->setEndlessBody(path);
        break;
    case TrickledReply:
        // The short limit makes a reply that arrives piece by piece count as failed; cleanup
        // restores it.
        ServiceReply::setSmallReplyTimeLimitMs(1000);
        service->setTrickle(path, 100);
        break;
    }
}

qint64 TestFeedBaceDialog::lastLogRow()
{
    // ifnull turns the empty-table NULL into 0, so queuedSince then returns every row.
    return sqlRow(QStringLiteral("select ifnull(max(rowid), 0) from tQueLog")).value(0).toLongLong();
}

QList<QStringList> TestFeedBaceDialog::queuedSince(qint64 after)
{
    // Uses the default connection.
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral("select type, userNote, userTime, queId, userAnswer, userFav "
                                 "from tQueLog where rowid > ? order by rowid"));
    query.addBindValue(after);
    QList<QStringList> rows;
    // A failed query, as after the table is dropped, yields an empty list rather than a test
    // failure.
    if (!query.exec())
        return rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row.append(query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        rows.append(row);
    }
    return rows;
}

void TestFeedBaceDialog::form_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    // The first column is the window title; the second is the rich text shown in label_title.
    QTest::newRow("feedback") << 0 << "意见反馈" << feedbackTitle;
    QTest::newRow("error report") << 1 << "题目纠错" << reportTitle;
}

void TestFeedBaceDialog::form()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, label);
    const auto opened = open(mode);
    FeedBaceDialog *dialog = opened->dialog;
    QCOMPARE(dialog->objectName(), QStringLiteral("FeedBaceDialog"));
    QCOMPARE(dialog->size(), QSize(506, 334));
    // The window-type bits are masked off so only the hint flags are compared.
    QCOMPARE(dialog->windowFlags() & ~Qt::WindowType_Mask,
             Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    // Right after show the application-modal dialog is the active modal widget.
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(child<QLabel>(dialog, "label_title")->text(), label);
    QCOMPARE(child<QLabel>(dialog, "label")->text(), QStringLiteral("请输入您的手机号:"));
    QCOMPARE(opened->phone()->placeholderText(), QStringLiteral("请输入您的手机号"));
    // The number kept by an earlier submission is there to be sent again.
    QCOMPARE(opened->phone()->text(), keptTelephone);
    QVERIFY(opened->text()->toPlainText().isEmpty());
    QCOMPARE(opened->button("pushButton_clear")->text(), QStringLiteral("重新输入"));
    QCOMPARE(opened->button("pushButton_cancel")->text(), QStringLiteral("取消"));
    QCOMPARE(opened->button("pushButton_submit")->text(), QStringLiteral("提交"));
    QVERIFY(dialog->styleSheet().contains(
        QStringLiteral("#widget{\nborder-image: url(:/QMessage/images/QMessage/tianjiabijitankuang.png);")));
    // Every caption fits its button.
    for (const char *name : {"pushButton_clear", "pushButton_cancel", "pushButton_submit"}) {
        QPushButton *button = opened->button(name);
        // An 8-pixel margin beyond the caption's width; the phone field below needs 16.
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 8, name);
    }
    // An eleven-digit number fits the telephone field.
    QVERIFY(opened->phone()->width() > opened->phone()->fontMetrics().horizontalAdvance(QStringLiteral("13800000000")) + 16);
}

void TestFeedBaceDialog::skinColor_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("hover");
    // Hover raises red and green by 20, capped at 255, and keeps blue and alpha: 80,153,2 gives
    // 100,173,2; 255,127,167 gives 255,147,167; 240,250,3 gives 255,255,3 with alpha 128 kept.
    QTest::newRow("default") << "80,153,2,255" << "100,173,2,255";
    QTest::newRow("pink, green clamped") << "255,127,167,255" << "255,147,167,255";
    QTest::newRow("red and green clamped") << "240,250,3,128" << "255,255,3,128";
}

void TestFeedBaceDialog::skinColor()
{
    QFETCH(QString, skin);
    QFETCH(QString, hover);
    const auto opened = open(0, skin);
    const QString sheet = QStringLiteral(
        "QPushButton{border-image: none;border-radius:5px;font: 10pt \"微软雅黑\";"
        "color: rgb(255, 255, 255);background-color: rgb(%1);}"
        "QPushButton:hover{background-color: rgb(%2);}").arg(skin, hover);
    for (const char *name : {"pushButton_clear", "pushButton_cancel", "pushButton_submit"})
        QCOMPARE(opened->button(name)->styleSheet(), sheet);
    // The close button keeps its image.
    QVERIFY(opened->button("pushButton_exit")->styleSheet().contains(QStringLiteral("guanbi_normal.png")));
    // The message box wears the same skin.
    QVERIFY(opened->log->box);
    // The message box's OK button must carry the style the helper builds from the same skin
    // string.
    QCOMPARE(child<QPushButton>(opened->log->box, "pushButton_save")->styleSheet(), skinButtonStyle(skin));
}

void TestFeedBaceDialog::submission_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("reply");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("queueBroken");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<bool>("stays");
    QTest::addColumn<bool>("queued");

    // Every row is added once per mode, its name prefixed with the mode.
    for (int mode : {0, 1}) {
        // Returns the QTestData so the remaining columns can be streamed onto the row.
        const auto row = [mode](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", mode == 1 ? "report" : "feedback", name) << mode;
        };
        // Status 0 closes the dialog with the sent message whatever msg says; any other status
        // shows msg, keeps the dialog and queues nothing.
        row("status 0") << int(Json) << QByteArray("{\"status\":0,\"msg\":\"提交成功\"}") << false << sent
                        << false << false;
        row("status 0, other message") << int(Json) << QByteArray("{\"status\":0,\"msg\":\"ok\"}") << false
                                       << sent << false << false;
        row("status 1") << int(Json) << QByteArray("{\"status\":1,\"msg\":\"手机号有误\"}") << false
                        << "手机号有误" << true << false;
        row("status 2") << int(Json) << QByteArray("{\"status\":2,\"msg\":\"提交过于频繁\"}") << false
                        << "提交过于频繁" << true << false;
        row("status -1") << int(Json) << QByteArray("{\"status\":-1,\"msg\":\"服务暂停\"}") << false
                         << "服务暂停" << true << false;
        // Transport failures and unreadable replies close the dialog with the sent message and
        // queue the text instead.
        row("closed port") << int(ClosedPort) << QByteArray() << false << sent << false << true;
        row("HTTP 500 with HTML") << int(HttpError) << QByteArray() << false << sent << false << true;
        row("200 with HTML") << int(HtmlPage) << QByteArray() << false << sent << false << true;
        // Neither waits for ever: the text is kept for later.
        row("never answers") << int(NoReply) << QByteArray() << false << sent << false << true;
        row("reply never ends") << int(EndlessReply) << QByteArray() << false << sent << false << true;
        row("reply trickles") << int(TrickledReply) << QByteArray() << false << sent << false << true;
        // Code is never run: the text waits for a reply that can be read.
        row("code") << int(Json) << QByteArray("{status:0+0,msg:'x'}") << false << sent << false << true;
        row("script that runs for minutes") << int(Json) << QByteArray(LocalWebService::runawayScript) << false
                                            << sent << false << true;
        // An empty 200 body shows no message, keeps the dialog and queues nothing.
        row("200, empty") << int(EmptyBody) << QByteArray() << false << QString() << true << false;
        // With the queue table dropped a failed delivery cannot be kept, so the failure message
        // shows and the dialog stays.
        row("closed port, queue broken") << int(ClosedPort) << QByteArray() << true << queueFailed << true
                                         << false;
        row("HTTP 500, queue broken") << int(HttpError) << QByteArray() << true << queueFailed << true
                                      << false;
    }
}

void TestFeedBaceDialog::submission()
{
    QFETCH(int, mode);
    QFETCH(int, reply);
    QFETCH(QByteArray, json);
    QFETCH(bool, queueBroken);
    QFETCH(QString, message);
    QFETCH(bool, stays);
    QFETCH(bool, queued);
    // Arranged before the dialog exists, so its client sees the service as set up here.
    arrange(mode, Reply(reply), json);
    const qint64 lastRow = lastLogRow();
    if (queueBroken) {
        bankBroken = true;
        // The table is dropped after lastLogRow was read; bankBroken makes the next init rebuild
        // the bank.
        QCOMPARE(SqliteClass::instance()->execSql(QStringLiteral("drop table tQueLog")), 0);
    }

    const QString text = QStringLiteral("第3题答案应为B");
    const auto opened = open(mode);
    opened->type(text);
    // The submission's time must fall between these two readings.
    const QString before = now();
    opened->submit();
    QVERIFY(opened->waitForOutcome());
    const QString after = now();

    QCOMPARE(opened->log->messages, message.isEmpty() ? QStringList() : QStringList{message});
    // closed() runs the pending deletes before checking the pointer.
    QCOMPARE(!opened->closed(), stays);
    if (stays)
        QCOMPARE(opened->text()->toPlainText(), text);

    // What reached the service.
    const QList<LocalWebService::Request> requests = service->requests(pathOf(mode));
    // A closed port lets no request arrive; every other case delivers exactly one.
    QCOMPARE(requests.size(), reply == ClosedPort ? 0 : 1);
    // No request went to any other path.
    QCOMPARE(service->requests().size(), requests.size());
    if (!requests.isEmpty()) {
        const LocalWebService::Request &request = requests.first();
        QCOMPARE(request.queryValue("con"), text);
        QCOMPARE(request.queryValue("userTel"), keptTelephone);
        if (mode == 1) {
            QCOMPARE(request.queryValue("conType"), QString::number(reportConType));
            QCOMPARE(request.queryValue("queId"), QString::number(reportQueId));
            QCOMPARE(request.queryValue("queText"), reportQueText);
        } else {
            // The time is checked only for feedback, the only mode whose request it is read from
            // here.
            const QString addTime = request.queryValue("addTime");
            QVERIFY2(addTime >= before && addTime <= after, qPrintable(addTime));
        }
    }

    // What waits in the queue.
    if (queueBroken)
        return;
    const QList<QStringList> rows = queuedSince(lastRow);
    QCOMPARE(rows.size(), queued ? 1 : 0);
    if (!queued)
        return;
    const QStringList row = rows.first();
    if (mode == 1) {
        // A report row has type 003, no time, the question id, the question text in userAnswer and
        // the content type in userFav.
        QCOMPARE(row, (QStringList{"003", text, "NULL", QString::number(reportQueId), reportQueText,
                                   QString::number(reportConType)}));
        return;
    }
    // A feedback row has type 002 and a time taken during the submission.
    QCOMPARE(row.mid(0, 2), (QStringList{"002", text}));
    QVERIFY2(row.at(2) >= before && row.at(2) <= after, qPrintable(row.at(2)));
    // The time queued is the time the request carried.
    if (!requests.isEmpty())
        QCOMPARE(row.at(2), requests.first().queryValue("addTime"));
}

void TestFeedBaceDialog::textsArriveExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("offline");
    // A quote, Chinese with a space, and text shaped like SQL, each of which must reach the
    // service and the queue unchanged.
    const QStringList texts{QStringLiteral("it's"), QStringLiteral("中文 反馈"),
                            QStringLiteral("'); drop table tQue; --")};
    for (const QString &text : texts)
        for (int mode : {0, 1})
            for (bool offline : {false, true})
                QTest::addRow("%s, %s, %s", qPrintable(text), mode == 1 ? "report" : "feedback",
                              offline ? "queued" : "sent")
                    << text << mode << offline;
}

void TestFeedBaceDialog::textsArriveExactly()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(bool, offline);
    // Offline uses the HTTP 500 reply, which queues the text; the JSON body is then not set.
    arrange(mode, offline ? HttpError : Json, "{\"status\":0,\"msg\":\"提交成功\"}");
    const qint64 lastRow = lastLogRow();
    const int questions = sqlCount(QStringLiteral("select count(*) from tQue"));
    const auto opened = open(mode);
    opened->type(text);
    opened->submit();
    QVERIFY(opened->waitForOutcome());
    QVERIFY(opened->closed());
    const QList<LocalWebService::Request> requests = service->requests(pathOf(mode));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().queryValue("con"), text);
    const QList<QStringList> rows = queuedSince(lastRow);
    QCOMPARE(rows.size(), offline ? 1 : 0);
    if (offline)
        QCOMPARE(rows.first().at(1), text);
    // The question table keeps its row count, so the text was stored only as data.
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQue")), questions);
}

void TestFeedBaceDialog::emptyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sends");
    // Only an empty field is refused before sending; spaces or a lone line break are sent as they
    // are.
    QTest::newRow("nothing typed") << QString() << false;
    QTest::newRow("spaces only") << QStringLiteral("   ") << true;
    QTest::newRow("a line break only") << QStringLiteral("\n") << true;
}

void TestFeedBaceDialog::emptyText()
{
    QFETCH(QString, text);
    QFETCH(bool, sends);
    // The service answers with status 1, so a sent text comes back with its msg and the dialog
    // stays.
    service->setBody(feedbackPath, "{\"status\":1,\"msg\":\"内容过短\"}");
    const auto opened = open(0);
    opened->type(text);
    opened->submit();
    if (!sends) {
        // The warning is modal: by now it was shown and answered.
        QCOMPARE(opened->log->messages, QStringList{QStringLiteral("输入的信息为空")});
        QVERIFY(!opened->closed());
        // No client is created when the text is refused.
        QVERIFY(!opened->dialog->findChild<LoginBaseClass *>());
        QCOMPARE(service->requests().size(), 0);
        return;
    }
    QVERIFY(opened->waitForOutcome());
    QCOMPARE(opened->log->messages, QStringList{QStringLiteral("内容过短")});
    QCOMPARE(service->requests(feedbackPath).size(), 1);
    QCOMPARE(service->requests(feedbackPath).first().queryValue("con"), text);
}

void TestFeedBaceDialog::telephoneField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The field keeps digits only; refused characters are dropped, so "1-3 8+" leaves "138".
    QTest::newRow("letters refused") << "138abc" << "138";
    QTest::newRow("other signs refused") << "1-3 8+" << "138";
    QTest::newRow("zero kept") << "0" << "0";
    QTest::newRow("empty kept") << "" << "";
    QTest::newRow("eleven digits") << "13800000000" << "13800000000";
}

void TestFeedBaceDialog::telephoneField()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    service->setBody(feedbackPath, "{\"status\":1,\"msg\":\"x\"}");
    const auto opened = open(0);
    opened->phone()->setFocus();
    // Select all and Delete empty the prefilled number before typing.
    opened->phone()->selectAll();
    QTest::keyClick(opened->phone(), Qt::Key_Delete);
    QTest::keyClicks(opened->phone(), typed);
    QCOMPARE(opened->phone()->text(), kept);
    opened->type(QStringLiteral("反馈"));
    opened->submit();
    QVERIFY(opened->waitForOutcome());
    QCOMPARE(service->requests(feedbackPath).first().queryValue("userTel"), kept);
    // The number is stored in the config even though the service refused the submission.
    QCOMPARE(ConfigIni::readText(LoginBaseClass::telephoneKey()), kept);
}

// The hint of the empty phone field must not read as a typed number.
void TestFeedBaceDialog::phoneHintAtHalfStrength()
{
    const auto opened = open(0);
    QLineEdit *phone = opened->phone();
    // The darkest grey level inside the field, skipping a 3-pixel border so the frame does not
    // count.
    auto darkest = [phone] {
        const QImage shot = phone->grab().toImage();
        int least = 255;
        for (int y = 3; y < shot.height() - 3; ++y)
            for (int x = 3; x < shot.width() - 3; ++x)
                least = qMin(least, qGray(shot.pixel(x, y)));
        return least;
    };
    phone->clear();
    QCOMPARE(phone->placeholderText(), QStringLiteral("请输入您的手机号"));
    const int hint = darkest();
    phone->setText(QStringLiteral("13912345678"));
    const int typed = darkest();
    // Typed digits must be near black, while the hint sits between 90 and 200 in grey.
    QVERIFY2(typed < 40, qPrintable(QString::number(typed)));
    QVERIFY2(hint > 90 && hint < 200, qPrintable(QString::number(hint)));
}

void TestFeedBaceDialog::typedNumberShowsInTheNextDialog()
{
    const QString number = QStringLiteral("13912345678");
    {
        // The scope destroys the first dialog and its watcher before the second opens.
        const auto first = open(0);
        first->phone()->clear();
        QTest::keyClicks(first->phone(), number);
        first->type(QStringLiteral("反馈"));
        first->submit();
        QVERIFY(first->waitForOutcome());
        QVERIFY(first->closed());
    }
    const auto next = open(1);
    // The number typed in the first dialog was kept and prefills the next one.
    QCOMPARE(next->phone()->text(), number);
    next->type(QStringLiteral("纠错"));
    next->submit();
    QVERIFY(next->waitForOutcome());
    QCOMPARE(service->requests(errorPath).first().queryValue("userTel"), number);
}

void TestFeedBaceDialog::correctedTextIsSentAgain()
{
    service->setBody(feedbackPath, "{\"status\":1,\"msg\":\"内容过短\"}");
    const auto opened = open(0);
    opened->type(QStringLiteral("短"));
    opened->submit();
    QVERIFY(opened->waitForOutcome());
    QVERIFY(!opened->closed());

    service->setBody(feedbackPath, "{\"status\":0,\"msg\":\"提交成功\"}");
    // Typing appends at the cursor, so the second request carries both parts.
    opened->type(QStringLiteral("，补充说明"));
    opened->submit();
    QVERIFY(opened->waitForOutcome());
    QCOMPARE(opened->log->messages, (QStringList{QStringLiteral("内容过短"), sent}));
    QVERIFY(opened->closed());
    const QList<LocalWebService::Request> requests = service->requests(feedbackPath);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).queryValue("con"), QStringLiteral("短，补充说明"));
}

void TestFeedBaceDialog::uncomposableReportShowsNothing()
{
    // Without the bank's settings the report cannot be composed.
    SqliteClass::instance()->closeDatabase();
    const auto opened = open(1);
    opened->type(QStringLiteral("纠错"));
    opened->submit();
    // One round of events, enough for any message to have shown.
    QCoreApplication::processEvents();
    QVERIFY(opened->log->messages.isEmpty());
    QVERIFY(!opened->closed());
    QCOMPARE(opened->text()->toPlainText(), QStringLiteral("纠错"));
    QCOMPARE(service->requests().size(), 0);
}

void TestFeedBaceDialog::clearEmptiesTheText()
{
    const auto opened = open(0);
    opened->type(QStringLiteral("写错了"));
    QTest::mouseClick(opened->button("pushButton_clear"), Qt::LeftButton);
    QVERIFY(opened->text()->toPlainText().isEmpty());
    QCOMPARE(opened->phone()->text(), keptTelephone);
    QVERIFY(!opened->closed());
}

void TestFeedBaceDialog::closingSendsNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel") << "pushButton_cancel";
    QTest::newRow("close button") << "pushButton_exit";
    QTest::newRow("Escape") << "";
}

void TestFeedBaceDialog::closingSendsNothing()
{
    QFETCH(QString, how);
    const qint64 lastRow = lastLogRow();
    const auto opened = open(1);
    opened->type(QStringLiteral("不发了"));
    // An empty column means Escape is pressed instead of a button.
    if (how.isEmpty())
        QTest::keyClick(opened->dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(opened->button(qPrintable(how)), Qt::LeftButton);
    QVERIFY(opened->closed());
    QVERIFY(opened->log->messages.isEmpty());
    QCOMPARE(service->requests().size(), 0);
    QCOMPARE(queuedSince(lastRow).size(), 0);
    // Its message box went with it.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<MyMessageBox *>(window));
}

void TestFeedBaceDialog::closingWhileARequestIsUnderWay()
{
    // Long enough for the cancel to come first.
    service->setDelay(feedbackPath, 1500);
    const qint64 lastRow = lastLogRow();
    const auto opened = open(0);
    opened->type(QStringLiteral("等不及了"));
    opened->submit();
    // Waits until the service holds the request, so the cancel falls while it is under way.
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(feedbackPath).size(), 1, 20000);
    QPushButton *cancel = opened->button("pushButton_cancel");
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(opened->closed());
    // A later request, once answered, was answered after the dropped one.
    LoginBaseClass later;
    QSignalSpy answered(&later, &LoginBaseClass::sendUserFinish);
    QCOMPARE(later.submitFeedback(QStringLiteral("later"), now()), 0);
    QVERIFY(answered.wait(20000));
    QVERIFY(opened->log->messages.isEmpty());
    QCOMPARE(queuedSince(lastRow).size(), 0);
}

void TestFeedBaceDialog::enterClosesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("telephone field") << "lineEdit_userphonenumber";
    QTest::newRow("text") << "textEdit";
}

void TestFeedBaceDialog::enterClosesNothing()
{
    // Enter finishes typing; it must not press a button that throws the text away.
    QFETCH(QString, field);
    const auto opened = open(0);
    // The window must be exposed and active for the focus checks to mean anything.
    QVERIFY(QTest::qWaitForWindowExposed(opened->dialog));
    QApplication::setActiveWindow(opened->dialog);
    // Typing starts at the top, not on the close button.
    QCOMPARE(QApplication::focusWidget(), opened->phone());
    opened->type(QStringLiteral("写了一半"));
    QWidget *widget = child<QWidget>(opened->dialog, qPrintable(field));
    widget->setFocus();
    // Both the main Return key and the keypad Enter are tried.
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClick(widget, Qt::Key_Enter);
    QVERIFY(!opened->closed());
    QVERIFY(opened->text()->toPlainText().startsWith(QStringLiteral("写了一半")));
    QVERIFY(opened->log->messages.isEmpty());
    QCOMPARE(service->requests().size(), 0);
}

void TestFeedBaceDialog::dragMovesTheDialog_data()
{
    QTest::addColumn<QString>("grip");
    QTest::addColumn<QPoint>("at");
    // Press points are in the coordinates of the grip widget.
    QTest::newRow("frame") << "widget" << QPoint(10, 150);
    QTest::newRow("title") << "label_title" << QPoint(20, 10);
    QTest::newRow("telephone label") << "label" << QPoint(20, 10);
}

void TestFeedBaceDialog::dragMovesTheDialog()
{
    QFETCH(QString, grip);
    QFETCH(QPoint, at);
    const auto opened = open(0);
    FeedBaceDialog *dialog = opened->dialog;
    dialog->move(100, 100);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QPoint start = dialog->pos();
    QWidget *widget = child<QWidget>(dialog, qPrintable(grip));
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    // A move with the left button held, 30 right and 20 down in global coordinates; the dialog
    // must follow by the same offset.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(30, 20), widget->mapToGlobal(at) + QPoint(30, 20),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QCOMPARE(dialog->pos(), start + QPoint(30, 20));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    // Released: the pointer moves on alone.
    QMouseEvent after(QEvent::MouseMove, at, widget->mapToGlobal(at) + QPoint(60, 60), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &after);
    QCOMPARE(dialog->pos(), start + QPoint(30, 20));
}

QTEST_MAIN(TestFeedBaceDialog)
#include "tst_feedbacedialog.moc"
