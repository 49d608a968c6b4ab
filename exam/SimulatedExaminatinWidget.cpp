/*
 * Builds the page where a simulated exam is set up. It has a chapter tree, loaded level by level
 * from a worker thread, whose leaves are ticked and written to the store at once, and a table of
 * question types with a count field for each. Loading starts on first show. Rows arrive through
 * receiveAlltCate, which drops anything not from the worker's current generation, and the last
 * level or endJob removes the waiting overlay. The start button saves the counts, checks that some
 * count is non-zero and some leaf is ticked, then opens the exam window with the type list.
 */
#include "SimulatedExaminatinWidget.h"

#include "BankDamagedNotice.h"
#include "DataToUiThreadClass.h"
#include "DialogKeys.h"
#include "ExamSection.h"
#include "MyMessageBox.h"
#include "NewTalkExamForm.h"
#include "PlainToolTip.h"
#include "QueTypeData.h"
#include "Skin.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "WaitingForm.h"
#include "WindowPlacement.h"
#include "ui_SimulatedExaminatinWidget.h"

#include <QDebug>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

namespace {

// The question types a simulated exam offers, with their part names.
QString partName(int queTypeId)
{
    // Any type without a name here gets an empty string, which buildTypeTable takes as the sign to
    // leave it out, even when the bank holds it.
    switch (queTypeId) {
    case 1:
        return QStringLiteral("单项选择题(A1型题)");
    case 2:
        return QStringLiteral("单项选择题(A2型题)");
    case 3:
        return QStringLiteral("共用题干单选题(A3型题)");
    case 4:
        return QStringLiteral("案例分析题(A4型题)");
    case 6:
        return QStringLiteral("多项选择题(X型题)");
    case 7:
        return QStringLiteral("配伍题(B1型题)");
    default:
        return QString();
    }
}

// The colour is the inside of rgb(), so the skin colour must be comma-separated components;
// skinHoverColor gives the hover shade in the same form.
QString buttonStyle(const QString &color)
{
    return QStringLiteral("QPushButton{background-color: rgb(%1);border-radius:5px;color: rgb(255, 255, 255);"
                          "font: 16pt \"微软雅黑\";}QPushButton:hover{background-color: rgb(%2)}")
        .arg(color, skinHoverColor(color));
}

} // namespace

SimulatedExaminatinWidget::SimulatedExaminatinWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SimulatedExaminatinWidget)
{
    ui->setupUi(this);
    // These are the icons for a leaf's tick state; setTick picks one from column 2.
    tickedMark = QStringLiteral(":/QuestionCell/images/QuestionCell/checkboxon.png");
    untickedMark = QStringLiteral(":/QuestionCell/images/QuestionCell/checkbox.png");
    showButtonFocus(this);
    connect(ui->treeWidget, &QTreeWidget::itemClicked, this, &SimulatedExaminatinWidget::receiveItemClicked);
}

SimulatedExaminatinWidget::~SimulatedExaminatinWidget()
{
    if (worker) {
        worker->releaseOwner(this); // queued rows arrive as stale and are freed
        delete worker;
    }
    // Rows are kept until endLoad, so this frees the rows of a load that never finished.
    qDeleteAll(receivedRows);
    // The page owns the parts it built in buildTypeTable.
    qDeleteAll(examParts);
    // The box is created without a parent, so the page deletes it.
    delete messageBox;
    delete ui;
}

