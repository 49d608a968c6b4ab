/*
 * Builds the quick-memorisation page. At construction it reads the chapter tree from the store in
 * one call. Clicking a section loads that section's question sets into the table, row by row, on a
 * background worker. That worker is made once, on the first tree load, and reused: a new section
 * stops the running job and starts another. Rows reach this page through the worker, and a row is
 * shown only if its job generation equals the worker's current one; otherwise it is freed. Each
 * row is a QuickBackQuestionsCell, and its button or a double-click opens the one reused
 * ViewReport window on that set.
 */
#include "QuickBackQuestions.h"
#include "ui_QuickBackQuestions.h"

#include "BankDamagedNotice.h"
#include "DataToUiThreadClass.h"
#include "PlainToolTip.h"
#include "QuickBackQuestionsCell.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "ViewReport.h"
#include "WindowPlacement.h"

#include <QHeaderView>

#include <memory>

namespace {

const int memorisationRowHeight = 42;

// Column 0 holds the shown name (text1). Column 1 holds text0, which a click on a section reads
// back as its id. Column 2 holds text2. The caller owns the item until it is added to the tree.
QTreeWidgetItem *memorisationTreeItem(const SqliteData &chapter)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, chapter.text1);
    item->setText(1, chapter.text0);
    item->setText(2, chapter.text2);
    return item;
}

} // namespace

QuickBackQuestions::QuickBackQuestions(QWidget *parent)
    : QWidget(parent), ui(new Ui::QuickBackQuestions)
{
    ui->setupUi(this);
    ui->treeWidget->setFocusPolicy(Qt::NoFocus);
    ui->tableWidget->setFocusPolicy(Qt::NoFocus);
    loadChapterTree();
}

QuickBackQuestions::~QuickBackQuestions()
{
    if (worker) {
        // Rows still queued to the page are freed by its slot, as stale.
        worker->releaseOwner(this);
        delete worker;
    }
    // The window has no parent, so the page deletes it here; if it is already gone, data() is null
    // and the delete does nothing.
    delete listingWindow.data();
    delete ui;
}

void QuickBackQuestions::setSkinColor(const QString &color)
{
    skinColor = color;
    ui->treeWidget->setStyleSheet(SqliteClass::treeWidgetStyle(color));
    ui->tableWidget->setStyleSheet(SqliteClass::tableWidgetStyle(color));
    // The listed sets too, not only those of the next load.
    for (QuickBackQuestionsCell *row : ui->tableWidget->findChildren<QuickBackQuestionsCell *>())
        row->setButtonStyle(cellButtonStyle());
}

void QuickBackQuestions::loadChapterTree()
{
    QTreeWidget *tree = ui->treeWidget;
    tree->clear();
    // The worker and its connections are made only on the first call, so calling this again never
    // connects the slots twice.
    if (!worker) {
        worker = new DataToUiThreadClass;
        // A child, so that it can be found; the destructor ends it first.
        worker->setParent(this);
        connect(worker, &DataToUiThreadClass::sendJobStarted, this,
                [this](int generation) { arrivingGeneration = generation; });
        // The store sends every page's rows: only this page's own are taken.
        worker->connectOwnRows(SqliteClass::instance(), &SqliteClass::sendQuickQuestionBycateId, this,
                               &QuickBackQuestions::receiveQuestionBycate_Id);
        connect(worker, &DataToUiThreadClass::sendSqliteClass, this, &QuickBackQuestions::receiveSetsEnd);
    }
    QList<SqliteData> chapters;
    QList<QList<SqliteData>> sections;
    // Only -1 counts as a failure. sections.at(i) is read as the sections of chapters.at(i), so
    // both lists must pair by index.
    const bool read = DataToUiThreadClass::chapterTree(chapters, sections) != -1;
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setHeaderHidden(true);
    tree->setColumnCount(3);
    // Only the names show: the id columns are a pixel wide.
    tree->header()->setMinimumSectionSize(1);
    tree->header()->setStretchLastSection(false);
    tree->setColumnWidth(0, 220);
    tree->setColumnWidth(1, 1);
    tree->setColumnWidth(2, 1);
    // Long section names take the tree's free width rather than being cut at 220.
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The read flag guards the loop, so after a failed read the tree stays empty from the clear
    // above.
    for (int i = 0; read && i < chapters.size(); ++i) {
        QTreeWidgetItem *chapterItem = memorisationTreeItem(chapters.at(i));
        for (const SqliteData &section : sections.at(i)) {
            QTreeWidgetItem *sectionItem = memorisationTreeItem(section);
            sectionItem->setToolTip(0, plainToolTip(section.text1));
            chapterItem->addChild(sectionItem);
        }
        tree->addTopLevelItem(chapterItem);
        chapterItem->setExpanded(true);
    }
    if (!read) {
        showBankDamaged(this, skinColor, SqliteClass::threadLastErrorText());
    }
}

