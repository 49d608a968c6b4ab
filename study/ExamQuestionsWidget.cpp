/*
 * Lists a bank's chapters and sections in a tree and, for the section opened, one ExamCellForm row
 * per set with its counts and last answer time. The tree is read on the GUI thread in one call.
 * The sets come from a DataToUiThreadClass worker: receiveJobStarted records each start's
 * generation, receiveQuestionBycateId takes the rows one by one, and receiveSqliteClass takes the
 * end code, so rows of a stopped job can be dropped. A refresh reruns the same job and updates the
 * listed rows in arrival order. Opening a set rereads its counts synchronously, emits it to the
 * practice page and blanks its progress until the next refresh.
 */
#include "ExamQuestionsWidget.h"
#include "ui_ExamQuestionsWidget.h"

#include "BankDamagedNotice.h"
#include "ChineseDesktop.h"
#include "ClearQuestionsRecord.h"
#include "DataToUiThreadClass.h"
#include "ExamCellForm.h"
#include "PlainToolTip.h"
#include "SqliteClass.h"
#include "SqliteData.h"

#include <QHeaderView>

#include <memory>

namespace {

// Every set row is given this height in pixels as it is inserted.
const int setRowHeight = 54;

// An invalid time gives an empty text, so the row shows no date rather than a formatted invalid
// one.
QString lastTimeText(const QDateTime &time)
{
    return time.isValid() ? ChineseDesktop::dayTime(time) : QString();
}

// Texts 2 questions, 3 right, 4 answered, date-time newest answer.
void showCounts(ExamCellForm *row, const SqliteData &counts)
{
    row->setTotal(counts.text2);
    // setProgress takes the answered count first, then the right count.
    row->setProgress(counts.text4, counts.text3);
    row->setLastTime(lastTimeText(counts.dateTime));
}

// Builds an unparented item. Column 0 shows the name in text1, and the hidden column 1 keeps the
// id in text0, which openTreeItem turns into a section id.
QTreeWidgetItem *treeItem(const SqliteData &chapter)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, chapter.text1);
    item->setText(1, chapter.text0);
    return item;
}

} // namespace

ExamQuestionsWidget::ExamQuestionsWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::ExamQuestionsWidget)
{
    ui->setupUi(this);
    worker = new DataToUiThreadClass;
    worker->setParent(this);
    // These connections carry a job's generation, its rows one at a time, and its end code.
    connect(worker, &DataToUiThreadClass::sendJobStarted, this, &ExamQuestionsWidget::receiveJobStarted);
    connect(worker, &DataToUiThreadClass::sendSqliteClass, this, &ExamQuestionsWidget::receiveSqliteClass);
    connect(worker, &DataToUiThreadClass::sendQuestionBycateId, this,
            &ExamQuestionsWidget::receiveQuestionBycateId);
    // The tree is read here synchronously, so the page has its chapters before the first
    // enterPage.
    loadChapterTree();
    ui->tableWidget->setFocusPolicy(Qt::NoFocus);
    ui->treeWidget->setFocusPolicy(Qt::NoFocus);
}

ExamQuestionsWidget::~ExamQuestionsWidget()
{
    worker->releaseOwner(this); // rows still queued to this page are freed, not lost
    delete worker;
    delete ui;
}

void ExamQuestionsWidget::setSkinColor(const QString &color)
{
    skinColor = color;
    // The listed sets too, not only those of the next load.
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        if (ExamCellForm *set = rowAt(row))
            set->setSkinColor(color);
    }
}

int ExamQuestionsWidget::selectedRow() const
{
    // Holds -1 while no set is selected, as after every loadSets or a failed load.
    return selectedSetRow;
}

void ExamQuestionsWidget::loadChapterTree()
{
    QTreeWidget *tree = ui->treeWidget;
    tree->clear();
    QList<SqliteData> chapters;
    QList<QList<SqliteData>> sections;
    // chapterTree returns -1 on failure; any other value counts as a good read.
    const bool read = DataToUiThreadClass::chapterTree(chapters, sections) != -1;
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setHeaderHidden(true);
    // Two columns with the second hidden: the tree shows only names while each item carries its
    // id.
    tree->setColumnCount(2);
    tree->setColumnWidth(0, 220);
    tree->setColumnHidden(1, true);
    // Chapter i takes the sections in sections.at(i), so the two lists are paired by position.
    // When the read failed, the loop adds nothing and the tree stays empty rather than partly
    // filled.
    for (int i = 0; read && i < chapters.size(); ++i) {
        QTreeWidgetItem *chapterItem = treeItem(chapters.at(i));
        for (const SqliteData &section : sections.at(i)) {
            QTreeWidgetItem *sectionItem = treeItem(section);
            // The full section name also shows as a tooltip, for names wider than the 220-pixel
            // column.
            sectionItem->setToolTip(0, plainToolTip(section.text1));
            chapterItem->addChild(sectionItem);
        }
        tree->addTopLevelItem(chapterItem);
    }
    if (!read) {
        // The read ran on this thread, so the notice takes this thread's last error text.
        showBankDamaged(this, skinColor, SqliteClass::threadLastErrorText());
    }
}