void SimulatedExaminatinWidget::loadChapterTree()
{
    // The overlay covers the page until endLoad closes it, and resizeEvent keeps it covering.
    waitingForm = new WaitingForm(this);
    waitingForm->setGeometry(0, 0, width(), height());
    waitingForm->show();

    // Created only once, because showEvent calls this only while worker is null.
    worker = new DataToUiThreadClass;
    connect(worker, &DataToUiThreadClass::sendJobStarted, this,
            [this](int generation) { startedGeneration = generation; });
    connect(worker, &DataToUiThreadClass::sendAlltCate, this, &SimulatedExaminatinWidget::receiveAlltCate);
    // A failed chapter query ends the job without its last level: the
    // overlay must still go.
    connect(worker, &QThread::finished, this, &SimulatedExaminatinWidget::endJob, Qt::QueuedConnection);

    QTreeWidget *tree = ui->treeWidget;
    tree->clear();
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setFocusPolicy(Qt::NoFocus);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setHeaderHidden(true);
    // Column 0 holds the name, 1 the row id and 2 the tick state ("0", "1" or "2"); column 3 gets
    // no text here.
    tree->setColumnCount(4);
    // The id and state columns are for the page only: without this the
    // header's minimum section width shows them beside the names.
    tree->header()->setMinimumSectionSize(1);
    tree->header()->setStretchLastSection(false);
    tree->setColumnWidth(0, 300);
    // Columns 1 to 3 are one pixel wide, so only the name column is visible.
    tree->setColumnWidth(1, 1);
    tree->setColumnWidth(2, 1);
    tree->setColumnWidth(3, 1);
    // Long chapter names take the panel's width rather than being cut at 300.
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    // Before the job starts, so the GUI thread never queues behind the
    // worker on the store.
    buildTypeTable();

    worker->setJob(14, 0);
    worker->start(QThread::InheritPriority);
}

void SimulatedExaminatinWidget::buildTypeTable()
{
    QTableWidget *table = ui->tableWidget;
    table->setFocusPolicy(Qt::NoFocus);
    // The table would keep Tab to itself, walking its cells round and round.
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);

    SqliteClass *store = SqliteClass::instance();
    QList<int> types;
    // A failed read shows the damaged-bank notice but carries on with whatever types were read.
    if (store->questionTypesInBank(types) == -1)
        showBankDamaged(this, skinColor, store->lastErrorText());
    for (const int type : qAsConst(types)) {
        const QString name = partName(type);
        // Skipping unknown types keeps the table rows and examParts in the same order and size.
        if (name.isEmpty())
            continue;
        auto *part = new ExamSection;
        part->queTypeId = type;
        part->name = name;
        // Here too, a failed memo read only shows the notice, and the part is still added.
        if (store->questionTypeMemo(part->description, type) == -1)
            showBankDamaged(this, skinColor, store->lastErrorText());
        examParts.append(part);
    }

    table->setColumnCount(3);
    table->setColumnWidth(0, 200);
    table->setColumnWidth(1, 100);
    // The stretched "题" column grows from here: from the default width it
    // pushed the table past a narrow page.
    table->setColumnWidth(2, 40);
    table->setRowCount(examParts.size());
    // At most three digits: longer numbers overflow an int and read as 0.
    const QRegExpValidator digits(QRegExp(QStringLiteral("[0-9]{1,3}$")));
    for (int row = 0; row < examParts.size(); ++row) {
        const ExamSection *part = examParts.at(row);
        table->setItem(row, 0, new QTableWidgetItem(part->name));
        QueTypeData *type = nullptr;
        store->questionType(type, part->queTypeId);
        // A type with no stored record, or a stored count of 0, shows 5, while a stored 12 shows
        // 12. A count saved as 0 therefore comes back as 5 on the next load.
        const int stored = type ? type->examCount : 0;
        auto *field = new QLineEdit;
        // Each field gets its own validator parented to it; the local validator only carries the
        // pattern.
        field->setValidator(new QRegExpValidator(digits.regExp(), field));
        field->setText(QString::number(stored == 0 ? 5 : stored));
        field->setAlignment(Qt::AlignCenter);
        table->setCellWidget(row, 1, field);
        // countFields is indexed like examParts, and the start button pairs them by row.
        countFields.append(field);
        table->setItem(row, 2, new QTableWidgetItem(QStringLiteral("题")));
    }
    // Tab goes through the fields in their order, then to the start button.
    QWidget *previous = nullptr;
    for (QLineEdit *field : qAsConst(countFields)) {
        if (previous)
            setTabOrder(previous, field);
        previous = field;
    }
    // With no types, the tab order is left alone.
    if (previous)
        setTabOrder(previous, ui->pushButton_startExam);
}

