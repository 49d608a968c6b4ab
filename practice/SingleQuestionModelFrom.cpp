/*
 * A practice page that shows a chapter's questions a page at a time. startPractice reads the set's
 * totals and has a DataToUiThreadClass worker load a page from the store off the UI thread. The
 * rows come back through receiveQuestionBycateIdBycount, which rebuilds the cells and keeps
 * unrecorded typed text by question id. The paging buttons call loadPage with offsets derived from
 * firstNumber and lastNumber; past the last question, showSummary opens a ReturnQuestionsDialog,
 * and its choice leaves through sendQuestionsFormCloseEvent. The reading colour, font and
 * background image pass through applyCellStyle and are written to Config.ini, and a one-second
 * timer drives the elapsed-time label.
 */
#include "SingleQuestionModelFrom.h"
#include "ui_SingleQuestionModelFrom.h"

#include "B1CellForm.h"
#include "BankDamagedNotice.h"
#include "CellBk.h"
#include "ClockText.h"
#include "ConfigIni.h"
#include "DataToUiThreadClass.h"
#include "ErrorReport.h"
#include "FontBk.h"
#include "Inherit_QLabel.h"
#include "InterpretationForm.h"
#include "MainQuestion.h"
#include "MyMessageBox.h"
#include "PlainToolTip.h"
#include "PlainCellBase.h"
#include "QuestionCellFactory.h"
#include "QuestionCellForm.h"
#include "QuestionData.h"
#include "ReadingGround.h"
#include "ReturnQuestionsDialog.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QDebug>
#include <QScrollBar>
#include <QTimer>
#include <memory>

using Kind = QuestionCellFactory::Kind;

namespace {

// These Config.ini keys are shared by the constructor, applyCellStyle and the page-count and
// answer-checkbox handlers, so a stored value is read back under the same name.
const QString keyFont = QStringLiteral("QuestionCell/questionfont");
const QString keyColour = QStringLiteral("QuestionCell/questioncolor");
const QString keyImage = QStringLiteral("QuestionCell/questionbutton");
const QString keyCount = QStringLiteral("QuestionCell/questionCellCount");
const QString keyChecked = QStringLiteral("QuestionCell/IsChecked");

// A style sheet set on the scroll area outranks the page's rules for its
// scroll bars and would leave them without a handle; their own sheet wins.
const char pageScrollBarStyle[] =
    "QScrollBar:vertical{width: 13px;background: transparent;margin: 0px;border: none;}"
    "QScrollBar::handle:vertical{background: rgb(195, 195, 195);border-radius: 3px;min-height: 20px;}"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height: 0px;border: none;background: none;}"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{background: none;}";

} // namespace

SingleQuestionModelFrom::SingleQuestionModelFrom(QWidget *parent)
    : QWidget(parent), ui(new Ui::SingleQuestionModelFrom)
{
    ui->setupUi(this);
    ui->scrollArea->verticalScrollBar()->setStyleSheet(QString::fromLatin1(pageScrollBarStyle));
    // The viewport takes the reading colour; the content widget lets it show.
    ui->scrollAreaWidgetContents->setAutoFillBackground(false);
    ui->scrollAreaWidgetContents->setStyleSheet(
        QStringLiteral("#scrollAreaWidgetContents{background-color: transparent;}"));

    // The message box has no parent, so this page owns it and frees it in the destructor.
    messageBox = new MyMessageBox;
    messageBox->setTitle(QStringLiteral("提示"));
    // The filter lets hovering over the type label open its explanation, and lets a resized title
    // re-elide the set's name.
    ui->label_typetext->installEventFilter(this);
    ui->label_title->installEventFilter(this);
    // The set's name as written, whatever it looks like.
    ui->label_title->setTextFormat(Qt::PlainText);
    ui->pushButton_font->setToolTip(QStringLiteral("字体"));

    QString font;
    QString colour;
    QString image;
    int count = 0;
    int checked = 0;
    {
        ConfigIni config;
        font = config.text(keyFont);
        colour = config.text(keyColour);
        image = config.text(keyImage);
        count = config.value(keyCount).toInt();
        checked = config.value(keyChecked).toInt();
    }
    // IsChecked is stored as 2 for checked and 1 for unchecked, so a missing key (0) or any other
    // value starts with the box checked.
    ui->checkBox_answer->setChecked(checked != 1);
    // A stored count below 1 (0 included) means one question per page.
    perPage = qMax(count, 1);
    ui->lineEdit->setText(QString::number(perPage));
    setPagingTexts(perPage);
    if (colour.isEmpty())
        colour = QStringLiteral("255,255,255,255");
    if (font.isEmpty())
        font = QStringLiteral("12");
    // applyCellStyle also writes the three values back, so the defaults are saved the first time
    // the page opens.
    applyCellStyle(image, colour, font);
}

