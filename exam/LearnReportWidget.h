#pragma once

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class ChoiceDialog;
class SqliteData;

namespace Ui {
class LearnReportWidget;
}

// The study-report page: the saved exam records of one kind, newest first,
// in two tabs; a chosen record's title, counts and report in the embedded
// viewer; deletion after confirmation.
class LearnReportWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LearnReportWidget(QWidget *parent = nullptr);
    ~LearnReportWidget() override;

    void setSkinColor(const QString &color);
    // Back to the first tab with a fresh list and an empty viewer.
    void reload();
    void showRecordList(int kind);

public slots:
    void receiveCellState(int state, int examid, int row);

private slots:
    void on_pushButton_talk_clicked();
    void on_pushButton_noni_clicked();
    void on_tableWidget_clicked(QModelIndex index);
    void receiveOK();

private:
    void styleTabs(bool firstSelected);
    // Gives the next rows their cells, a few per event-loop turn, so that a
    // long list never holds the window at once.
    void addCells();
    void dropUnplacedRecords();
    // One deletion waits at a time, for a row of the list on show: a later
    // request or another list closes the earlier confirmation unanswered.
    void withdrawDeletion();
    // No record on show: the viewer and both labels as the page first shows them.
    void clearShownRecord();

    Ui::LearnReportWidget *ui;
    int pendingRow = -1;
    QString skinColor;
    // The tab in the skin colour: the computer-based exams' or the simulated ones'.
    bool firstTabSelected = true;
    // The dialog deletes itself when it closes.
    QPointer<ChoiceDialog> choiceDialog;
    int pendingId = -1;
    // The id of the record on show, -1 for none.
    int shownId = -1;
    QString emptyTitle;
    // Records listed but not yet given a cell: the table's last rows, in order.
    QList<SqliteData *> unplaced;
    QTimer cellTimer;
};