void ExamQuestionsWidget::on_treeWidget_clicked(const QModelIndex &index)
{
    // A valid parent means a section, found under its chapter by row; otherwise the index is a
    // chapter row.
    const QModelIndex parent = index.parent();
    QTreeWidgetItem *item = parent.isValid() ? ui->treeWidget->topLevelItem(parent.row())->child(index.row())
                                             : ui->treeWidget->topLevelItem(index.row());
    openTreeItem(item);
}

void ExamQuestionsWidget::openTreeItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // A chapter only folds or unfolds on a click; only a section loads sets.
    if (!item->parent()) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    sectionName = item->text(0);
    // Column 1 holds the section id; toInt gives 0 if the text is not a number.
    loadSets(item->text(1).toInt());
}

void ExamQuestionsWidget::loadSets(int sectionId)
{
    // A new section replaces a load under way: what the old one still
    // delivers is dropped, so its sets never show under the new name.
    worker->stop();
    QTableWidget *table = ui->tableWidget;
    // The table and the selection are emptied before the new job starts, so the rows that arrive
    // are appended from row 0.
    table->clearContents();
    table->setRowCount(0);
    selectedSetRow = -1;
    table->setColumnCount(1);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    loadedSetCount = 0;
    table->setColumnWidth(0, table->width());
    // Remembered so refreshRows can rerun this section's job later.
    listedSectionId = sectionId;
    startSetJob();
}

void ExamQuestionsWidget::refreshRows()
{
    // There is nothing to refresh before a section has been opened.
    if (listedSectionId == -1)
        return;
    // Unlike loadSets, this keeps the table: the rerun job's rows update the listed rows in order.
    worker->stop();
    startSetJob();
}

void ExamQuestionsWidget::startSetJob()
{
    worker->setJob(8, listedSectionId);
    // The worker is given its job first. start then runs it on the worker's thread at this
    // thread's priority.
    worker->start(QThread::InheritPriority);
}

void ExamQuestionsWidget::receiveJobStarted(int generation)
{
    // Counting arrivals from 0 again lets a refresh match each incoming row to the listed row at
    // the same position.
    arrivingGeneration = generation;
    arrivedSetCount = 0;
}

bool ExamQuestionsWidget::currentLoad() const
{
    // Rows and end codes emitted before the latest start carry an older generation and are
    // ignored.
    return arrivingGeneration == worker->generation();
}

void ExamQuestionsWidget::receiveQuestionBycateId(SqliteData *data)
{
    // The row is owned here from the start, so it is freed on every return, stale or not.
    const std::unique_ptr<SqliteData> owned(data);
    if (!currentLoad())
        return;
    // A refresh, or a load that a refresh took over, meets its rows here.
    if (ExamCellForm *listed = rowAt(arrivedSetCount++)) {
        // arrivedSetCount was advanced already, so the next arrival is matched to the next listed
        // row. If a refresh brings more sets than are listed, rowAt gives null and the extra sets
        // are appended below.
        showCounts(listed, *data);
        listed->update();
        return;
    }
    // A new row gets the page's current skin and reports opens and clears back to this page.
    auto *row = new ExamCellForm(this, skinColor);
    connect(row, &ExamCellForm::sendSingle, this, &ExamQuestionsWidget::receiveSingle);
    connect(row, &ExamCellForm::sendclear, this, &ExamQuestionsWidget::receiveClear);
    // loadedSetCount is both the row count and the 1-based number shown on the row. The first set
    // gets number 1 at table row 0, and the fifth gets number 5 at row 4.
    ++loadedSetCount;
    row->setRow(loadedSetCount);
    row->setCateId(data->text0.toInt());
    row->setTitle(data->text1);
    showCounts(row, *data);
    const int index = loadedSetCount - 1;
    ui->tableWidget->insertRow(index);
    ui->tableWidget->setCellWidget(index, 0, row);
    ui->tableWidget->setRowHeight(index, setRowHeight);
}