SingleQuestionModelFrom::~SingleQuestionModelFrom()
{
    // The worker is released and deleted before the cells and ui that its rows would be put into.
    if (worker) {
        worker->releaseOwner(this); // pages still on their way are freed, not lost
        delete worker;
    }
    // The timer, the two pickers and the explanation popup are created without a parent, so they
    // are freed here.
    delete timer;
    delete messageBox;
    delete backgroundPicker;
    delete fontPicker;
    delete typeExplanation;
    clearCells();
    delete ui;
}

void SingleQuestionModelFrom::setSkinColor(const QString &color)
{
    skinColor = color;
    messageBox->setSkinColor(color);
    ui->progressBar_count->setColor(color);
    // On hover a button fills with the skin colour and its text turns white; otherwise it has a
    // grey outline and grey text.
    const QString style =
        QStringLiteral("QPushButton{border-radius:3px;border:1px solid rgb(120,120,120);color:rgb(120,120,120);"
                       "font: 75 11pt \"微软雅黑\";}QPushButton:hover{ color:rgb(255,255,255);"
                       "background-color: rgb(%1);border:1px solid rgb(%1);}")
            .arg(color);
    for (QPushButton *button : {ui->pushButton_return, ui->pushButton_up, ui->pushButton_down,
                                ui->pushButton_cellcount})
        button->setStyleSheet(style);
    // The questions on the page take it too.
    for (int i = 0; i < ui->verticalLayout_add->count(); ++i)
        QuestionCellFactory::setStyle(ui->verticalLayout_add->itemAt(i)->widget(), color);
}

void SingleQuestionModelFrom::startPractice(SqliteData *set, int type, const QString &name)
{
    // pType becomes 1 when this chapter is the last of its siblings, keeps 2 when 2 was passed,
    // and is 0 otherwise. For example, type 2 on the last chapter gives 1. It later decides the
    // summary text and the dialog's mode.
    pType = type;
    cateId = set->text0.toInt();
    // Kept texts belong to one set, so a new start drops those of the previous set.
    typedTexts.clear();
    SqliteClass *store = SqliteClass::instance();
    const int lastId = store->lastSiblingChapterId(cateId);
    if (lastId == cateId)
        pType = 1;
    else if (pType != 2)
        pType = 0;
    qDebug() << "pType:" << pType << "pCateId:" << cateId << "lastcateId:" << lastId;

    chapterName = name;
    total = set->text5.toInt();
    setName = set->text1;
    showSetName();
    ui->label_tatol->setText(QStringLiteral("总题数:%1").arg(set->text5));
    answered = set->text6.toInt();
    right = set->text7.toInt();
    ui->progressBar_count->setTotal(set->text5.toFloat());
    ui->progressBar_count->setValueText(set->text6);
    // Practice resumes at the last answered question. With 5 answered the offset is 4, so the page
    // starts at question 5; with 0 answered it is 0.
    const int offset = qMax(answered - 1, 0);

    // The worker and its connections are made once and reused by a later startPractice, so no
    // signal is connected twice.
    if (!worker) {
        worker = new DataToUiThreadClass;
        // A child, so that it can be found; the destructor ends it first.
        worker->setParent(this);
        // The generation of the job now running is recorded, so rows and end signals of any other
        // job can be told apart and dropped.
        connect(worker, &DataToUiThreadClass::sendJobStarted, this,
                [this](int generation) { arrivingGeneration = generation; });
        // Every page hears the store's one signal; this page takes only
        // what its own worker's job emits.
        worker->connectOwnRows(store, &SqliteClass::sendQuestionBycateIdBycount, this,
                               &SingleQuestionModelFrom::receiveQuestionBycateIdBycount);
        connect(worker, &DataToUiThreadClass::sendSqliteClass, this, &SingleQuestionModelFrom::receivePageEnd);
    }
    // The timer is created only once; start restarts the one-second tick, but the hour, minute and
    // second counters are not reset here.
    if (!timer) {
        timer = new QTimer;
        connect(timer, &QTimer::timeout, this, &SingleQuestionModelFrom::receiveTimeOut);
    }
    timer->start(1000);

    perPage = enteredCount();
    worker->setPageJob(12, cateId, offset, perPage);
    worker->start(QThread::InheritPriority);
}

