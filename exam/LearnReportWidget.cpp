/*
 * The study-report page. showRecordList reads the records of one kind into the table, placing cell
 * widgets a few per event-loop turn from the unplaced queue. receiveCellState shows a record
 * (state 0) or asks to delete it (state 1), and receiveOK then deletes it in the store, removes
 * its row and renumbers the cells. Store failures show the damaged-bank notice or are logged.
 */
#include "LearnReportWidget.h"
#include "ui_LearnReportWidget.h"

#include "BankDamagedNotice.h"
#include "ChoiceDialog.h"
#include "ExamRecord.h"
#include "LearnReportCell.h"
#include "SqliteClass.h"
#include "SqliteData.h"

#include <QDebug>
#include <QHeaderView>

#include <memory>

namespace {

// %1 is the skin colour, placed inside rgb(); the same colour goes to the fill and the border.
const char *const selectedTabStyle =
    "QPushButton{border-radius:5px;min-height:25px;min-width:90px;max-height:25px;max-width:90px;font: 75 11pt "
    "\"微软雅黑\";color: rgb(255, 255, 255);background-color: rgb(%1);border:1px solid  rgb(%1);}";
const char *const otherTabStyle =
    "QPushButton{border-radius:5px;min-height:25px;min-width:90px;max-height:25px;max-width:90px;font: 75 11pt "
    "\"微软雅黑\";border:1px solid  rgb(120, 120, 120);color: rgb(120, 120, 120);}";

// Cells made per event-loop turn; each costs its widgets' polish.
constexpr int cellsPerTurn = 4;

void logStoreError()
{
    qDebug().noquote() << QStringLiteral("[Error:]") + SqliteClass::instance()->lastErrorText();
}

} // namespace

LearnReportWidget::LearnReportWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LearnReportWidget)
{
    ui->setupUi(this);
    ui->tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->tableWidget->horizontalHeader()->setVisible(false);
    ui->tableWidget->verticalHeader()->setVisible(false);
    ui->tableWidget->setFocusPolicy(Qt::NoFocus);
    ui->widget_view->hideTitleBar();
    // Kept so that clearShownRecord can restore the title the page first had.
    emptyTitle = ui->label_title->text();
    // Width the list does not need goes to the report.
    ui->splitter->setStretchFactor(1, 1);
    // An interval of 0 fires on each event-loop turn, so the cells keep coming while the window
    // stays responsive.
    cellTimer.setInterval(0);
    connect(&cellTimer, &QTimer::timeout, this, &LearnReportWidget::addCells);
}

LearnReportWidget::~LearnReportWidget()
{
    // The records still waiting for a cell belong to the page.
    dropUnplacedRecords();
    delete ui;
}

void LearnReportWidget::dropUnplacedRecords()
{
    cellTimer.stop();
    // The records addCells took are already freed, so only those still queued are deleted here.
    qDeleteAll(unplaced);
    unplaced.clear();
}

void LearnReportWidget::setSkinColor(const QString &color)
{
    skinColor = color;
    ui->widget_view->setComboSkinColor(color);
    styleTabs(firstTabSelected);
}

void LearnReportWidget::reload()
{
    on_pushButton_talk_clicked();
}

void LearnReportWidget::styleTabs(bool firstSelected)
{
    firstTabSelected = firstSelected;
    const QString selected = QString::fromUtf8(selectedTabStyle).arg(skinColor);
    const QString other = QString::fromUtf8(otherTabStyle);
    ui->pushButton_talk->setStyleSheet(firstSelected ? selected : other);
    ui->pushButton_noni->setStyleSheet(firstSelected ? other : selected);
}

void LearnReportWidget::on_pushButton_talk_clicked()
{
    styleTabs(true);
    showRecordList(ExamRecord::ManMachine);
    clearShownRecord();
}

void LearnReportWidget::on_pushButton_noni_clicked()
{
    styleTabs(false);
    showRecordList(ExamRecord::Simulated);
    clearShownRecord();
}

void LearnReportWidget::clearShownRecord()
{
    shownId = -1;
    ui->label_title->setText(emptyTitle);
    ui->label_question->clear();
    ui->widget_view->showReportHtml(QString());
}