void SimulatedExaminatinWidget::receiveAlltCate(int index, int towindex, int threeindex, QList<SqliteData *> datalist)
{
    if (!worker || startedGeneration != worker->generation()) {
        qDeleteAll(datalist); // rows of a job that no longer has an owner
        return;
    }
    // The tree copies only the texts, so the rows are kept here and freed when the load ends.
    receivedRows.append(datalist);
    QTreeWidget *tree = ui->treeWidget;
    // index is the tree level: 1 for chapters, 2 for sections under chapter towindex, 3 for leaves
    // under section threeindex of that chapter, and 4 for the end of the load.
    switch (index) {
    case 1:
        for (const SqliteData *row : qAsConst(datalist)) {
            auto *item = new QTreeWidgetItem(tree);
            item->setText(0, row->text1);
            // Column 1 holds the row id as text; the click handler reads it back with toInt.
            item->setText(1, row->text0);
        }
        break;
    case 2: {
        QTreeWidgetItem *top = tree->topLevelItem(towindex);
        // If the parent is missing, the batch is dropped, but its rows still wait in receivedRows
        // to be freed.
        if (!top)
            break;
        for (const SqliteData *row : qAsConst(datalist)) {
            auto *item = new QTreeWidgetItem(top);
            item->setText(0, row->text1);
            item->setToolTip(0, plainToolTip(row->text1));
            item->setText(1, row->text0);
        }
        top->setExpanded(true);
        break;
    }
    case 3: {
        QTreeWidgetItem *top = tree->topLevelItem(towindex);
        QTreeWidgetItem *section = top ? top->child(threeindex) : nullptr;
        if (!section)
            break;
        for (const SqliteData *row : qAsConst(datalist)) {
            auto *leaf = new QTreeWidgetItem(section);
            leaf->setText(0, row->text1);
            leaf->setText(1, row->text0);
            // The name is escaped because the tooltip is HTML, and text2 is shown as the count.
            leaf->setToolTip(0, QStringLiteral("%1 共<font color=\"#00aaff\">%2</font>题")
                                    .arg(row->text1.toHtmlEscaped(), row->text2));
            const QString choose = row->text7;
            // Any stored choice other than "1" or "2" becomes "0", so a leaf's column 2 holds only
            // these three values.
            setTick(leaf, choose == QLatin1String("1") || choose == QLatin1String("2") ? choose : QStringLiteral("0"));
        }
        section->setExpanded(true);
        break;
    }
    case 4:
        // Marks the load as complete, so endJob does not treat the worker's end as a failure.
        treeLoaded = true;
        endLoad();
        break;
    default:
        break;
    }
}

void SimulatedExaminatinWidget::endJob()
{
    // Only this job's end counts, and only when level 4 never came; the partial tree is then
    // cleared rather than shown.
    if (worker && startedGeneration == worker->generation() && !treeLoaded) {
        ui->treeWidget->clear();
        showBankDamaged(this, skinColor, worker->lastErrorText());
    }
    // Runs in every case, so the overlay closes even after a failure.
    endLoad();
}

void SimulatedExaminatinWidget::endLoad()
{
    // Frees the rows on every call, even when the overlay is already gone.
    qDeleteAll(receivedRows);
    receivedRows.clear();
    // The hidden check makes a second call, such as endJob after level 4, do nothing more.
    if (!worker || !waitingForm || waitingForm->isHidden())
        return;
    // Joins the worker thread so that it has ended before the overlay closes.
    worker->wait();
    waitingForm->close();
}

void SimulatedExaminatinWidget::setTick(QTreeWidgetItem *leaf, const QString &state)
{
    leaf->setText(2, state);
    // Both "1" and "2" show the ticked mark; only "0" shows the unticked one.
    leaf->setIcon(0, QIcon(state == QLatin1String("0") ? untickedMark : tickedMark));
}

