#include "FindQuestionWidget.h"
#include "ui_FindQuestionWidget.h"

#include "BankDamagedNotice.h"
#include "DataToUiThreadClass.h"
#include "MainQuestion.h"
#include "MyMessageBox.h"
#include "QuestionData.h"
#include "Skin.h"
#include "SqliteClass.h"
#include "SqliteData.h"

#include <QEvent>
#include <QHeaderView>

#include <memory>

namespace {

// Without it the corner above the row numbers stays unpainted (black).
const char cornerStyle[] = "QTableCornerButton::section{background-color: transparent;border:0px;}";
// The count header is longer than its column: a size smaller, read from the
// left. The header itself takes the font of its sections, so that its metrics
// measure what they paint when the keyword is cut to fit.
const char headerStyle[] = "QHeaderView{font: 75 10pt \"微软雅黑\";}"
                           "QHeaderView::section:horizontal{font: 75 10pt \"微软雅黑\";padding-left:4px;}";
// The chapter column, wider for long chapter names where the row has room;
// the question column takes the rest, so that the count in its header is not
// cut off. Where the list is narrow (a hit shown beside it) the chapter
// column gives up width to the count, down to its least.
const int chapterColumnWidth = 90;
const int chapterColumnLeast = 40;
// With the question view's own least width, the page still fits the main
// window at its smallest.
const int listPaneMinimumWidth = 340;

} // namespace

FindQuestionWidget::FindQuestionWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::FindQuestionWidget)
{
    ui->setupUi(this);
    worker = new DataToUiThreadClass;
    worker->setParent(this);
    connect(worker, &DataToUiThreadClass::sendJobStarted, this, &FindQuestionWidget::receiveJobStarted);
    connect(worker, &DataToUiThreadClass::sendFindQuestions, this, &FindQuestionWidget::receiveFindQuestions);
    connect(worker, &DataToUiThreadClass::sendFindQuestion, this, &FindQuestionWidget::recieveFindQuestion);
    ui->tableWidget->setFocusPolicy(Qt::NoFocus);
    ui->tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableWidget->setShowGrid(false);
    ui->tableWidget->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->widget_cell->hide();
    // Room for the hits' two columns and the count in the header.
    ui->widget->setMinimumWidth(listPaneMinimumWidth);
    ui->tableWidget->viewport()->installEventFilter(this);
    // The chapter column resized by hand gives or takes the question column's width.
    connect(ui->tableWidget->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical) {
        if (logical == 1)
            fitHeaderText();
    });
}

FindQuestionWidget::~FindQuestionWidget()
{
    // The table outlives the form's pointers: its header reports sizes as it goes.
    ui->tableWidget->horizontalHeader()->disconnect(this);
    worker->releaseOwner(this); // hits still queued to this page are freed, not lost
    delete worker;
    ui->widget_cell->clearCells();
    delete shownRecord;
    qDeleteAll(hits);
    delete ui;
}

void FindQuestionWidget::setSkinColor(const QString &color)
{
    ui->tableWidget->setStyleSheet(SqliteClass::tableWidgetStyle(color) + QLatin1String(cornerStyle)
                                   + QLatin1String(headerStyle));
    skinColor = color;
    ui->btnSearch->setStyleSheet(QStringLiteral("QPushButton{background-color: rgb(%1);border-top-right-radius:5px;"
                                                "border-bottom-right-radius:5px;}QPushButton:hover{ "
                                                "background-color: rgb(%2);};")
                                     .arg(color, skinHoverColor(color)));
    ui->label->setStyleSheet(QStringLiteral("font: 75 12pt \"微软雅黑\";color: rgb(%1);").arg(color));
    ui->widget_cell->setStyle(color, 1);
}

void FindQuestionWidget::on_btnSearch_clicked()
{
    const QString keyword = ui->lineEdit->text().simplified();
    if (keyword.isEmpty()) {
        const std::unique_ptr<MyMessageBox> box(new MyMessageBox);
        box->setSkinColor(skinColor);
        box->setMessage(QStringLiteral("查找的关健字不能为空."));
        box->exec();
        return;
    }
    if (worker->isRunning())
        return;
    // The last search's hits may still be queued: they are dropped by generation.
    worker->stop();
    ui->widget_cell->hide();
    clearHits();
    QTableWidget *table = ui->tableWidget;
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("正在查找..."), QString()});
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    fitChapterColumn();
    searchedKeyword = keyword;
    worker->setKeywordJob(6, keyword);
    worker->start(QThread::InheritPriority);
}

void FindQuestionWidget::receiveJobStarted(int generation)
{
    arrivingGeneration = generation;
}

bool FindQuestionWidget::currentSearch() const
{
    return arrivingGeneration == worker->generation();
}

