#include "ReviewRowFeed.h"

#include "DataToUiThreadClass.h"
#include "MainQuestion.h"
#include "ProcessTuning.h"
#include "SqliteClass.h"

#include <QCoreApplication>

ReviewRowFeed::ReviewRowFeed(DataToUiThreadClass *rowWorker, void (SqliteClass::*rowSignal)(int, MainQuestion *),
                             void (DataToUiThreadClass::*endSignal)(int), QObject *parent)
    : QObject(parent), worker(rowWorker)
{
    // The store sends every loader's rows: only this worker's are taken.
    connect(SqliteClass::instance(), rowSignal, this,
            [this](int index, MainQuestion *record) {
                if (QThread::currentThread() == worker)
                    add({index, record});
            },
            Qt::DirectConnection);
    connect(worker, endSignal, this, [this](int result) { end(result); }, Qt::DirectConnection);
}

ReviewRowFeed::~ReviewRowFeed()
{
    drop();
}

void ReviewRowFeed::setTakers(TakeRows rows, TakeEnd end)
{
    takeRows = std::move(rows);
    takeEnd = std::move(end);
}

void ReviewRowFeed::freeRecords(QList<MainQuestion *> &records)
{
    const bool longList = records.size() > batchRows;
    qDeleteAll(records);
    records.clear();
    if (longList)
        ProcessTuning::returnFreedMemory();
}

void ReviewRowFeed::drop()
{
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    const QMutexLocker locker(&mutex);
    for (const Row &row : qAsConst(pending))
        delete row.record;
    pending.clear();
    ended = false;
    posted = false;
}

void ReviewRowFeed::add(const Row &row)
{
    const QMutexLocker locker(&mutex);
    pending << row;
    postDelivery();
}

void ReviewRowFeed::end(int result)
{
    const QMutexLocker locker(&mutex);
    ended = true;
    endResult = result;
    postDelivery();
}

void ReviewRowFeed::postDelivery()
{
    if (posted)
        return;
    posted = true;
    QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
}

void ReviewRowFeed::deliver()
{
    QList<Row> batch;
    bool endNow = false;
    int result = 0;
    {
        const QMutexLocker locker(&mutex);
        batch = pending.mid(0, batchRows);
        pending.erase(pending.begin(), pending.begin() + batch.size());
        endNow = ended && pending.isEmpty();
        if (endNow) {
            ended = false;
            result = endResult;
        }
        posted = false;
        // The rest comes after what the GUI has to do meanwhile.
        if (!pending.isEmpty())
            postDelivery();
    }
    if (!batch.isEmpty())
        takeRows(batch);
    if (endNow)
        takeEnd(result);
}