void QuickBackQuestions::on_treeWidget_clicked(const QModelIndex &index)
{
    // An item with a valid parent is a section and starts a load. A top-level item is a chapter
    // and only folds or unfolds.
    if (index.parent().isValid()) {
        const QTreeWidgetItem *section = ui->treeWidget->currentItem();
        // A column that is not a number gives 0 from toInt.
        if (section)
            loadSets(section->text(1).toInt());
        return;
    }
    QTreeWidgetItem *chapter = ui->treeWidget->topLevelItem(index.row());
    if (chapter)
        chapter->setExpanded(!chapter->isExpanded());
}

// Resets the table to one stretched column with no rows and restarts the count, so the next set to
// arrive goes to row 0 and is numbered 1.
void QuickBackQuestions::prepareTable()
{
    QTableWidget *table = ui->tableWidget;
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setVisible(false);
    table->setColumnCount(1);
    table->setRowCount(0);
    loadedSetCount = 0;
}

void QuickBackQuestions::loadSets(int sectionId)
{
    ui->tableWidget->clear();
    prepareTable();
    // A later section replaces a load under way: what the earlier one still
    // delivers is dropped, so its sets never show under the new section.
    worker->stop();
    // Rows are only taken once sendJobStarted has set arrivingGeneration to the new job's
    // generation.
    worker->setJob(10, sectionId);
    worker->start(QThread::InheritPriority);
}

QString QuickBackQuestions::cellButtonStyle() const
{
    return QStringLiteral("QPushButton{max-width:80px;font: 75 12pt \"微软雅黑\";max-height:23px;border-radius:5px;"
                          "border:1px solid rgb(%1);color:rgb(%2);}"
                          "QPushButton:hover{color:rgb(255,255,255);background-color:rgb(%3);}")
        .arg(skinColor, skinColor, skinColor);
}

void QuickBackQuestions::receiveQuestionBycate_Id(SqliteData *data)
{
    // The slot owns the data: it is freed on every path, whether shown or dropped as stale, and
    // the cell keeps only copies of its strings.
    const std::unique_ptr<SqliteData> owned(data);
    // For example, a row of generation 3 that arrives after a new section started generation 4
    // fails here and is only freed.
    if (!worker || arrivingGeneration != worker->generation())
        return;
    auto *row = new QuickBackQuestionsCell;
    connect(row, &QuickBackQuestionsCell::sendQuickBackQuestionCateId, this,
            &QuickBackQuestions::receiveQuickBackQuestionCateId);
    row->setButtonStyle(cellButtonStyle());
    // loadedSetCount is both the next row index and the number minus one, because rows are only
    // ever appended: the fifth set goes to row 4 as "【5】".
    row->setTitle(loadedSetCount + 1, data->text1);
    row->setCateId(data->text0);
    QTableWidget *table = ui->tableWidget;
    const int index = loadedSetCount;
    table->insertRow(index);
    ++loadedSetCount;
    table->setCellWidget(index, 0, row);
    table->setRowHeight(index, memorisationRowHeight);
}

void QuickBackQuestions::receiveSetsEnd(int result)
{
    // Only a failed load of the current generation acts; a successful end needs nothing, because
    // rows were added as they came.
    if (result != -1 || arrivingGeneration != worker->generation())
        return;
    // Emitted from inside run(): the thread may still be returning.
    worker->wait();
    // The sets that did arrive are removed, so a failed section lists none.
    prepareTable();
    showBankDamaged(this, skinColor, worker->lastErrorText());
}

void QuickBackQuestions::receiveQuickBackQuestionCateId(int cateid, QString title)
{
    // The set's rows may still be arriving; a job 10 is short.
    if (worker && worker->isRunning())
        worker->wait();
    openListing(title, cateid);
}

void QuickBackQuestions::on_tableWidget_doubleClicked(const QModelIndex &index)
{
    // qobject_cast gives null for an empty cell or another widget, and the double-click then does
    // nothing.
    const auto *row = qobject_cast<QuickBackQuestionsCell *>(ui->tableWidget->cellWidget(index.row(), 0));
    if (row)
        openListing(row->title(), row->cateIdText().toInt());
}

void QuickBackQuestions::openListing(const QString &title, int setId)
{
    // The window is made on first use and then reused; if it has been destroyed, the QPointer is
    // null and a new one is made.
    if (!listingWindow)
        listingWindow = new ViewReport;
    listingWindow->setTitle(title);
    listingWindow->setSkinColor(skinColor);
    // The window is centred on the page's top-level window each time a set is opened.
    WindowPlacement::centreOn(listingWindow, window());
    listingWindow->show();
    listingWindow->showChapterQuestions(setId);
}
