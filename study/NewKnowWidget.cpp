/*
 * Lists the records read by a DataToUiThreadClass job and handed over in batches by a
 * ReviewRowFeed, with a chart and three totals for today, the last week, the last calendar month
 * or all of them. Each batch is appended to allRecords, the only owner, and filed by answer date
 * into three position lists, all measured against loadNow, which is fixed when the load starts.
 * Until a period is shown, rows go straight into the table; after that, only the period's records
 * are listed, borrowed into currentRecords. Clicking a row rereads the full record into opened for
 * the view. Each start's generation, from receiveJobStarted, lets batches of a stopped load be
 * freed instead of listed.
 */
#include "NewKnowWidget.h"
#include "ui_NewKnowWidget.h"

#include "BankDamagedNotice.h"
#include "DataToUiThreadClass.h"
#include "MainQuestion.h"
#include "PaintHold.h"
#include "QuestionData.h"
#include "ReviewListItem.h"
#include "SqliteClass.h"

#include <QHeaderView>
#include <QPixmap>

namespace {

// The same three colours paint the legend buttons and the chart's curves, so each total matches
// its curve.
const QColor totalGrey(107, 107, 107, 255);
const QColor rightGreen(119, 183, 51, 255);
const QColor wrongRed(255, 0, 0, 255);

QString legendStyle(const QColor &color)
{
    // The text takes the colour as rgb with alpha, so the legend's label has its curve's colour.
    return QStringLiteral("border:0px;font: 75 12pt \"微软雅黑\";color: rgb(%1,%2,%3,%4);")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

void setLegend(QPushButton *button, const QColor &color)
{
    // A 16 by 16 square filled with the colour is the legend's swatch.
    QPixmap icon(16, 16);
    icon.fill(color);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(legendStyle(color));
}

QuestionData *questionOf(const MainQuestion *record)
{
    // The first question stands for the record. A record with none gives null, and questionText
    // then gives an empty text.
    return record->questions.isEmpty() ? nullptr : record->questions.first();
}

QString questionText(const MainQuestion *record)
{
    const QuestionData *question = questionOf(record);
    return question ? question->queText : QString();
}

} // namespace

NewKnowWidget::NewKnowWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::NewKnowWidget)
{
    ui->setupUi(this);
    worker = new DataToUiThreadClass;
    worker->setParent(this);
    connect(worker, &DataToUiThreadClass::sendJobStarted, this, &NewKnowWidget::receiveJobStarted);
    // The feed is given the store's and the worker's row signals. It hands rows to takeRows in
    // batches and the end code to takeEnd.
    feed = new ReviewRowFeed(worker, &SqliteClass::sendNewKnowQuestion, &DataToUiThreadClass::sendNewKnowQuestion,
                             this);
    feed->setTakers([this](const QList<ReviewRowFeed::Row> &rows) { takeRows(rows); },
                    [this](int ret) { takeEnd(ret); });

    QTableWidget *table = ui->tableWidget;
    table->setFocusPolicy(Qt::NoFocus);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setShowGrid(false);
    // The table is held with changing as batches arrive, and release is called once the list is
    // whole, shown or dropped.
    tablePaint = new PaintHold(table);

    setLegend(ui->pushButton, totalGrey);
    setLegend(ui->pushButton_2, rightGreen);
    setLegend(ui->pushButton_3, wrongRed);
    ui->widget_2->setCurveColors(totalGrey, rightGreen, wrongRed);
}

NewKnowWidget::~NewKnowWidget()
{
    // The worker is released and the feed emptied before the worker is deleted, so rows still on
    // their way are not handed to the page being destroyed.
    worker->releaseOwner(this);
    feed->drop(); // rows not handed over yet are freed, not lost
    delete worker;
    worker = nullptr;
    // The view lets go of its cells before the records it may show are freed. currentRecords only
    // borrows from allRecords, so it is cleared, not freed.
    ui->widget_cell->clearCells();
    currentRecords.clear();
    qDeleteAll(allRecords);
    delete ui;
}

