/*
 * A dialog that clears one question set's records (answers, favourites and notes, as its three
 * check boxes choose) on a worker thread, with a progress bar. A save click checks the choice,
 * creates the worker and its connections on first use, hands it the set id and the flags, and
 * starts it. Progress comes from the store through receiveClearQuestions. The worker's end signal
 * reaches recieveSqliteClass, which closes on success or shows the error. Every way of closing
 * runs notifyClosed, which waits for the worker and then emits sendUpdateClear once.
 */
#include "ClearQuestionsRecord.h"
#include "ui_ClearQuestionsRecord.h"

#include "DataToUiThreadClass.h"
#include "DialogKeys.h"
#include "Skin.h"
#include "SqliteClass.h"

#include <QCloseEvent>
#include <QDebug>

namespace {

// The save button carries this text after a successful clear; a click on it then only closes the
// dialog.
const QString clearedText = QStringLiteral("已清除");

// A check box as the clear job's flag text: "1" when checked, else "0".
QString flag(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

ClearQuestionsRecord::ClearQuestionsRecord(QWidget *parent)
    : FramelessDialog(parent), ui(new Ui::ClearQuestionsRecord)
{
    ui->setupUi(this);
    // The dialog deletes itself when closed, so its destructor may run while a clear is still
    // going on.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->label_message->setWordWrap(true);
    ui->progressBar->hide();
    ui->label_tishi->hide();
    setAnswerKeys(ui->pushButton_save, {ui->pushButton_save_2});
}

ClearQuestionsRecord::~ClearQuestionsRecord()
{
    if (worker)
        worker->wait(); // the clearing is one transaction: let it end
    worker.reset();
    delete ui;
}

void ClearQuestionsRecord::setCateId(int cateId)
{
    this->cateId = cateId;
}

void ClearQuestionsRecord::setSkinColor(const QString &color)
{
    skinColor = color;
    const QString buttonStyle = skinButtonStyle(color) + buttonFocusRule();
    ui->pushButton_save->setStyleSheet(buttonStyle);
    ui->pushButton_save_2->setStyleSheet(buttonStyle);
    // The bar's chunk takes the skin colour as the arguments of rgb().
    ui->progressBar->setStyleSheet(
        QStringLiteral("QProgressBar{border:none;border-image: none;background-color: rgb(230, 230, 230);"
                       "border-radius:7px;text-align:center;min-height:15px;}"
                       "QProgressBar::chunk {background-color: rgb(%1);border-radius:7px;}")
            .arg(color));
}

QString ClearQuestionsRecord::clearFlags() const
{
    // The flags are in the order question, favourite, note: with questions and notes checked and
    // favourites not, this gives "1,0,1".
    return QStringLiteral("%1,%2,%3")
        .arg(flag(ui->checkBox_question), flag(ui->checkBox_fav), flag(ui->checkBox_note));
}

void ClearQuestionsRecord::showStatus(const QString &text)
{
    // An error text (a whole statement) is far wider than the line: show its
    // start, and all of it under the mouse.
    QLabel *status = ui->label_tishi;
    // Polishing first applies the style sheet's font, so the width measured below is the one
    // actually drawn.
    status->ensurePolished();
    status->setText(status->fontMetrics().elidedText(text, Qt::ElideRight, status->width()));
    status->setToolTip(text);
    // The status takes the progress bar's place.
    ui->progressBar->hide();
    status->show();
}

void ClearQuestionsRecord::on_pushButton_save_clicked()
{
    if (ui->pushButton_save->text() == clearedText) {
        close();
        return;
    }
    if (!ui->checkBox_question->isChecked() && !ui->checkBox_fav->isChecked() && !ui->checkBox_note->isChecked()) {
        showStatus(QStringLiteral("您未选择要清除的项!"));
        return;
    }
    // A click while a job runs is ignored, so the single worker never gets a second job before the
    // first ends.
    if (clearing)
        return;
    ui->label_tishi->hide();
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    // The worker and both connections are made only once; later clicks reuse them, so no
    // connection is doubled.
    if (!worker) {
        worker = std::make_unique<DataToUiThreadClass>();
        connect(worker.get(), &DataToUiThreadClass::sendSqliteClass, this, &ClearQuestionsRecord::recieveSqliteClass);
        connect(SqliteClass::instance(), &SqliteClass::sendClearQuestions, this,
                &ClearQuestionsRecord::receiveClearQuestions);
    }
    worker->setClearJob(18, cateId, clearFlags());
    clearing = true;
    worker->start(QThread::InheritPriority);
}

void ClearQuestionsRecord::receiveClearQuestions(int max, int value)
{
    // The range is set on every report, so the bar follows whatever maximum the store sends: max
    // 200 with value 50 shows a quarter.
    ui->progressBar->setRange(0, max);
    ui->progressBar->setValue(value);
}

void ClearQuestionsRecord::recieveSqliteClass(int ret)
{
    // Emitted from inside run(): the thread may still be returning.
    worker->wait();
    // Cleared again before the result is judged, so a click can retry after a failure.
    clearing = false;
    // Only -1 counts as failure; any other value is success.
    if (ret != -1) {
        ui->pushButton_save_2->setText(QStringLiteral("关闭"));
        ui->pushButton_save->setText(clearedText);
        close();
        return;
    }
    // The job's own error: another thread's failure cannot have replaced it.
    const QString error = worker->lastErrorText();
    qDebug().noquote() << error;
    showStatus(error);
}

void ClearQuestionsRecord::on_pushButton_exit_clicked()
{
    close();
}

void ClearQuestionsRecord::on_pushButton_save_2_clicked()
{
    close();
}

void ClearQuestionsRecord::notifyClosed()
{
    // closeEvent and done can both run for one closing; this flag keeps the signal to one.
    if (closeNotified)
        return;
    closeNotified = true;
    // The receiver reads the set's counts again: they must be the cleared ones.
    if (worker)
        worker->wait();
    emit sendUpdateClear();
}

void ClearQuestionsRecord::closeEvent(QCloseEvent *event)
{
    notifyClosed();
    FramelessDialog::closeEvent(event);
}

void ClearQuestionsRecord::done(int result)
{
    notifyClosed();
    FramelessDialog::done(result);
}