void LearnReportWidget::showRecordList(int kind)
{
    QList<SqliteData *> records;
    const int ret = SqliteClass::instance()->examRecordList(records, kind);
    // The earlier confirmation's row number belongs to the old list, so it is withdrawn before the
    // table changes.
    withdrawDeletion();
    // Records of the previous list still queued would otherwise be placed into this one.
    dropUnplacedRecords();
    QTableWidget *table = ui->tableWidget;
    table->clearContents();
    if (ret == -1) {
        // No list rather than the other kind's, or a part of this one.
        qDeleteAll(records);
        table->setRowCount(0);
        showBankDamaged(this, skinColor, SqliteClass::instance()->lastErrorText());
        return;
    }
    unplaced = records;
    table->setColumnCount(1);
    // All rows exist at once. addCells finds each record's row as rowCount minus the records still
    // queued.
    table->setRowCount(records.size());
    for (int i = 0; i < records.size(); ++i)
        table->setRowHeight(i, 28);
    cellTimer.start();
    // The first few cells are made at once rather than on the timer's first turn.
    addCells();
}

void LearnReportWidget::addCells()
{
    QTableWidget *table = ui->tableWidget;
    for (int made = 0; made < cellsPerTurn && !unplaced.isEmpty(); ++made) {
        // A row deleted meanwhile moved the rows after it up.
        const int row = table->rowCount() - unplaced.size();
        // The cell copies the day and the id, then the record is freed at the end of the pass.
        const std::unique_ptr<SqliteData> record(unplaced.takeFirst());
        auto *cell = new LearnReportCell;
        connect(cell, &LearnReportCell::sendCellState, this, &LearnReportWidget::receiveCellState);
        cell->setRecord(record.get());
        cell->setRow(row);
        table->setCellWidget(row, 0, cell);
    }
    if (unplaced.isEmpty())
        cellTimer.stop();
}

void LearnReportWidget::on_tableWidget_clicked(QModelIndex index)
{
    // A click on the table itself counts as a request to show its row.
    receiveCellState(0, 0, index.row());
}

void LearnReportWidget::receiveCellState(int state, int examid, int row)
{
    Q_UNUSED(examid)
    auto *cell = qobject_cast<LearnReportCell *>(ui->tableWidget->cellWidget(row, 0));
    // A row not yet given its cell, or a row out of range, does nothing.
    if (!cell)
        return;
    if (state == 0) {
        QString report;
        QString counts;
        if (SqliteClass::instance()->readExamRecord(cell->examId(), report, counts) == -1) {
            // A failed read keeps the record already on show and its labels.
            showBankDamaged(this, skinColor, SqliteClass::instance()->lastErrorText());
            return;
        }
        ui->label_title->setText(
            QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt; font-weight:600;\">%1</span></p></body></html>")
                .arg(cell->dateText()));
        // Counts that are not "total/right/unanswered" show nothing rather than made-up numbers.
        ExamRecord record;
        if (record.readCounts(counts))
            ui->label_question->setText(
                QStringLiteral("总题：%1  正确：%2  错误：<font color=\"#FF0000\">%3</font> 未做:<font color=\"#FF0000\">%4</font>")
                    .arg(record.total)
                    .arg(record.right)
                    .arg(record.wrong())
                    .arg(record.unanswered));
        else
            ui->label_question->clear();
        ui->widget_view->setSkinColor(skinColor);
        ui->widget_view->showReportHtml(report);
        // Set only after a successful read, so shownId always matches the viewer.
        shownId = cell->examId();
    } else if (state == 1) {
        withdrawDeletion();
        auto *dialog = new ChoiceDialog;
        connect(dialog, &ChoiceDialog::sendOk, this, &LearnReportWidget::receiveOK);
        dialog->setSkinColor(skinColor);
        dialog->setMessage(QStringLiteral("您确定要删除该学习记录吗？"));
        dialog->show();
        // Any other state is ignored; here the id and the row are kept for receiveOK.
        choiceDialog = dialog;
        pendingId = cell->examId();
        pendingRow = row;
    }
}

void LearnReportWidget::withdrawDeletion()
{
    if (choiceDialog)
        choiceDialog->close();
}

void LearnReportWidget::receiveOK()
{
    QTableWidget *table = ui->tableWidget;
    qDebug() << "pRow:" << table->currentRow() << pendingRow;
    // A record the store did not delete keeps its row, and its view.
    if (SqliteClass::instance()->deleteExamRecord(pendingId) == -1) {
        logStoreError();
        return;
    }
    // The list's current row need not be the record on show (a row whose
    // read failed was still made current).
    if (pendingId == shownId)
        clearShownRecord();
    // Removing row 2 of 5 moves the cells at rows 3 and 4 up, so every cell is given its new row
    // for later signals.
    table->removeRow(pendingRow);
    for (int i = 0; i < table->rowCount(); ++i) {
        if (auto *cell = qobject_cast<LearnReportCell *>(table->cellWidget(i, 0)))
            cell->setRow(i);
    }
}