void NewKnowWidget::setSkinColor(const QString &color)
{
    skinColor = color;
    // Without a style of their own the buttons paint as black blocks.
    selectPeriodButton(selectedPosition);
    ui->widget_2->setSkinColor(color);
    ui->tableWidget->setStyleSheet(SqliteClass::tableWidgetStyle(color));
    ui->widget_cell->setStyle(color, 1);
}

void NewKnowWidget::setNow(const QDateTime &now)
{
    fixedNow = now;
}

QDateTime NewKnowWidget::currentNow() const
{
    // A valid fixed time replaces the clock, so the periods can be computed against a chosen
    // moment.
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

int NewKnowWidget::daysSince(const QDateTime &time, const QDateTime &now)
{
    // Counts calendar days between the dates and ignores the times. An answer at 23:50 yesterday
    // read at 00:10 gives 1; one at 08:00 today gives 0.
    return int(time.date().daysTo(now.date()));
}

void NewKnowWidget::dropRecords()
{
    // The load stops and the feed empties first, so no row arrives while the lists are cleared.
    // The cells and opened go before the records they may point into.
    worker->stop();
    feed->drop();
    // The view may show one of the records.
    ui->widget_cell->clearCells();
    opened.reset();
    tablePaint->release();
    todayPositions.clear();
    weekPositions.clear();
    monthPositions.clear();
    currentRecords.clear();
    shownPeriod.reset();
    // Only allRecords owns the records; every other list held positions or borrowed pointers and
    // is already empty.
    ReviewRowFeed::freeRecords(allRecords);
}

void NewKnowWidget::clearLists()
{
    // The rows share the records' texts: they go first.
    ui->tableWidget->clearContents();
    ui->tableWidget->setRowCount(0);
    dropRecords();
}

void NewKnowWidget::loadList()
{
    dropRecords();
    // Fixed once per load, so every record is filed against the same moment, even if the load
    // crosses midnight.
    loadNow = currentNow();
    worker->setJob(9, -1);
    worker->start(QThread::InheritPriority);
}

void NewKnowWidget::receiveJobStarted(int generation)
{
    arrivingGeneration = generation;
}

bool NewKnowWidget::currentLoad() const
{
    return arrivingGeneration == worker->generation();
}

void NewKnowWidget::takeRows(const QList<ReviewRowFeed::Row> &rows)
{
    // A stale batch is freed here, since once handed over this page is the records' only owner.
    if (!currentLoad()) {
        for (const ReviewRowFeed::Row &row : rows)
            delete row.record;
        return;
    }
    QTableWidget *table = ui->tableWidget;
    // The table is held from painting while batches come in; takeEnd or showPeriod releases it.
    tablePaint->changing();
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->setColumnCount(1);
    // In arrival order the batch's rows go in at once: one insertion, not one per row.
    if (!shownPeriod)
        table->setRowCount(allRecords.size() + rows.size());
    for (const ReviewRowFeed::Row &row : rows) {
        allRecords.append(row.record);
        // The position is the record's index in allRecords, the number the period lists keep.
        addReviewRow(allRecords.size() - 1, row.record);
    }
}

void NewKnowWidget::addReviewRow(int position, MainQuestion *record)
{
    QTableWidget *table = ui->tableWidget;
    // Every record is filed whether or not a period is shown, so a period chosen later finds it.
    fileRecord(position, record);
    if (shownPeriod) {
        // A period button was pressed during the load: the record joins
        // that list when it belongs there.
        const bool belongs = *shownPeriod == ReviewAll || positionsOf(*shownPeriod).endsWith(position);
        // fileRecord has just appended this position to each list it belongs to, so testing the
        // last entry is enough.
        if (!belongs)
            return;
        currentRecords.append(record);
        const int row = currentRecords.size() - 1;
        // The row goes in at the end of the shown list. The first row to come in is also selected
        // and opened.
        table->insertRow(row);
        setPeriodRow(row);
        if (row == 0)
            showFirstRow();
        return;
    }
    // Numbered from 1 in load order, so position 0 shows as 1.
    table->setItem(position, 0, new ReviewListItem(ReviewListItem::NumberedWithTip, position + 1, questionText(record)));
}

void NewKnowWidget::fileRecord(int position, const MainQuestion *record)
{
    const QuestionData *question = questionOf(record);
    // Without an answer time a record belongs to no span but the whole list.
    if (!question || !question->userTime.isValid())
        return;
    // A value of 0 means today. Values from 0 to 7 cover today and the seven calendar days before
    // it, so the week spans eight dates.
    const int days = daysSince(question->userTime, loadNow);
    if (days == 0)
        todayPositions.append(position);
    if (days <= 7)
        weekPositions.append(position);
    // One calendar month back, not 30 days: the chart has a slot per day of
    // the month, and after a short month 30 days back would put two dates
    // into one slot.
    if (question->userTime.date() > loadNow.date().addMonths(-1))
        monthPositions.append(position);
}

const QList<int> &NewKnowWidget::positionsOf(ReviewPeriod period) const
{
    // ReviewAll would fall through to the month list, but both callers handle it before asking.
    return period == ReviewToday ? todayPositions : period == ReviewWeek ? weekPositions : monthPositions;
}

void NewKnowWidget::takeEnd(int ret)
{
    if (!currentLoad())
        return;
    // Emitted from inside run(): the thread may still be returning.
    worker->wait();
    // The table paints again whatever the outcome.
    tablePaint->release();
    if (ret == -1) {
        // None of the list rather than a part of it; the totals and the chart
        // keep what they last read.
        clearLists();
        ui->widget_cell->hide();
        showBankDamaged(this, skinColor, worker->lastErrorText());
        return;
    }
    if (allRecords.isEmpty()) {
        ui->widget_cell->hide();
        // An empty list still resets the chart and totals, shown for today.
        showTotals(ReviewToday, {});
        return;
    }
    // Only the period on show is filled; the others are built when chosen.
    on_pushButton_day_clicked(false);
}

void NewKnowWidget::showTotals(ReviewPeriod period, const QList<MainQuestion *> &records)
{
    // The chart returns its three totals as one comma-separated text. value gives an empty text
    // for a missing part rather than failing.
    const QStringList totals = ui->widget_2->setQuestions(period, records).split(QLatin1Char(','));
    ui->pushButton->setText(QStringLiteral("已做总题数:%1").arg(totals.value(0)));
    ui->pushButton_2->setText(QStringLiteral("正确题数:%1").arg(totals.value(1)));
    ui->pushButton_3->setText(QStringLiteral("错误题数:%1").arg(totals.value(2)));
}

void NewKnowWidget::showPeriod(ReviewPeriod period)
{
    // This is set even while nothing has loaded yet, so rows arriving later in this load join this
    // period's list through addReviewRow.
    shownPeriod = period;
    if (allRecords.isEmpty())
        return;
    currentRecords.clear();
    if (period == ReviewAll) {
        // For All, the list shares the pointers; neither list copies the records.
        currentRecords = allRecords;
    } else {
        for (int position : positionsOf(period))
            currentRecords.append(allRecords.at(position));
    }
    showTotals(period, currentRecords);

    QTableWidget *table = ui->tableWidget;
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    // The rows are shown in one repaint, not one per row.
    tablePaint->release();
    table->setUpdatesEnabled(false);
    table->setRowCount(currentRecords.size());
    table->setColumnCount(1);
    for (int row = 0; row < currentRecords.size(); ++row)
        setPeriodRow(row);
    table->setUpdatesEnabled(true);
    // An empty period hides the view, since there is no row to show.
    if (currentRecords.isEmpty()) {
        ui->widget_cell->hide();
        return;
    }
    showFirstRow();
}

void NewKnowWidget::setPeriodRow(int row)
{
    // Numbered by place in the period's list, not by load order.
    ui->tableWidget->setItem(row, 0,
                             new ReviewListItem(ReviewListItem::InPeriod, row + 1, questionText(currentRecords.at(row))));
}

void NewKnowWidget::showFirstRow()
{
    ui->widget_cell->show();
    ui->tableWidget->selectRow(0);
    // Emitting clicked runs on_tableWidget_clicked as a user's click would, so the first record
    // opens in the view.
    emit ui->tableWidget->clicked(ui->tableWidget->currentIndex());
}

QString NewKnowWidget::periodButtonStyle(bool selected, int position) const
{
    QString corners;
    // Positions 1 and 4 are the outer buttons and round their outer corners; 2 and 3 stay square.
    if (position == 1)
        corners = QStringLiteral("border-top-left-radius:5px;border-bottom-left-radius:5px;");
    else if (position == 4)
        corners = QStringLiteral("border-top-right-radius:5px;border-bottom-right-radius:5px;");
    const QString fill = selected ? QStringLiteral("color:rgb(255,255,255);background-color: rgb(%1);")
                                  : QStringLiteral("color:rgb(%1);");
    // arg fills every %1 with the skin colour: the border, the text or fill, and the hover fill.
    return (QStringLiteral("QPushButton{width:70px;height:23px;") + corners + QStringLiteral("border:1px solid rgb(%1);")
            + fill + QStringLiteral("}QPushButton:hover{color:rgb(255,255,255);background-color: rgb(%1);}"))
        .arg(skinColor);
}

void NewKnowWidget::selectPeriodButton(int position)
{
    // Positions 1 to 4 match all, day, week and month, the order the click handlers pass.
    QPushButton *const buttons[] = {ui->pushButton_all, ui->pushButton_day, ui->pushButton_week,
                                    ui->pushButton_month};
    // Kept so setSkinColor can restyle the buttons with the same one selected.
    selectedPosition = position;
    for (int i = 1; i <= 4; ++i)
        buttons[i - 1]->setStyleSheet(periodButtonStyle(i == position, i));
}

void NewKnowWidget::on_pushButton_all_clicked(bool)
{
    selectPeriodButton(1);
    showPeriod(ReviewAll);
}

void NewKnowWidget::on_pushButton_day_clicked(bool)
{
    selectPeriodButton(2);
    showPeriod(ReviewToday);
}

void NewKnowWidget::on_pushButton_week_clicked(bool)
{
    selectPeriodButton(3);
    showPeriod(ReviewWeek);
}

void NewKnowWidget::on_pushButton_month_clicked(bool)
{
    selectPeriodButton(4);
    showPeriod(ReviewMonth);
}

void NewKnowWidget::on_tableWidget_clicked(const QModelIndex &index)
{
    const int row = index.row();
    // Clicks outside the shown list are ignored.
    if (row < 0 || row >= currentRecords.size())
        return;
    const QuestionData *question = questionOf(currentRecords.at(row));
    MainQuestion *record = nullptr;
    // A record without a question reads nothing and counts as a good read with no record, so
    // nothing is shown.
    const int read =
        question ? SqliteClass::instance()->reviewQuestion(SqliteClass::DoneList, question->queId, record) : 0;
    // The old record goes only once no cell shows it.
    ui->widget_cell->clearCells();
    opened.reset(record);
    if (read == -1) {
        opened.reset(); // not a part of the question as if it were all of it
        showBankDamaged(this, skinColor, SqliteClass::threadLastErrorText());
        return;
    }
    // Shown at its row; a read that brought no record shows nothing.
    if (opened)
        ui->widget_cell->showQuestion(record, row, 0);
}