void ExamQuestionsWidget::receiveSqliteClass(int ret)
{
    if (!currentLoad())
        return;
    // Emitted from inside run(): the thread may still be returning.
    worker->wait();
    // After a good end, the rows stay as they came.
    if (ret != -1)
        return;
    // None of the section's sets rather than some of them.
    ui->tableWidget->clearContents();
    ui->tableWidget->setRowCount(0);
    loadedSetCount = 0;
    selectedSetRow = -1;
    showBankDamaged(this, skinColor, worker->lastErrorText());
}

ExamCellForm *ExamQuestionsWidget::rowAt(int row) const
{
    // Gives null where the cell holds no ExamCellForm, including rows past the end and row -1, so
    // every caller tests the result.
    return qobject_cast<ExamCellForm *>(ui->tableWidget->cellWidget(row, 0));
}

void ExamQuestionsWidget::receiveSingle(int index)
{
    const ExamCellForm *row = rowAt(index);
    // An index with no set row does nothing and keeps the selection.
    if (!row)
        return;
    selectedSetRow = index;
    // The practice page starts at the answered count: the row's may still
    // wait for a refresh under way.
    refreshSelectedRow();
    // The set's data lives only until this method returns, so receivers of the signal must take
    // what they need during the emit.
    const auto set = std::make_unique<SqliteData>();
    set->text0 = QString::number(row->cateId());
    set->text1 = row->title();
    set->text4 = row->lastTimeText();
    set->text5 = row->totalText();
    set->text6 = QString::number(row->doneCount());
    set->text7 = QString::number(row->rightCount());
    // The flag is 1 when the opened set is the last one loaded. With 5 rows, row 4 gives 1 and row
    // 3 gives 0.
    emit sendDataToSingleQuestionForm(set.get(), selectedSetRow >= loadedSetCount - 1 ? 1 : 0, sectionName);
    // Practised from now on, the row's counts are out of date: it shows none
    // until a refresh has read them, rather than old ones while the bank is
    // held or cannot be read.
    if (ExamCellForm *opened = rowAt(index)) {
        opened->setProgress(QString(), QString());
        opened->setLastTime(QString());
    }
}

void ExamQuestionsWidget::on_tableWidget_doubleClicked(const QModelIndex &index)
{
    // A double click opens the set just as the row's own open signal does.
    receiveSingle(index.row());
}

void ExamQuestionsWidget::enterPage()
{
    // Sets may have been practised anywhere since: in a chain of next sets,
    // on the review pages, from the home page.
    if (ui->tableWidget->rowCount() > 0 || firstVisitDone) {
        // After the first visit, every entry refreshes the listed rows instead of opening a
        // section.
        refreshRows();
        return;
    }
    // This is set before the tree is checked, so an empty tree is tried only once.
    firstVisitDone = true;
    QTreeWidgetItem *chapter = ui->treeWidget->topLevelItem(0);
    if (!chapter)
        return;
    chapter->setExpanded(true);
    QTreeWidgetItem *section = chapter->child(0);
    if (!section)
        return;
    // The first section is made current and opened as if clicked, so a bank with sections never
    // opens on an empty list.
    ui->treeWidget->setCurrentItem(section);
    openTreeItem(section);
}

void ExamQuestionsWidget::refreshSelectedRow()
{
    // Nothing is read when no set is selected (-1) or the row is gone.
    ExamCellForm *row = rowAt(selectedSetRow);
    if (!row)
        return;
    SqliteData *summary = nullptr;
    // The counts are read synchronously on the GUI thread, and a failure shows the notice.
    if (SqliteClass::instance()->chapterSummary(summary, row->cateId()) == -1)
        showBankDamaged(this, skinColor, SqliteClass::threadLastErrorText());
    // The summary is owned whatever the result, so one handed back with a failure is freed too.
    const std::unique_ptr<SqliteData> owned(summary);
    // With no summary, the row stays as it is.
    if (!summary)
        return;
    showCounts(row, *summary);
    row->update();
}

void ExamQuestionsWidget::receiveClear(int cateId, int index)
{
    // Remembered so the counts reread after the clear land on this row.
    selectedSetRow = index;
    // A modal dialog shown with show returns at once; the row is reread when the dialog sends
    // sendUpdateClear.
    clearDialog = new ClearQuestionsRecord;
    connect(clearDialog, &ClearQuestionsRecord::sendUpdateClear, this, &ExamQuestionsWidget::receiveUpdateClear);
    clearDialog->setSkinColor(skinColor);
    clearDialog->setCateId(cateId);
    clearDialog->setModal(true);
    clearDialog->show();
}

void ExamQuestionsWidget::receiveUpdateClear()
{
    // After a clear, only the selected row is reread, synchronously.
    refreshSelectedRow();
}

void ExamQuestionsWidget::receivePressValue(int)
{
}

void ExamQuestionsWidget::receiveQuestionsFormCloseEvent()
{
}