int SingleQuestionModelFrom::enteredCount() const
{
    // Text that is not a number, or that is zero or negative, gives 1. For example, "abc" gives 0,
    // which becomes 1.
    return qMax(ui->lineEdit->text().toInt(), 1);
}

void SingleQuestionModelFrom::setPagingTexts(int count)
{
    // With one question per page the buttons read as previous and next question; with more they
    // read as previous and next page.
    const bool pages = count > 1;
    ui->pushButton_up->setText(pages ? QStringLiteral("上一页") : QStringLiteral("上一题"));
    ui->pushButton_down->setText(pages ? QStringLiteral("下一页") : QStringLiteral("下一题"));
    // A new text takes the button's shortcut away (it would be the text's mnemonic).
    ui->pushButton_up->setShortcut(QKeySequence(Qt::Key_Left));
    ui->pushButton_down->setShortcut(QKeySequence(Qt::Key_Right));
}

void SingleQuestionModelFrom::loadPage(int id, int offset, int count)
{
    // A request made while a job is running is dropped rather than queued, so a quick second click
    // does nothing.
    if (!worker || worker->isRunning())
        return;
    worker->setPageJob(12, id, offset, count);
    worker->start(QThread::InheritPriority);
}

void SingleQuestionModelFrom::clearCells()
{
    // Each cell widget is deleted together with its layout item; takeAt returns null once the
    // layout is empty, which ends the loop.
    while (QLayoutItem *item = ui->verticalLayout_add->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Text typed and not yet recorded would go with its cell: it stays for the
// set's life and is back in the box when its question is shown again.
void SingleQuestionModelFrom::keepTypedTexts()
{
    // Only plain cells with an answer box and a non-zero id are kept. A later save under the same
    // id replaces the earlier text.
    for (int i = 0; i < ui->verticalLayout_add->count(); ++i) {
        auto *cell = qobject_cast<PlainCellBase *>(ui->verticalLayout_add->itemAt(i)->widget());
        if (cell && cell->hasAnswerBox() && cell->questionId() != 0)
            typedTexts.insert(cell->questionId(), cell->typedAnswer());
    }
}

void SingleQuestionModelFrom::receiveQuestionBycateIdBycount(QList<MainQuestion *> quelist, int index, int)
{
    // The rows may arrive while run() is still returning. Waiting here lets the next loadPage find
    // the worker idle instead of dropping the request.
    if (worker)
        worker->wait();
    // A list of a stopped job (the page is going) is only freed.
    if (!worker || arrivingGeneration != worker->generation()) {
        qDeleteAll(quelist);
        return;
    }
    keepTypedTexts();
    clearCells();
    // firstNumber is 0 only before any page has been shown, so this must be read before it is
    // overwritten below.
    const bool firstPage = firstNumber == 0;
    // index is the zero-based offset of the first row. With index 10 and three rows, firstNumber
    // becomes 11 and lastNumber ends at 13.
    firstNumber = index + 1;
    for (int i = 0; i < quelist.size(); ++i) {
        MainQuestion *record = quelist.at(i);
        const int number = index + 1 + i;
        lastNumber = number;
        // addQuestionCell takes over each record, so the list's pointers are not freed again here.
        addQuestionCell(record, number, QString::number(number), record->queTypeId);
    }
    // The keyboard belongs to the questions from the start: the letter keys
    // answer at once, whatever held the focus before the set was opened.
    if (firstPage)
        setFocus(Qt::OtherFocusReason);
}

void SingleQuestionModelFrom::receivePageEnd(int result)
{
    // The end of a job other than the current one is ignored, as its rows were.
    if (!worker || arrivingGeneration != worker->generation())
        return;
    // Emitted from inside run(): the thread may still be returning.
    worker->wait();
    // A page that could not be read is no empty page.
    if (result == -1)
        showBankDamaged(this, skinColor, worker->lastErrorText());
}

void SingleQuestionModelFrom::addQuestionCell(MainQuestion *record, int number, const QString &numberText,
                                              int queTypeId)
{
    // The record is freed when this method returns, whether or not a cell was made, so a cell must
    // not keep the pointer past setQuestion or setData.
    const std::unique_ptr<MainQuestion> owned(record);
    const Kind kind = QuestionCellFactory::kindOf(queTypeId);
    // Choice and shared-option cells read the record's question.
    const bool needsQuestion = kind == Kind::Choice || kind == Kind::SharedOption;
    // These two kinds read questions.first(), so a record of either kind without any questions
    // gets no cell, though the view still scrolls back to the top.
    QWidget *cell = needsQuestion && record->questions.isEmpty()
                        ? nullptr
                        : QuestionCellFactory::create(
                              queTypeId, this,
                              [this](int id, int state, QString answer) { receiveState(id, state, answer); },
                              [this](int titletype, int queId, QString text) {
                                  receiveChangeError(titletype, queId, text);
                              });
    if (cell) {
        // While the box is checked, choice and true/false cells reveal the answer as soon as one
        // is given.
        const bool showAnswer = ui->checkBox_answer->isChecked();
        // Only these two kinds take the skin here; plain cells get it through their own setStyle
        // below.
        if (kind == Kind::Choice || kind == Kind::SharedOption)
            QuestionCellFactory::setStyle(cell, skinColor);
        ui->verticalLayout_add->addWidget(cell);
        if (auto *choice = qobject_cast<QuestionCellForm *>(cell)) {
            choice->setShowAnswerAtOnce(showAnswer);
            QuestionData *question = record->questions.first();
            choice->setQuestion(number, record, question, question->options, 0);
        } else if (auto *shared = qobject_cast<B1CellForm *>(cell)) {
            shared->setData(-1, numberText, number, record, 0);
        } else if (auto *plain = qobject_cast<PlainCellBase *>(cell)) {
            if (kind == Kind::TrueFalse)
                plain->setShowAnswerAtOnce(showAnswer);
            plain->setStyle(skinColor);
            plain->setData(number, record, 0);
            // Text typed for this question on an earlier page, and not yet recorded, goes back
            // into its box.
            const auto typed = typedTexts.constFind(plain->questionId());
            if (plain->hasAnswerBox() && typed != typedTexts.cend())
                plain->putTypedAnswer(*typed);
        }
        // Every kind of cell stands on the current reading colour, including one added after a
        // colour change.
        QuestionCellFactory::setReadingColour(cell, readingColour);
    }
    // The view scrolls back to the top after each cell is added, so a new page starts at its first
    // question.
    ui->scrollArea->verticalScrollBar()->setValue(0);
}

void SingleQuestionModelFrom::receiveState(int, int, QString)
{
    SqliteClass *store = SqliteClass::instance();
    // The cell's id, state and answer are ignored; the progress is recounted from the store, and
    // -1 marks a failed read that leaves the bar as it was.
    const int done = store->chapterDoneCount(cateId);
    if (done == -1) {
        qDebug().noquote() << store->lastErrorText();
        return;
    }
    answered = done;
    ui->progressBar_count->setValueText(QString::number(answered));
}

void SingleQuestionModelFrom::receiveTimeOut()
{
    // Carries are handled in turn: at 59 seconds the tick gives 0 seconds and one more minute, and
    // at 59:59 it gives one more hour.
    if (++seconds == 60) {
        seconds = 0;
        if (++minutes == 60) {
            minutes = 0;
            ++hours;
        }
    }
    ui->label_time->setText(
        QStringLiteral("计时:") + clockText(hours, minutes, seconds));
}

void SingleQuestionModelFrom::on_pushButton_down_clicked()
{
    // The end of the set counts the answers at once: an option clicked just
    // before counts too.
    Inherit_QLabel::deliverPendingClicks();
    // While questions remain, the next page starts right after the last one shown. With 11–20
    // shown out of 25, it loads from offset 20, which is question 21.
    if (lastNumber < total)
        loadPage(cateId, lastNumber, perPage);
    else
        showSummary();
}

void SingleQuestionModelFrom::on_pushButton_up_clicked()
{
    // A first number of 1 or less means the first page. Otherwise a first number no greater than
    // the page size loads firstNumber rows from offset 0; for example, 4 with 10 per page loads
    // questions 1–4.
    if (firstNumber <= 1) {
        messageBox->setMessage(QStringLiteral("已经是第一页了."));
        messageBox->show();
    } else if (firstNumber <= perPage) {
        loadPage(cateId, 0, firstNumber);
    } else {
        // With 21 as the first number and 10 per page, the previous page loads from offset 10,
        // which is questions 11–20.
        loadPage(cateId, firstNumber - perPage - 1, perPage);
    }
}

void SingleQuestionModelFrom::on_pushButton_cellcount_clicked()
{
    perPage = enteredCount();
    ui->lineEdit->setText(QString::number(perPage));
    // The page reloads from its current first question: firstNumber 11 gives offset 10, and before
    // any page the offset is 0.
    const int reloadAt = qMax(firstNumber - 1, 0);
    // The page reloads only when the count differs from the number of cells shown, so a short last
    // page may reload even if the count was not changed.
    if (perPage != ui->verticalLayout_add->count())
        loadPage(cateId, reloadAt, perPage);
    setPagingTexts(perPage);
    // The stored count is what the constructor reads back the next time the page opens.
    ConfigIni::write(keyCount, perPage);
    // The arrow keys page again rather than move in the count.
    setFocus(Qt::OtherFocusReason);
}

void SingleQuestionModelFrom::on_checkBox_answer_clicked(bool checked)
{
    // The same 2-for-checked, 1-for-unchecked coding that the constructor reads.
    ConfigIni::write(keyChecked, checked ? 2 : 1);
}

void SingleQuestionModelFrom::placeBelow(QWidget *popup, const QWidget *anchor, int dx)
{
    // The popup goes 5 pixels below the anchor, shifted dx pixels from the anchor's left edge.
    const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
    WindowPlacement::moveInside(popup, QPoint(topLeft.x() + dx, topLeft.y() + anchor->height() + 5));
}

void SingleQuestionModelFrom::on_pushButton_bk_clicked()
{
    // Any earlier picker is deleted first, so only one background picker is ever open.
    delete backgroundPicker;
    backgroundPicker = new CellBk;
    connect(backgroundPicker, &CellBk::sendBkData, this, &SingleQuestionModelFrom::receiveCellData);
    backgroundPicker->show();
    placeBelow(backgroundPicker, ui->pushButton_bk, ui->pushButton_bk->width() / 2 - 165);
}

void SingleQuestionModelFrom::on_pushButton_font_clicked()
{
    delete fontPicker;
    fontPicker = new FontBk;
    connect(fontPicker, &FontBk::sendFontData, this, &SingleQuestionModelFrom::receiveCellFontData);
    fontPicker->show();
    placeBelow(fontPicker, ui->pushButton_font, ui->pushButton_font->width() / 2 - 165);
}

void SingleQuestionModelFrom::receiveCellData(QString bkname, QString bk)
{
    // A new background keeps the current font size.
    applyCellStyle(bkname, bk, readingFont);
}

void SingleQuestionModelFrom::receiveCellFontData(int font)
{
    // A new font size keeps the current image and colour.
    applyCellStyle(readingImage, readingColour, QString::number(font));
}

void SingleQuestionModelFrom::applyCellStyle(const QString &image, const QString &colour, const QString &fontSize)
{
    readingImage = image;
    readingColour = colour;
    readingFont = fontSize;
    ui->pushButton_bk->setToolTip(QStringLiteral("设置背景色"));
    // The image name picks a file under the QuestionCell resource folder for the button's face.
    ui->pushButton_bk->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(:/QuestionCell/images/QuestionCell/%1);}").arg(image));
    // Dark text would vanish on the dark background.
    ui->scrollArea->setStyleSheet(QStringLiteral("border:0px;background-color: rgb(%1);font: 75 %2pt \"微软雅黑\";")
                                      .arg(colour, fontSize)
                                  + ReadingGround(colour).textStyle());
    // Cells already on the page are recoloured here; cells added later get readingColour in
    // addQuestionCell.
    for (int i = 0; i < ui->verticalLayout_add->count(); ++i)
        QuestionCellFactory::setReadingColour(ui->verticalLayout_add->itemAt(i)->widget(), colour);
    // Each change is saved at once, so the constructor restores the last choice.
    ConfigIni config;
    config.setValue(keyFont, fontSize);
    config.setValue(keyColour, colour);
    config.setValue(keyImage, image);
}

// A long name ends in "…" rather than being cut off mid-character; the
// whole name is the tooltip.
void SingleQuestionModelFrom::showSetName()
{
    QLabel *label = ui->label_title;
    // The name is elided to the label's current width; eventFilter redoes this whenever the label
    // is resized.
    label->setText(label->fontMetrics().elidedText(setName, Qt::ElideRight, label->width()));
    label->setToolTip(plainToolTip(setName));
}

bool SingleQuestionModelFrom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->label_title && event->type() == QEvent::Resize)
        showSetName();
    if (watched == ui->label_typetext) {
        if (event->type() == QEvent::Enter) {
            showTypeExplanation();
        } else if (event->type() == QEvent::Leave) {
            // Leaving the label deletes the explanation, so entering it again builds a new one.
            delete typeExplanation;
            typeExplanation = nullptr;
        }
    }
    // The events are only watched, never consumed, so the labels still receive them.
    return QWidget::eventFilter(watched, event);
}