void FindQuestionWidget::recieveFindQuestion(SqliteData *data)
{
    if (!currentSearch()) {
        delete data;
        return;
    }
    hits << data;
    QTableWidget *table = ui->tableWidget;
    const int row = table->rowCount();
    table->insertRow(row);
    const QString text = SqliteClass::stripImageRefs(data->text1);
    auto *question = new QTableWidgetItem(text);
    // In a paragraph, so that the tooltip is always read as rich text.
    const QString html = SqliteClass::instance()->questionTextToHtml(text);
    question->setToolTip(QLatin1String("<p>") + SqliteClass::highlightKeyword(html, searchedKeyword)
                         + QLatin1String("</p>"));
    table->setItem(row, 0, question);
    table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("【%1】").arg(data->text0)));
}

void FindQuestionWidget::receiveFindQuestions(int ret)
{
    if (!currentSearch())
        return;
    // Emitted from inside run(): the thread may still be returning.
    worker->wait();
    if (ret == -1) {
        // The hits before the failure (a damaged page) are not all there are:
        // they are not listed as if they were.
        clearHits();
        headerTail = QStringLiteral(":查找失败");
        showBankDamaged(this, skinColor, worker->lastErrorText());
    } else {
        headerTail = QStringLiteral(":搜索到[%1]个相关项").arg(ui->tableWidget->rowCount());
    }
    fitChapterColumn();
}

QString FindQuestionWidget::headerLine(const QString &keyword) const
{
    return QStringLiteral("关键字【") + keyword + QStringLiteral("】") + headerTail;
}

bool FindQuestionWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tableWidget->viewport() && event->type() == QEvent::Resize)
        fitChapterColumn();
    return QWidget::eventFilter(watched, event);
}

QString FindQuestionWidget::shownHeader() const
{
    return ui->tableWidget->model()->headerData(0, Qt::Horizontal).toString();
}

QString FindQuestionWidget::wholeHeader() const
{
    return headerTail.isEmpty() ? shownHeader() : headerLine(searchedKeyword);
}

int FindQuestionWidget::headerPadding() const
{
    const QHeaderView *sections = ui->tableWidget->horizontalHeader();
    return sections->sectionSizeHint(0) - sections->fontMetrics().horizontalAdvance(shownHeader());
}

void FindQuestionWidget::fitChapterColumn()
{
    QTableWidget *table = ui->tableWidget;
    if (table->columnCount() < 2)
        return;
    const int whole = headerPadding() + table->horizontalHeader()->fontMetrics().horizontalAdvance(wholeHeader());
    const int room = table->viewport()->width() - whole;
    const QAbstractItemView *view = table;
    const int wanted = qMax(chapterColumnWidth, view->sizeHintForColumn(1));
    table->setColumnWidth(1, qBound(chapterColumnLeast, room, wanted));
    fitHeaderText();
}

void FindQuestionWidget::fitHeaderText()
{
    QTableWidget *table = ui->tableWidget;
    if (table->columnCount() < 2 || headerTail.isEmpty())
        return;
    const QFontMetrics metrics = table->horizontalHeader()->fontMetrics();
    // The stretched question column fills what the chapter column leaves; it
    // takes that width a turn later.
    const int section = table->viewport()->width() - table->columnWidth(1);
    const int room = section - headerPadding() - metrics.horizontalAdvance(headerLine(QString()));
    const QString line = headerLine(metrics.elidedText(searchedKeyword, Qt::ElideRight, room));
    table->horizontalHeaderItem(0)->setText(line);
}

void FindQuestionWidget::on_tableWidget_clicked(const QModelIndex &index)
{
    receiveClicked(index.row());
}

void FindQuestionWidget::receiveClicked(int row)
{
    if (handlingClick || row < 0 || row >= hits.size())
        return;
    handlingClick = true;
    const SqliteData *hit = hits.at(row);
    ui->widget_cell->clearCells();
    delete shownRecord;
    shownRecord = new MainQuestion;
    shownRecord->publicQueText = hit->text4;
    QuestionData *question = nullptr;
    const int read = SqliteClass::instance()->loadQuestionState(question, hit->text5.toInt());
    if (read == -1 || !question) {
        if (read == -1)
            showBankDamaged(this, skinColor, SqliteClass::threadLastErrorText());
        delete question;
        handlingClick = false;
        return;
    }
    question->queText = hit->text1;
    question->prompt = hit->text7;
    // The type map is read at start-up; a bank swapped in since may use a
    // type it lacks: the hit's own code stands, and the view shows no cell.
    const int queTypeId = hit->text6.toInt();
    SqliteClass::instance()->questionType(shownRecord->queType, queTypeId);
    shownRecord->queTypeId = queTypeId;
    shownRecord->questions << question;
    ui->widget_cell->setKeyword(searchedKeyword);
    ui->widget_cell->showQuestion(shownRecord, row, 1);
    ui->widget_cell->show();
    handlingClick = false;
}

void FindQuestionWidget::resetPage()
{
    ui->widget_cell->clearCells();
    // A search under way ends at its next row, and what it queued is dropped:
    // the header and the list go together.
    worker->stop();
    clearHits();
    delete shownRecord;
    shownRecord = nullptr;
    ui->widget_cell->hide();
    ui->tableWidget->setColumnCount(0);
}

void FindQuestionWidget::clearHits()
{
    qDeleteAll(hits);
    hits.clear();
    headerTail.clear();
    ui->tableWidget->setRowCount(0);
}
