/*
 * Lists the bank's prediction papers and opens one as an exam. initPage reads the product code.
 * Other products list every paper. The two-variant product lists the stored variant, or first asks
 * through YtRadioExamForm and then ChoiceDialog; receiveChooseOK stores the answer and builds the
 * list. The page owns the SqliteData entries in papers and deletes them on each rebuild, on a
 * failed read and in the destructor. Both a row's button and table activation go to openPaper,
 * which allows one exam window at a time through a flag kept in SqliteClass.
 */
#include "YaTiWidget.h"
#include "ui_YaTiWidget.h"

#include "BankDamagedNotice.h"
#include "ChoiceDialog.h"
#include "ConfigIni.h"
#include "MyMessageBox.h"
#include "NewTalkExamForm.h"
#include "ProductCodes.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "WindowPlacement.h"
#include "YaTiCell.h"
#include "YtRadioExamForm.h"

#include <QHeaderView>

namespace {

// Read in initPage and written only after the choice is confirmed.
const char variantKey[] = "AppModel/IsChoose";
// Passed unchanged as the mode of startPredictionPaper.
constexpr int predictionPaperMode = 2;

} // namespace

YaTiWidget::YaTiWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::YaTiWidget)
{
    ui->setupUi(this);
    QTableWidget *table = ui->tableWidget;
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setFocusPolicy(Qt::NoFocus);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
}

YaTiWidget::~YaTiWidget()
{
    qDeleteAll(papers);
    delete messageBox;
    delete ui;
}

void YaTiWidget::setSkinColor(const QString &color)
{
    skinColor = color;
    // The listed papers too, not only those of the next list.
    for (YaTiCell *cell : ui->tableWidget->findChildren<YaTiCell *>())
        cell->setSkinColor(color);
}

void YaTiWidget::initPage()
{
    // A missing or non-numeric value becomes 0, which means no variant has been chosen yet.
    variant = ConfigIni::readText(QLatin1String(variantKey)).toInt();
    SqliteClass *store = SqliteClass::instance();
    QString code;
    QString memo;
    if (store->readSysConfig(QStringLiteral("sysTypeGoods"), code, memo) == -1) {
        // Which papers the subject has is not known: none rather than another kind's.
        showUnreadPapers(store->lastErrorText());
        return;
    }
    // Any product but the two-variant one lists every paper, whatever variant is stored.
    if (code != ProductCodes::predictionVariantCode()) {
        buildPaperList(0);
    } else if (variant != 0) {
        buildPaperList(variant);
    } else {
        // The form deletes itself on close, so radioForm turns null on its own.
        auto *form = new YtRadioExamForm;
        radioForm = form;
        form->setSkinColor(skinColor);
        connect(form, &YtRadioExamForm::sendRadioExam, this, &YaTiWidget::receiveRadioExam);
        WindowPlacement::centreOn(form, window());
        form->show();
    }
}

void YaTiWidget::receiveRadioExam(int buttontype, int index, QString text)
{
    // Cancel sends buttontype 1 with index 0, so nothing is listed and nothing is stored. OK sends
    // 0 with index 1 or 2.
    if (buttontype != 0 || index == 0)
        return;
    // Kept only in memory until the confirmation; a dismissed dialog leaves Config.ini unchanged,
    // so the next initPage asks again.
    variant = index;
    // The window last opened; an older one may answer after it is gone.
    if (radioForm)
        radioForm->close();
    auto *dialog = new ChoiceDialog;
    choiceDialog = dialog;
    connect(dialog, &ChoiceDialog::sendOk, this, &YaTiWidget::receiveChooseOK);
    dialog->setSkinColor(skinColor);
    dialog->setMessage(QStringLiteral("您选择的是[%1]请再次确认,一旦确认不可更改.").arg(text));
    WindowPlacement::centreOn(dialog, window());
    dialog->show();
}

void YaTiWidget::receiveChooseOK()
{
    // Stored before the list is built, so later visits skip both questions.
    ConfigIni::write(QLatin1String(variantKey), variant);
    buildPaperList(variant);
}

void YaTiWidget::buildPaperList(int paperVariant)
{
    // The old entries are deleted first, so a failed query never leaves stale pointers in papers.
    qDeleteAll(papers);
    papers.clear();
    SqliteClass *store = SqliteClass::instance();
    if (store->paperChapters(papers, 0, paperVariant) == -1) {
        showUnreadPapers(store->lastErrorText());
        return;
    }
    QTableWidget *table = ui->tableWidget;
    table->clear();
    table->setColumnCount(1);
    table->setRowCount(papers.size());
    for (int i = 0; i < papers.size(); ++i) {
        auto *cell = new YaTiCell;
        cell->setSkinColor(skinColor);
        connect(cell, &YaTiCell::sendYaTiCell, this, &YaTiWidget::receiveCellState);
        // text0 holds the paper id and text1 its name. Row i matches papers index i, which
        // on_tableWidget_activated relies on.
        cell->setPaper(i, papers.at(i)->text0.toInt(), papers.at(i)->text1);
        table->setCellWidget(i, 0, cell);
        table->setRowHeight(i, 50);
    }
}

void YaTiWidget::showUnreadPapers(const QString &why)
{
    qDeleteAll(papers);
    papers.clear();
    ui->tableWidget->clear();
    ui->tableWidget->setRowCount(0);
    showBankDamaged(this, skinColor, why);
}

void YaTiWidget::on_tableWidget_activated(QModelIndex index)
{
    // After a failed query the table keeps rows the paper list no longer has.
    if (index.row() < 0 || index.row() >= papers.size())
        return;
    openPaper(papers.at(index.row())->text0.toInt(), QStringLiteral("不能同时打开两个考试窗口!"));
}

void YaTiWidget::receiveCellState(int id, int cateid)
{
    // Only the paper id matters; the row is not needed here.
    Q_UNUSED(id)
    openPaper(cateid, QStringLiteral("不能同时打开两个考试窗口."));
}

void YaTiWidget::openPaper(int paperId, const QString &busyMessage)
{
    SqliteClass *store = SqliteClass::instance();
    // One flag for the whole program. It is set just below, before the form is shown, so a second
    // request sees it at once.
    if (store->isExamWindowOpen()) {
        // Created once, reused for later refusals and deleted in the destructor.
        if (!messageBox)
            messageBox = new MyMessageBox;
        messageBox->setSkinColor(skinColor);
        messageBox->setMessage(busyMessage);
        WindowPlacement::centreOn(messageBox, window());
        messageBox->show();
        return;
    }
    store->setExamWindowOpen(true);
    auto *form = new NewTalkExamForm;
    examForm = form;
    WindowPlacement::centreOn(form, window());
    form->show();
    form->setSkinColor(skinColor);
    // The skin is applied before the paper starts loading.
    form->startPredictionPaper(paperId, predictionPaperMode);
}