void SingleQuestionModelFrom::showTypeExplanation()
{
    // Any explanation that is still open is replaced rather than stacked.
    delete typeExplanation;
    typeExplanation = new InterpretationForm;
    typeExplanation->show();
    placeBelow(typeExplanation, ui->label_typetext, ui->label_typetext->width() - 80);
}

void SingleQuestionModelFrom::receiveChangeError(int, int queid, QString queText)
{
    // This page always opens reports of kind 0, whatever the cell passed.
    errorReport = ErrorReport::open(skinColor, 0, queid, queText);
}

void SingleQuestionModelFrom::showSummary()
{
    SqliteClass *store = SqliteClass::instance();
    // -1 from either count means a store error; the wrong count is not queried once the right
    // count has failed.
    const int rightCount = store->chapterRightCount(cateId);
    // Answers to questions without a stored answer are neither right nor wrong.
    const int wrongCount = rightCount == -1 ? -1 : store->chapterWrongCount(cateId);
    if (wrongCount == -1) {
        showBankDamaged(this, skinColor, store->lastErrorText());
        return;
    }
    right = rightCount;
    // The unanswered count is the total minus the answered count as last updated by receiveState.
    const QString numbers[] = {QString::number(total), QString::number(right), QString::number(wrongCount),
                               QString::number(total - answered)};
    // One multi-argument arg(): a "%1" in the chapter's name stays text.
    const QString text =
        pType == 1 ? QStringLiteral("这是【%1】最后一章了，您真棒!\n 总题数:%2 正确:%3 错误:%4 未答:%5")
                         .arg(chapterName, numbers[0], numbers[1], numbers[2], numbers[3])
                   : QStringLiteral("这是最后一页了，您真棒!\n 总题数:%1 正确:%2 错误:%3 未答:%4")
                         .arg(numbers[0], numbers[1], numbers[2], numbers[3]);
    // The dialog deletes itself when closed, so it is never deleted here.
    auto *dialog = new ReturnQuestionsDialog;
    connect(dialog, &ReturnQuestionsDialog::sendReturnQuestions, this,
            &SingleQuestionModelFrom::receiveReturnQuestion);
    // With pType 1 the dialog's button becomes a cancel that reports nothing.
    dialog->setMode(text, pType);
    dialog->setSkinColor(skinColor);
    dialog->setModal(true);
    dialog->show();
    summary = dialog;
}

void SingleQuestionModelFrom::receiveReturnQuestion(int model)
{
    // Only 0 (next) and 1 (return) are relayed. Receivers may delete this page, so nothing may
    // follow the emission.
    if (model == 0 || model == 1)
        emit sendQuestionsFormCloseEvent(model); // may delete this page
}

void SingleQuestionModelFrom::on_pushButton_return_clicked()
{
    emit sendQuestionsFormCloseEvent(1); // may delete this page
}

void SingleQuestionModelFrom::closeEvent(QCloseEvent *event)
{
    // Closing is always accepted; any cleanup is left to the destructor.
    event->accept();
}
