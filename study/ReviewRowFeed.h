#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>

class DataToUiThreadClass;
class MainQuestion;
class SqliteClass;

// Hands a review list's rows from its worker to the page in batches: the
// store's row signals of the worker's own jobs are gathered, and the page
// takes them a batch per event, in order, with the job's end after the last
// row. Between batches the GUI paints and answers input, so a long list never
// holds it up for more than one batch, and a few hundred rows cost one event.
class ReviewRowFeed : public QObject
{
public:
    struct Row
    {
        int index;
        MainQuestion *record;
    };
    // Rows taken, in arrival order: the page owns their records from then on.
    using TakeRows = std::function<void(const QList<Row> &rows)>;
    using TakeEnd = std::function<void(int result)>;

    // Rows per batch.
    static constexpr int batchRows = 256;

    ReviewRowFeed(DataToUiThreadClass *worker, void (SqliteClass::*rowSignal)(int, MainQuestion *),
                  void (DataToUiThreadClass::*endSignal)(int), QObject *parent);
    // Frees the rows not handed over.
    ~ReviewRowFeed() override;

    void setTakers(TakeRows rows, TakeEnd end);
    // Frees the records a page took and empties its list; the memory of a
    // list longer than a batch goes back to the system.
    static void freeRecords(QList<MainQuestion *> &records);
    // Once the worker has stopped: frees what is not handed over yet, the
    // end included.
    void drop();

private:
    // On the worker's thread.
    void add(const Row &row);
    void end(int result);
    void postDelivery();
    // On the page's thread.
    void deliver();

    DataToUiThreadClass *worker;
    TakeRows takeRows;
    TakeEnd takeEnd;
    QMutex mutex;
    QList<Row> pending;
    bool ended = false;
    int endResult = 0;
    // Whether a delivery waits in the event queue.
    bool posted = false;
};
