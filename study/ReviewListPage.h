#pragma once

#include "ReviewRowFeed.h"
#include "SqliteClass.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class DataToUiThreadClass;
class MainQuestion;
class PaintHold;
class QLabel;
class QModelIndex;
class QTableWidget;
class ScrollAreaCellForm;

// What the wrong-question, favourite and note pages share: a one-column list
// of the user's questions filled on the page's own worker, and the clicked
// one shown for practice on the right. A page supplies its form's widgets,
// its job code, the store's row signal and the worker's end signal of its job.
class ReviewListPage : public QWidget
{
    Q_OBJECT
public:
    ~ReviewListPage() override;

    void setSkinColor(const QString &color);
    // Empties the page; a load under way is dropped.
    void clearList();
    // Empties the page and starts the page's job.
    void loadList();

protected:
    ReviewListPage(int jobCode, SqliteClass::ReviewList list, void (SqliteClass::*rowSignal)(int, MainQuestion *),
                   void (DataToUiThreadClass::*endSignal)(int), QWidget *parent);

    // The page's form, once built.
    struct Form
    {
        QLabel *message;
        QWidget *listPane;
        QTableWidget *table;
        ScrollAreaCellForm *view;
    };
    void attachForm(const Form &form);
    // From the page's destructor, first thing: the worker stops, and what it
    // sent is freed while the page is still whole.
    void releaseWorker();

protected slots:
    void on_tableWidget_clicked(const QModelIndex &index);

private slots:
    void receiveJobStarted(int generation);

private:
    bool currentLoad() const;
    void emptyList();
    void takeRows(const QList<ReviewRowFeed::Row> &rows);
    void takeEnd(int ret);

    Form form{};
    QString skinColor;
    PaintHold *tablePaint = nullptr;
    DataToUiThreadClass *loader = nullptr;
    ReviewRowFeed *feed = nullptr;
    int jobCode;
    SqliteClass::ReviewList list;
    // The list's entries; the question opened is read whole, and kept while shown.
    QList<MainQuestion *> records;
    std::unique_ptr<MainQuestion> opened;
    // Of the job whose rows arrive now; a superseded job's carry an older one.
    int arrivingGeneration = -1;
};