void SimulatedExaminatinWidget::receiveItemClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (!item)
        return;
    // Any item with children just toggles open or closed; only childless items go on.
    if (item->childCount() > 0) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    // A childless chapter or section is no leaf: it has nothing to choose.
    if (!item->parent() || !item->parent()->parent())
        return;
    // A leaf in state "2" is left as it is, but its state is still written back below.
    const QString state = item->text(2);
    if (state == QLatin1String("0"))
        setTick(item, QStringLiteral("1"));
    else if (state == QLatin1String("1"))
        setTick(item, QStringLiteral("0"));
    SqliteClass *store = SqliteClass::instance();
    // Writes the leaf's state to the store at once; a failure is only logged, and the tick stays
    // as shown.
    if (store->setChapterChosen(item->text(1).toInt(), item->text(2).toInt()) == -1)
        qDebug().noquote() << store->lastErrorText();
}

void SimulatedExaminatinWidget::on_pushButton_startExam_clicked()
{
    SqliteClass *store = SqliteClass::instance();
    // Only one exam window may be open at a time, and the talk page checks the same store flag.
    if (store->isExamWindowOpen()) {
        showMessage(QStringLiteral("不能同时打开两个考试窗口."));
        return;
    }
    bool anyCount = false;
    for (int i = 0; i < examParts.size(); ++i) {
        ExamSection *part = examParts.at(i);
        // toInt gives 0 for an empty field, so an emptied field counts as 0.
        part->count = countFields.at(i)->text().toInt();
        if (part->count != 0)
            anyCount = true;
        // Counts are saved before the checks below, so they are kept even when the start is
        // refused.
        if (store->setExamCount(part->queTypeId, part->count) == -1)
            qDebug().noquote() << store->lastErrorText();
    }
    if (!anyCount) {
        showMessage(QStringLiteral("题目数量不能全为0."));
        return;
    }
    bool anyTicked = false;
    // The loop stops at the first ticked leaf. Only third-level items in state "1" count; "2" does
    // not.
    for (QTreeWidgetItemIterator it(ui->treeWidget); *it && !anyTicked; ++it) {
        QTreeWidgetItem *item = *it;
        anyTicked = item->parent() && item->parent()->parent() && item->text(2) == QLatin1String("1");
    }
    if (!anyTicked) {
        showMessage(QStringLiteral("请勾选章节."));
        return;
    }
    store->setExamWindowOpen(true);
    // The window has no parent, and examWindow becomes null once the window is deleted.
    examWindow = new NewTalkExamForm;
    examWindow->setSkinColor(skinColor);
    WindowPlacement::centreOn(examWindow, window());
    examWindow->show();
    // Passes the page's parts, which the page still owns and frees in its destructor.
    examWindow->startSimulatedExam(examParts);
}

void SimulatedExaminatinWidget::showMessage(const QString &text)
{
    // One box is created on first use and reused for every message.
    if (!messageBox)
        messageBox = new MyMessageBox;
    messageBox->setSkinColor(skinColor);
    messageBox->setMessage(text);
    WindowPlacement::centreOn(messageBox, window());
    messageBox->show();
}

void SimulatedExaminatinWidget::setSkinColor(const QString &color)
{
    skinColor = color;
    // The tree and table take the store's styles built from the same colour.
    ui->treeWidget->setStyleSheet(SqliteClass::treeWidgetStyle(color));
    ui->tableWidget->setStyleSheet(SqliteClass::tableWidgetStyle(color));
    ui->pushButton_startExam->setStyleSheet(buttonStyle(color));
}

void SimulatedExaminatinWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Read when first shown: the main window builds the page at start-up,
    // where its reads would hold the store while the home page loads.
    if (!worker)
        loadChapterTree();
}

void SimulatedExaminatinWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the overlay over the whole page whenever one has been created.
    if (waitingForm)
        waitingForm->setGeometry(0, 0, width(), height());
}
