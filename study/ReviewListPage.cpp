/*
 * Is the base of the review list pages. Each page runs its own worker on a fixed job code, and a
 * ReviewRowFeed passes the rows in batches to takeRows and the job's end to takeEnd. A row is kept
 * only when its load is current and its record holds at least one question. Kept records are owned
 * in records, and each table row is a ReviewListItem that shares the first question's text. A
 * click reads that question again from the store into opened and hands it to the view. A page must
 * call attachForm before loadList, clearList or setSkinColor, since these use the form's widgets
 * and tablePaint unchecked.
 */
#include "ReviewListPage.h"

#include "BankDamagedNotice.h"
#include "DataToUiThreadClass.h"
#include "MainQuestion.h"
#include "PaintHold.h"
#include "QuestionData.h"
#include "ReviewListItem.h"
#include "ScrollAreaCellForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>

ReviewListPage::ReviewListPage(int code, SqliteClass::ReviewList reviewList,
                               void (SqliteClass::*rowSignal)(int, MainQuestion *),
                               void (DataToUiThreadClass::*endSignal)(int), QWidget *parent)
    : QWidget(parent), jobCode(code), list(reviewList)
{
    loader = new DataToUiThreadClass;
    loader->setParent(this);
    connect(loader, &DataToUiThreadClass::sendJobStarted, this, &ReviewListPage::receiveJobStarted);
    // The feed gets the worker and the page's two signals; the takers set below are where its
    // batches and the job's end land.
    feed = new ReviewRowFeed(loader, rowSignal, endSignal, this);
    feed->setTakers([this](const QList<ReviewRowFeed::Row> &rows) { takeRows(rows); },
                    [this](int ret) { takeEnd(ret); });
}

ReviewListPage::~ReviewListPage()
{
    // If the page's own destructor already released the worker, loader is null and this returns at
    // once.
    releaseWorker();
    // The view lets go of the shown record before the records are deleted; form.view is null if
    // attachForm never ran.
    if (form.view)
        form.view->clearCells();
    qDeleteAll(records);
}

void ReviewListPage::releaseWorker()
{
    if (!loader)
        return;
    loader->releaseOwner(this);
    feed->drop(); // rows not handed over yet are freed, not lost
    delete loader;
    // With loader null, currentLoad is false and a second release does nothing.
    loader = nullptr;
}

void ReviewListPage::attachForm(const Form &parts)
{
    form = parts;
    QTableWidget *table = form.table;
    table->setFocusPolicy(Qt::NoFocus);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setShowGrid(false);
    // changing() is called before each batch of rows, and release() at the end of a load and
    // whenever the list empties.
    tablePaint = new PaintHold(table);
    // This applies only when the view sits directly in a QSplitter: its section then takes the
    // stretch factor 3.
    if (auto *splitter = qobject_cast<QSplitter *>(form.view->parentWidget()))
        splitter->setStretchFactor(splitter->indexOf(form.view), 3);
    form.message->hide();
}

void ReviewListPage::setSkinColor(const QString &color)
{
    skinColor = color;
    form.table->setStyleSheet(SqliteClass::tableWidgetStyle(color));
    form.view->setStyle(color, 1);
}

void ReviewListPage::emptyList()
{
    // The view lets go of the shown record before it is deleted; the rows
    // share the records' texts, so they go first.
    form.view->clearCells();
    opened.reset();
    tablePaint->release();
    form.table->clearContents();
    form.table->setRowCount(0);
    ReviewRowFeed::freeRecords(records);
}

void ReviewListPage::clearList()
{
    // The worker stops before the feed drops what it holds, so no row is sent into a feed that has
    // just been emptied.
    loader->stop();
    feed->drop();
    emptyList();
}

void ReviewListPage::loadList()
{
    QTableWidget *table = form.table;
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setVisible(false);
    emptyList();
    table->setColumnCount(1);
    loader->stop();
    feed->drop();
    loader->setJob(jobCode, -1);
    loader->start(QThread::InheritPriority);
}

void ReviewListPage::receiveJobStarted(int generation)
{
    arrivingGeneration = generation;
}

bool ReviewListPage::currentLoad() const
{
    // False after releaseWorker, and while rows of an older generation are still being delivered.
    return loader && arrivingGeneration == loader->generation();
}

void ReviewListPage::takeRows(const QList<ReviewRowFeed::Row> &rows)
{
    const bool current = currentLoad();
    QList<ReviewRowFeed::Row> taken;
    for (const ReviewRowFeed::Row &row : rows) {
        // Stale or empty records are deleted here, so every record the feed hands over is either
        // kept or freed.
        if (current && row.record && !row.record->questions.isEmpty())
            taken << row;
        else
            delete row.record;
    }
    if (taken.isEmpty())
        return;
    tablePaint->changing();
    QTableWidget *table = form.table;
    // The batch's rows go in at once: one insertion, not one per row.
    int row = table->rowCount();
    // For example, with 100 rows shown and a batch of 25 kept, the count becomes 125 and rows 100
    // to 124 are filled.
    table->setRowCount(row + taken.size());
    for (const ReviewRowFeed::Row &arrived : qAsConst(taken)) {
        records << arrived.record;
        // The number comes from the feed's index plus one, not from the table row, so index 0
        // shows as "[1]".
        table->setItem(row++, 0, new ReviewListItem(ReviewListItem::Numbered, arrived.index + 1,
                                                     arrived.record->questions.first()->queText));
    }
}

void ReviewListPage::takeEnd(int ret)
{
    if (!currentLoad())
        return;
    // Emitted from inside run(): the thread may still be returning.
    loader->wait();
    // The hold is released before the outcome is chosen, so every way out ends the hold that
    // takeRows began.
    tablePaint->release();
    if (ret == -1) {
        // None of the list rather than a part of it, and not the message of an empty one.
        emptyList();
        form.message->hide();
        form.listPane->hide();
        form.view->hide();
        showBankDamaged(this, skinColor, loader->lastErrorText());
        return;
    }
    if (records.isEmpty()) {
        form.message->show();
        form.listPane->hide();
        form.view->hide();
        return;
    }
    form.view->show();
    form.table->selectRow(0);
    // Emitting the table's clicked signal with row 0's index takes the same path as a user's
    // click, opening the first question.
    emit form.table->clicked(form.table->currentIndex());
    form.message->hide();
    form.listPane->show();
}

void ReviewListPage::on_tableWidget_clicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0 || row >= records.size())
        return;
    MainQuestion *record = nullptr;
    // The record is looked up by its first question's id, and the store sets record through the
    // reference.
    const int read = SqliteClass::instance()->reviewQuestion(list, records.at(row)->questions.first()->queId, record);
    // The old record goes only once no cell shows it.
    form.view->clearCells();
    // Ownership is taken even when the read failed, so a partly read record is still freed.
    opened.reset(record);
    if (read == -1) {
        opened.reset(); // not a part of the question as if it were all of it
        showBankDamaged(this, skinColor, SqliteClass::threadLastErrorText());
        return;
    }
    // A read can succeed without a record, and the view then stays empty.
    if (opened)
        form.view->showQuestion(record, row, 0);
}
