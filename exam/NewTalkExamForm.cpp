/*
 * Runs one timed exam in a window that deletes itself when closed. A start method builds the
 * paper's parts and one card cell per part, then hands the parts to a background worker that draws
 * the questions. Rows arrive in receiveTalkQuestion, which files them under the matching part and
 * numbers that part's card buttons. receiveTalkError ends loading: it drops empty parts and cells,
 * deletes the worker, shows the part dialog and starts the one-second clock, and from then on
 * TempExamSectionList and TempNewTalkExamCellList are index-aligned. Navigation keeps parts
 * forward-only until receiveDialog3 grades the paper, and closing asks first while unsubmitted
 * answers or an unsaved record would be lost.
 */
#include "NewTalkExamForm.h"
#include "ui_NewTalkExamForm.h"

#include "BankDamagedNotice.h"
#include "ChoiceDialog.h"
#include "ClockText.h"
#include "DataToUiThreadClass.h"
#include "ExamSection.h"
#include "HelpDialog.h"
#include "MainQuestion.h"
#include "MyMessageBox.h"
#include "NewTalkExamCell.h"
#include "QueTypeData.h"
#include "QuestionTypeTipDialog.h"
#include "QuestionTypeTipDialog2.h"
#include "QuestionTypeTipDialog3.h"
#include "QuestionTypeTipDialog4.h"
#include "QuestionTypeTipDialog5.h"
#include "QuestionData.h"
#include "Calculator.h"
#include "SqliteClass.h"
#include "ViewReport.h"
#include "WaitingForm.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QMessageBox>
#include <QProcess>
#include <QResizeEvent>
#include <QTimer>

namespace {

// One fixed part of a man-machine paper: how many questions it draws, which question type it uses,
// and the title pattern whose %1 takes the type's name from the bank.
struct ManMachinePart
{
    int count;
    int queTypeId; // 0: the case type of the bank
    const char *pattern;
};

// The fixed parts of each man-machine paper, in paper order.
QList<ManMachinePart> manMachineParts(ManMachinePaperType type)
{
    // Any type other than 0, 1 or 2 gives no parts. Example: type 1 yields three parts, 25 of type
    // 1, 15 of type 6 and 7 case questions, in that order.
    switch (type) {
    case 0:
        return {{25, 6, "多选题(%1)"}, {8, 0, "案例分析题(%1)"}};
    case 1:
        return {{25, 1, "单项选择题(%1)"}, {15, 6, "多选题(%1)"}, {7, 0, "案例分析题(%1)"}};
    case 2:
        return {{60, 1, "单项选择题(%1)"}, {10, 7, "配伍题(%1)"}, {8, 0, "案例分析题(%1)"}};
    default:
        return {};
    }
}

} // namespace

NewTalkExamForm::NewTalkExamForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::NewTalkExamForm)
{
    ui->setupUi(this);
    // Because the window deletes itself on close, the destructor is where parts, questions, cells,
    // dialogs and a remaining worker are freed.
    setAttribute(Qt::WA_DeleteOnClose);

    // The worker has no parent, so it is deleted by hand: in receiveTalkError when loading ends,
    // or in the destructor.
    worker = new DataToUiThreadClass;
    // Each job announces its generation before its rows. receiveTalkQuestion and receiveTalkError
    // compare it with the worker's current generation to drop anything from a stopped job.
    connect(worker, &DataToUiThreadClass::sendJobStarted, this,
            [this](int generation) { arrivingGeneration = generation; });
    connect(worker, &DataToUiThreadClass::sendTalkError, this, &NewTalkExamForm::receiveTalkError);
    // Only this window's own draw: a window closed but not yet deleted must
    // not take (and delete) the lists of the next one.
    worker->connectOwnRows(SqliteClass::instance(), &SqliteClass::sendTalkQuesion, this,
                           &NewTalkExamForm::receiveTalkQuestion);
    // Answers given in the question view come back through receiveState, which stores them on the
    // current record.
    connect(ui->widget_cellform, &ScrollAreaCellForm::sendScrollState, this, &NewTalkExamForm::receiveState);

    // The exam clock: a tick a second, from the end of loading to the limit.
    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("clock"));
    // receiveTimeOut counts the clock, but the timer is started only at the end of loading.
    connect(timer, &QTimer::timeout, this, &NewTalkExamForm::receiveTimeOut);

    // Marks an exam window as open in the store; closeEvent and the destructor both clear the mark
    // again.
    SqliteClass::instance()->setExamWindowOpen(true);
}

NewTalkExamForm::~NewTalkExamForm()
{
    // worker is null once loading has ended, so this branch runs only when the window goes while
    // the paper is still being drawn.
    if (worker) {
        // Lists still queued to this window arrive as stale and are freed.
        worker->releaseOwner(this);
        delete worker;
        worker = nullptr;
    }
    delete noQuestionBox;
    // ExamSectionList owns the parts and, through them, the drawn questions. The Temp part list
    // only views the same parts, so it is cleared, not freed.
    for (ExamSection *part : qAsConst(ExamSectionList)) {
        qDeleteAll(part->questions);
        delete part;
    }
    ExamSectionList.clear();
    TempExamSectionList.clear();
    qDeleteAll(TempNewTalkExamCellList);
    delete helpDialog;
    delete reportView;
    delete waitingForm;
    delete calculator;
    // The question belongs to this paper.
    if (closeQuestion)
        closeQuestion->close();
    // A window deleted without a close must not keep new exams out.
    SqliteClass::instance()->setExamWindowOpen(false);
    delete ui;
}

// Walks the top-level widgets and calls close on each visible exam window. close returns false
// when closeEvent ignores the event to ask the user, and that window is returned at once.
NewTalkExamForm *NewTalkExamForm::closeAll()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        auto *exam = qobject_cast<NewTalkExamForm *>(widget);
        // A hidden one has closed already, or goes by itself.
        if (exam && !exam->isHidden() && !exam->close())
            return exam;
    }
    return nullptr;
}

ChoiceDialog *NewTalkExamForm::closingQuestion() const
{
    // Null when no question is open: the QPointer clears itself when the dialog is deleted.
    return closeQuestion;
}

void NewTalkExamForm::setSkinColor(const QString &color)
{
    skinColor = color;
    ui->widget_cellform->setStyle(color, 0);
    ui->widget_cellform->setStyleSheet(QStringLiteral("background-color:rgb(255,255,255,255)"));
}

void NewTalkExamForm::showOverlay()
{
    // The overlay is created once and reused; resizeEvent keeps it covering the whole window while
    // it exists.
    if (!waitingForm)
        waitingForm = new WaitingForm(this);
    waitingForm->setGeometry(0, 0, width(), height());
    waitingForm->show();
    waitingForm->raise();
}

void NewTalkExamForm::addCardSection(ExamSection *part, int stretch)
{
    // Cells are appended in the same order as parts, so cell i belongs to part i.
    // receiveTalkQuestion relies on that pairing when it looks up a cell by the part's index.
    auto *section = new NewTalkExamCell;
    connect(section, &NewTalkExamCell::sendNewTalkExam, this, &NewTalkExamForm::receiveNewTalkExam);
    section->setTitle(part->name);
    ui->verticalLayout->addWidget(section, stretch, Qt::AlignTop);
    NewTalkExamCellList.append(section);
}

void NewTalkExamForm::startManMachineExam(ManMachinePaperType type)
{
    // Resets the counters that number card buttons and count answers before any row arrives.
    examMode = 0;
    showOverlay();
    paperType = type;
    numberCounter = 0;
    buttonIdCounter = 0;
    answeredCount = 0;

    SqliteClass *store = SqliteClass::instance();
    // -1 means the store could not read the bank. The window then reports why and closes without
    // starting a job.
    const int caseGroups = store->groupCountOfType(4);
    if (caseGroups == -1) {
        tellUnreadPaper(store->lastErrorText());
        return;
    }
    for (const ManMachinePart &fixed : manMachineParts(type)) {
        auto *part = new ExamSection;
        part->count = fixed.count;
        part->queTypeId = fixed.queTypeId;
        // A case part becomes type 4 when the bank has groups of type 4, otherwise type 3.
        // Example: a caseGroups of 0 gives type 3.
        if (part->queTypeId == 0)
            part->queTypeId = caseGroups > 0 ? 4 : 3;
        QueTypeData *record = nullptr;
        // record stays null unless questionType sets it, and then the name and the description
        // fall back to empty strings.
        store->questionType(record, part->queTypeId);
        // A type the bank does not describe: an empty name in the pattern.
        part->name = QString::fromUtf8(fixed.pattern).arg(record ? record->queTypeName : QString());
        part->description = record ? record->memo : QString();
        ExamSectionList.append(part);
    }
    // Cells are added only after all parts exist, with the part's position as stretch.
    for (int i = 0; i < ExamSectionList.size(); ++i)
        addCardSection(ExamSectionList.at(i), i);

    // receiveTalkQuestion searches this list by type while loading; when loading ends it is
    // replaced by the parts that drew questions.
    TempExamSectionList = ExamSectionList;
    // The job code and the parts go to the worker before start. receiveTalkError treats the
    // worker's sendTalkError as the end of the job.
    worker->setSectionJob(7, ExamSectionList);
    worker->start(QThread::InheritPriority);
}

void NewTalkExamForm::startSimulatedExam(QList<ExamSection *> parts)
{
    setWindowTitle(QStringLiteral("模拟考场"));
    examMode = 1;
    showOverlay();
    numberCounter = 0;
    buttonIdCounter = 0;
    answeredCount = 0;
    // The parts built below are new copies owned by this window; the caller's parts stay
    // untouched.
    ExamSectionList.clear();
    NewTalkExamCellList.clear();

    SqliteClass *store = SqliteClass::instance();
    for (int i = 0; i < parts.size(); ++i) {
        const ExamSection *chosen = parts.at(i);
        // A part is skipped when it is null, asks for no questions, or has a type the store lacks.
        // Example: a count of 0 drops that part, and its cell is never made.
        if (!chosen || chosen->count <= 0 || !store->hasQuestionType(chosen->queTypeId))
            continue;
        auto *part = new ExamSection;
        part->count = chosen->count;
        part->name = chosen->name;
        part->description = chosen->description;
        part->queTypeId = chosen->queTypeId;
        ExamSectionList.append(part);
        // The stretch is the position in the caller's list, so skipped parts leave gaps in it.
        addCardSection(part, i);
    }

    // A job still running is waited for before the worker gets the new job and starts again.
    if (worker->isRunning())
        worker->wait();
    TempExamSectionList = ExamSectionList;
    worker->setSectionJob(16, ExamSectionList);
    worker->start(QThread::InheritPriority);
}

void NewTalkExamForm::startPredictionPaper(int paperId, ExamMode mode)
{
    setWindowTitle(QStringLiteral("押题版"));
    examMode = mode;
    numberCounter = 0;
    buttonIdCounter = 0;
    answeredCount = 0;
    ui->widget_cellform->setSourceKind(mode);
    NewTalkExamCellList.clear();
    showOverlay();

    SqliteClass *store = SqliteClass::instance();
    // paperQuestionTypes fills ExamSectionList from the paper. A result of -1 ends the window the
    // same way as an unreadable bank.
    if (store->paperQuestionTypes(ExamSectionList, paperId) == -1) {
        tellUnreadPaper(store->lastErrorText());
        return;
    }
    // The case parts go to the end by swapping with the last part.
    const int n = ExamSectionList.size();
    // Each part of type 3 or 4 found before the last position trades places with the last part.
    // Example: types [3, 1, 6] become [6, 1, 3] at i = 0, and i = 1 leaves them unchanged; the
    // card sections follow this order.
    for (int i = 0; i + 1 < n; ++i) {
        const int type = ExamSectionList.at(i)->queTypeId;
        if (type == 3 || type == 4)
            ExamSectionList.swapItemsAt(i, n - 1);
    }
    // The worker gets each part's type in the final order, matching the cells built here.
    QList<int> types;
    for (int i = 0; i < n; ++i) {
        addCardSection(ExamSectionList.at(i), i);
        types.append(ExamSectionList.at(i)->queTypeId);
    }

    TempExamSectionList = ExamSectionList;
    worker->setJob(15, paperId);
    worker->setPaperTypes(types);
    worker->start(QThread::InheritPriority);
}

QString NewTalkExamForm::nextNumberText(int type, const MainQuestion *question, const MainQuestion *before)
{
    // Non-group types get whole numbers: a counter of 2 becomes 3 and gives "3". Group types get
    // two decimals: after "2", the first question of a group gives 3.01 and the next one with the
    // same cateListId gives 3.02. A new group then takes the whole part 3 and gives 4.01.
    if (!SqliteClass::isGroupType(type)) {
        numberCounter += 1;
        return QString::number(qRound(numberCounter));
    }
    if (before && before->cateListId == question->cateListId) {
        numberCounter += 0.01f;
    } else {
        // The float counter is cut to its whole part through its one-decimal text: 3.02 gives
        // "3.0", then 3.
        const int whole = QString::number(numberCounter, 'f', 1).section(QLatin1Char('.'), 0, 0).toInt();
        numberCounter = float(whole) + 1.01f;
    }
    return QString::number(numberCounter, 'f', 2);
}

void NewTalkExamForm::receiveTalkQuestion(int type, QList<MainQuestion *> list)
{
    // Rows of a job that was stopped, or that came when no job of this
    // window runs, are only freed.
    if (!worker || arrivingGeneration != worker->generation()) {
        qDeleteAll(list);
        return;
    }
    // Button ids count from 0 within each part. Rows of a new type restart the ids, while further
    // rows of the same type continue them.
    if (type != lastSection && lastSection != -1)
        buttonIdCounter = 0;

    int index = -1;
    // The first part whose type matches receives the rows. A type with no part, or with no cell at
    // that index, has its rows freed.
    for (int i = 0; i < TempExamSectionList.size(); ++i) {
        if (TempExamSectionList.at(i)->queTypeId == type) {
            index = i;
            break;
        }
    }
    if (index < 0 || index >= NewTalkExamCellList.size()) {
        qDeleteAll(list);
        lastSection = type;
        return;
    }

    // The store draws only questions a cell can answer.
    ExamSection *part = TempExamSectionList.at(index);
    NewTalkExamCell *section = NewTalkExamCellList.at(index);
    // The part takes the rows into its questions, and the card gets one numbered button per row,
    // in arrival order.
    part->questions.append(list);
    const MainQuestion *before = nullptr;
    for (MainQuestion *question : qAsConst(list)) {
        section->setPendingNumber(nextNumberText(type, question, before));
        section->addNumber(buttonIdCounter);
        ++buttonIdCounter;
        before = question;
    }
    lastSection = type;
}

void NewTalkExamForm::receiveTalkError(int ret)
{
    // Only the end of the current job counts; the result of a stopped job is dropped like its
    // rows.
    if (!worker || arrivingGeneration != worker->generation())
        return;
    if (waitingForm)
        waitingForm->close();
    // The worker keeps its error text once it has sent the result: read it
    // after the thread has ended.
    worker->wait();
    const QString why = worker->lastErrorText();
    // Deleting the worker is what lets paperReady turn true, so the buttons act from here on.
    delete worker;
    worker = nullptr;
    // -1 is the failure result: the paper is not shown, and the window closes after the notice.
    if (ret == -1) {
        tellUnreadPaper(why);
        return;
    }

    TempExamSectionList.clear();
    TempNewTalkExamCellList.clear();
    // Parts that drew nothing leave the Temp list, and cells with no buttons are deleted, so both
    // lists keep the same surviving positions. Example: parts with 25, 0 and 7 questions leave two
    // parts and two cells, at indexes 0 and 1.
    for (ExamSection *part : qAsConst(ExamSectionList)) {
        if (part->questions.isEmpty())
            continue;
        TempExamSectionList.append(part);
        totalCount += part->questions.size();
    }
    for (NewTalkExamCell *section : qAsConst(NewTalkExamCellList)) {
        if (section->questionCount() > 0)
            TempNewTalkExamCellList.append(section);
        else
            delete section;
    }
    NewTalkExamCellList = TempNewTalkExamCellList;

    // Man-machine paper type 2 gets 90 minutes and every other paper 120. paperType stays 0 for
    // simulated and prediction papers, so they get 7200 seconds.
    if (paperType == 2) {
        examTimeText = QStringLiteral("01:30:00");
        remainingSeconds = 5400;
    } else {
        examTimeText = QStringLiteral("02:00:00");
        remainingSeconds = 7200;
    }
    ui->label_time->setText(QStringLiteral("考试时间：%1      已用时间：00:00:00").arg(examTimeText));
    ui->progress_time->setRange(0, remainingSeconds);
    ui->progress_time->setValue(0);

    ui->label_question_count->setText(
        QStringLiteral("试题总数：%1题      已答：%2题").arg(totalCount).arg(answeredCount));
    ui->progress_question_count->setRange(0, totalCount);
    ui->progress_question_count->setValue(answeredCount);

    // The box is modal. After it the window closes and, with WA_DeleteOnClose, its destructor
    // frees the box.
    if (totalCount == 0) {
        // Nothing to answer: say so and go.
        noQuestionBox = new MyMessageBox;
        noQuestionBox->setMessage(QStringLiteral("没有您想要的题,请到模拟考场重新勾选."));
        WindowPlacement::centreOn(noQuestionBox, this);
        noQuestionBox->exec();
        close();
        return;
    }

    paperDialog = new QuestionTypeTipDialog;
    QStringList names;
    QStringList descriptions;
    for (int i = 0; i < TempExamSectionList.size(); ++i) {
        // Each surviving cell is told its position in the Temp lists, which is the part index
        // receiveNewTalkExam expects.
        TempNewTalkExamCellList.at(i)->setSectionIndex(i);
        names.append(TempExamSectionList.at(i)->name);
        descriptions.append(TempExamSectionList.at(i)->description);
    }
    qDebug() << "TempNewTalkExamCellList.size()" << TempNewTalkExamCellList.size();
    // Clicking the first number shows the first question. shownIndex is still -1, so
    // receiveNewTalkExam applies no move rules to it.
    TempNewTalkExamCellList.first()->clickNumber(0);

    paperDialog->setPartNames(names);
    paperDialog->setPartDescriptions(descriptions);
    showDialog(paperDialog);
    // The clock starts only now, with the first question and the part dialog already up.
    timer->start(1000);
}

void NewTalkExamForm::tellUnreadPaper(const QString &why)
{
    // Not a part of the paper as if it were all of it, nor "no questions":
    // the user hears why over the page that opened the window; the window,
    // with no figures of a paper, goes once that is read.
    TempExamSectionList.clear();
    MyMessageBox *notice = showBankDamaged(this, skinColor, why);
    // closeAll skips hidden windows. This window closes itself when the notice is finished.
    hide();
    connect(notice, &QDialog::finished, this, &QWidget::close);
}

// Elapsed time is kept twice: as h:m:s for the label and as seconds for the progress bar, whose
// range is the whole limit.
void NewTalkExamForm::showClock()
{
    ui->label_time->setText(QStringLiteral("考试时间：%1      已用时间：%2")
                                .arg(examTimeText, clockText(hours, minutes, seconds)));
    ui->progress_time->setValue(elapsedSeconds);
}

void NewTalkExamForm::receiveTimeOut()
{
    // The clock runs from the end of loading to the limit, never after.
    if (!timer->isActive())
        return;
    // Example with a 7200-second limit: after 7199 ticks remainingSeconds is 1 and only the clock
    // updates. The 7200th tick makes it 0, stops the timer, shows 02:00:00 used and starts
    // submission.
    ++seconds;
    ++elapsedSeconds;
    --remainingSeconds;
    if (seconds > 59) {
        seconds = 0;
        ++minutes;
        if (minutes > 59) {
            minutes = 0;
            ++hours;
        }
    }
    if (remainingSeconds > 0) {
        showClock();
        return;
    }
    // The limit: the clock shows it before submission, which may block in
    // a dialog.
    timer->stop();
    showClock();
    on_btn_submit_clicked();
}

QuestionData *NewTalkExamForm::currentRecord() const
{
    // Returns the first record of the question at currentSection and currentIndex. It returns null
    // when either index is out of range or the question has no records.
    if (currentSection < 0 || currentSection >= TempExamSectionList.size())
        return nullptr;
    const ExamSection *part = TempExamSectionList.at(currentSection);
    if (currentIndex < 0 || currentIndex >= part->questions.size())
        return nullptr;
    const MainQuestion *question = part->questions.at(currentIndex);
    return question->questions.isEmpty() ? nullptr : question->questions.first();
}

int NewTalkExamForm::currentAnswerLength() const
{
    const QuestionData *record = currentRecord();
    // A missing record and an empty answer both give 0.
    return record ? record->userAnswer.length() : 0;
}

int NewTalkExamForm::currentPartType() const
{
    // 0 matches none of the types 3, 4 and 6 that the move rules test, so an out-of-range section
    // imposes no rule.
    if (currentSection < 0 || currentSection >= TempExamSectionList.size())
        return 0;
    return TempExamSectionList.at(currentSection)->queTypeId;
}

void NewTalkExamForm::receiveNewTalkExam(int type, int id, QString number)
{
    // An option clicked before this move belongs to the question shown.
    ui->widget_cellform->deliverPendingClicks();
    // No section is kept before loading ends: the card's buttons, which take
    // the keyboard under the overlay, move nothing until then.
    if (type < 0 || type >= TempExamSectionList.size() || type >= TempNewTalkExamCellList.size())
        return;
    ExamSection *part = TempExamSectionList.at(type);
    // An id past the part's questions is ignored.
    if (id < 0 || id >= part->questions.size())
        return;

    // The first question of the paper is shown before any rule applies.
    if (!submitted && shownIndex != -1) {
        // Before submission, parts open strictly forward: a later part goes through
        // requestNextSection, and an earlier one is refused.
        if (type > furthestSection) {
            requestNextSection(type);
            return;
        }
        if (type < furthestSection) {
            showNotice(QStringLiteral("不可返回上一题型。"));
            return;
        }
        // The rules below apply only while the shown question is not the last of its part.
        const int count = TempNewTalkExamCellList.at(currentSection)->questionCount();
        if (currentIndex >= 0 && currentIndex < count - 1) {
            const int partType = currentPartType();
            // An answer of exactly one character to a type 6 question blocks the move; an empty
            // answer or two or more characters pass.
            if (partType == 6 && currentAnswerLength() == 1) {
                showNotice(QStringLiteral("当前题型为多选题，必须选择两个及以上或者不选才能进入下一题。"));
                return;
            }
            // Applies in a case part outside the first section, past its first question. An
            // unanswered current question blocks any move, and an answered one allows at most the
            // next question; example: from index 2, id 3 is allowed and id 5 refused.
            if ((partType == 3 || partType == 4) && currentSection != 0 && currentIndex != 0) {
                if (currentAnswerLength() == 0) {
                    showNotice(QStringLiteral("当前题型为不可回退,不能进入该题。"));
                    return;
                }
                if (id > currentIndex + 1) {
                    showNotice(QStringLiteral("前面还有未答的题，不能进入该题!"));
                    return;
                }
            }
        }
    }

    currentIndex = id;
    currentSection = type;
    currentNumber = number;
    // The button left behind becomes 2 when the view reports an answer, else 0, and the new one
    // becomes 1. After submission the grading colours are left alone.
    if (!submitted && shownIndex != -1 && lastSection >= 0 && lastSection < TempNewTalkExamCellList.size()) {
        TempNewTalkExamCellList.at(lastSection)
            ->setNumberState(shownIndex, ui->widget_cellform->answerState() != 0 ? 2 : 0);
    }
    shownIndex = id;
    lastSection = type;

    MainQuestion *question = part->questions.at(id);
    // The part's type is copied onto the question before the view shows it.
    question->queTypeId = part->queTypeId;
    ui->widget_cellform->showExamQuestion(question, id, number, submitted);
    if (!submitted)
        TempNewTalkExamCellList.at(type)->setNumberState(id, 1);
}

void NewTalkExamForm::receiveNextSignal(int index)
{
    // A late second confirmation of a part already entered must not reopen
    // the parts behind it; the part confirmed is the one entered.
    if (!paperReady() || submitted || index <= furthestSection || index >= TempNewTalkExamCellList.size())
        return;
    // Entering a part raises furthestSection, which from then on refuses moves back into earlier
    // parts.
    furthestSection = index;
    currentIndex = 0;
    TempNewTalkExamCellList.at(index)->clickNumber(0);
}

void NewTalkExamForm::receiveState(int id, int state, QString answer)
{
    Q_UNUSED(id)
    Q_UNUSED(state)
    QuestionData *record = currentRecord();
    // A graded paper keeps the answers it was graded on.
    if (!record || submitted)
        return;
    record->userAnswer = answer;
    record->userStatus = ui->widget_cellform->answerState();

    // answeredCount is recounted over all parts on every change rather than adjusted, so clearing
    // an answer lowers it too. A question counts when its first record's userStatus is non-zero.
    answeredCount = 0;
    for (const ExamSection *part : qAsConst(TempExamSectionList)) {
        for (const MainQuestion *question : part->questions) {
            if (!question->questions.isEmpty() && question->questions.first()->userStatus != 0)
                ++answeredCount;
        }
    }
    ui->label_question_count->setText(
        QStringLiteral("试题总数：%1题      已答：%2题").arg(totalCount).arg(answeredCount));
    ui->progress_question_count->setValue(answeredCount);
}

void NewTalkExamForm::receiveDialog3(int index)
{
    Q_UNUSED(index)
    // Two confirmations may be open (the user's and the limit's): the paper
    // is graded and recorded once.
    if (submitted || !paperReady())
        return;
    // Set before anything else, so a second confirmation returns at the check above.
    submitted = true;
    ui->widget_cellform->showAnswer();

    int right = 0;
    int wrong = 0;
    int unanswered = 0;
    for (int i = 0; i < TempExamSectionList.size() && i < TempNewTalkExamCellList.size(); ++i) {
        const ExamSection *part = TempExamSectionList.at(i);
        NewTalkExamCell *section = TempNewTalkExamCellList.at(i);
        for (int k = 0; k < part->questions.size(); ++k) {
            const MainQuestion *question = part->questions.at(k);
            const int status = question->questions.isEmpty() ? 0 : question->questions.first()->userStatus;
            // userStatus 1 counts as right and paints state 2; 2 counts as wrong and paints 1;
            // anything else counts as unanswered and paints 0.
            if (status == 1) {
                ++right;
                section->setNumberState(k, 2);
            } else if (status == 2) {
                ++wrong;
                section->setNumberState(k, 1);
            } else {
                ++unanswered;
                section->setNumberState(k, 0);
            }
        }
    }
    ui->label->setStyleSheet(QStringLiteral("border-image: url(:/machine/images/machine/ic_card_status2.png);"));

    // The record first: the result box must not read as if it were kept.
    if (!reportView)
        reportView = new ViewReport;
    // A non-zero result from buildExamReport leaves recordUnsaved set; a later press of submit, or
    // the close, retries through saveUnsavedRecord.
    recordUnsaved = reportView->buildExamReport(TempExamSectionList, examMode) != 0;

    resultDialog = new QuestionTypeTipDialog4;
    resultDialog->setText(QStringLiteral("本次共[%1]题\n正确: %2题  错误: %3题  未答: %4题")
                              .arg(right + wrong + unanswered)
                              .arg(right)
                              .arg(wrong)
                              .arg(unanswered)
                          + (recordUnsaved ? QStringLiteral("\n考试记录未能保存,可稍后再按“交卷”保存.") : QString()));
    showDialog(resultDialog);
}

void NewTalkExamForm::on_pushButton_clicked()
{
    if (!paperReady())
        return;
    // A previous calculator is closed and freed before a new process starts, so only one is held
    // at a time.
    if (calculator) {
        if (calculator->state() != QProcess::NotRunning) {
            calculator->close();
        }
        delete calculator;
        calculator = nullptr;
    }
    const QString program = Calculator::program();
    // An empty program path means no calculator was found, so the user is told instead of a
    // process being started.
    if (program.isEmpty()) {
        showNotice(QStringLiteral("没有找到计算器程序。"));
        return;
    }
    calculator = new QProcess;
    calculator->start(program, QStringList(), QIODevice::ReadWrite);
}

void NewTalkExamForm::on_btn_last_clicked()
{
    if (!paperReady())
        return;
    ui->widget_cellform->deliverPendingClicks();
    // At a part's first question the move goes to the last question of the previous part through
    // receiveNewTalkExam, which decides whether the move is allowed.
    if (currentIndex == 0) {
        if (currentSection == 0)
            return;
        NewTalkExamCell *before = TempNewTalkExamCellList.at(currentSection - 1);
        receiveNewTalkExam(currentSection - 1, before->questionCount() - 1, before->lastNumberText());
        return;
    }
    const int partType = currentPartType();
    if (!submitted && partType == 6 && currentAnswerLength() == 1) {
        showNotice(QStringLiteral("当前题型为多选题，必须选择两个及以上或者不选才能进入上一题。"));
        return;
    }
    // Case parts cannot go back before submission; after submission every move is free.
    if (!submitted && (partType == 3 || partType == 4)) {
        showNotice(QStringLiteral("当前题型为不可回退，不能返回上一题"));
        return;
    }
    TempNewTalkExamCellList.at(currentSection)->clickNumber(currentIndex - 1);
}

void NewTalkExamForm::on_btn_next_clicked()
{
    if (!paperReady())
        return;
    ui->widget_cellform->deliverPendingClicks();
    NewTalkExamCell *section = TempNewTalkExamCellList.at(currentSection);
    // Within a part, the next number is clicked, which also goes through receiveNewTalkExam.
    if (currentIndex < section->questionCount() - 1) {
        const int partType = currentPartType();
        if (!submitted && partType == 6 && currentAnswerLength() == 1) {
            showNotice(QStringLiteral("当前题型为多选题，必须选择两个及以上或者不选才能进入下一题。"));
            return;
        }
        if (!submitted && (partType == 3 || partType == 4) && currentAnswerLength() == 0) {
            showNotice(QStringLiteral("当前题型为不可回退，此题还未答，不能进入下一题"));
            return;
        }
        section->clickNumber(currentIndex + 1);
        return;
    }
    // At a part's end, the next part opens directly after submission. Before it, the part opens
    // only through requestNextSection's dialog, and only from the furthest part reached; the last
    // question of the last part leads to submission.
    if (currentSection < TempNewTalkExamCellList.size() - 1) {
        if (submitted) {
            receiveNewTalkExam(currentSection + 1, 0, TempNewTalkExamCellList.at(currentSection + 1)->firstNumberText());
        } else if (currentSection >= furthestSection) {
            requestNextSection(currentSection + 1);
        }
        return;
    }
    if (!submitted)
        on_btn_submit_clicked();
}

void NewTalkExamForm::on_btn_submit_clicked()
{
    if (!paperReady())
        return;
    ui->widget_cellform->deliverPendingClicks();
    // After submission this button only retries an unsaved record, or says the paper is already
    // in.
    if (submitted) {
        if (!recordUnsaved)
            showAlreadySubmitted();
        else if (!saveUnsavedRecord())
            showNotice(QStringLiteral("考试记录仍未能保存,可稍后再按“交卷”保存."));
        return;
    }
    // The current question's button is orange, which keeps it out of the
    // unanswered numbers: mark it as leaving would for the count.
    NewTalkExamCell *current = nullptr;
    if (currentSection >= 0 && currentSection < TempNewTalkExamCellList.size() && shownIndex != -1) {
        current = TempNewTalkExamCellList.at(currentSection);
        const QuestionData *record = currentRecord();
        current->setNumberState(currentIndex, record && record->userStatus != 0 ? 2 : 0);
    }
    // Collects the number of every unanswered button, each followed by a comma and a space.
    QString numbers;
    for (NewTalkExamCell *section : qAsConst(TempNewTalkExamCellList)) {
        for (const QString &number : section->unansweredNumbers())
            numbers += number + QStringLiteral(", ");
    }
    // The shown question's button turns orange again once the numbers are collected.
    if (current)
        current->setNumberState(currentIndex, 1);

    submitDialog = new QuestionTypeTipDialog3;
    // Confirming in this dialog calls receiveDialog3, which grades the paper.
    connect(submitDialog, &QuestionTypeTipDialog3::sendSignal, this, &NewTalkExamForm::receiveDialog3);
    if (numbers.isEmpty()) {
        submitDialog->setText(QStringLiteral("您确定要提交试卷吗?"));
    } else {
        // A paper answered little lists more numbers than the dialog holds:
        // they scroll, and the question stays in view under them.
        submitDialog->setText(QStringLiteral("您有[%1项]没有选择答案.").arg(numbers));
        submitDialog->setQuestion(QStringLiteral("确定要提交试卷吗?"));
    }
    showDialog(submitDialog);
}

void NewTalkExamForm::on_pushButton_2_clicked()
{
    if (!paperReady())
        return;
    // Only one help dialog is kept. The old one is freed before the new one shows the current
    // part's description.
    delete helpDialog;
    helpDialog = new HelpDialog;
    if (currentSection >= 0 && currentSection < TempExamSectionList.size())
        helpDialog->setText(TempExamSectionList.at(currentSection)->description);
    showDialog(helpDialog);
}

// The exam's dialogs have no parent, whose style they would take on: they
// are put over this window, where the user is looking.
void NewTalkExamForm::showDialog(QWidget *dialog)
{
    WindowPlacement::centreOn(dialog, this);
    dialog->show();
}

bool NewTalkExamForm::saveUnsavedRecord()
{
    // The viewer still holds the report and its counts.
    recordUnsaved = reportView->saveExamRecord(examMode) != 0;
    if (!recordUnsaved)
        showNotice(QStringLiteral("考试记录已保存."));
    return !recordUnsaved;
}

// The platform's about box, as QMessageBox::about makes it, put over this window.
void NewTalkExamForm::showAlreadySubmitted()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("您已经提交过了。"),
                    QMessageBox::Ok);
    box.setIconPixmap(box.windowIcon().pixmap(box.windowIcon().actualSize(QSize(64, 64))));
    box.adjustSize();
    WindowPlacement::centreOn(&box, this);
    box.exec();
}

void NewTalkExamForm::showNotice(const QString &text)
{
    noticeDialog = new QuestionTypeTipDialog5;
    noticeDialog->setText(text);
    showDialog(noticeDialog);
}

void NewTalkExamForm::requestNextSection(int index)
{
    // index must name a part after the first, present in both lists.
    if (index < 1 || index >= TempNewTalkExamCellList.size() || index >= TempExamSectionList.size())
        return;
    const QStringList unanswered = TempNewTalkExamCellList.at(index - 1)->unansweredNumbers();
    const QuestionData *record = currentRecord();
    const ExamSection *before = TempExamSectionList.at(index - 1);
    const ExamSection *asked = TempExamSectionList.at(index);
    // The next part opens only when the previous part has no unanswered numbers and the shown
    // record has a non-zero status. The dialog's confirmation then reaches receiveNextSignal with
    // index.
    if (unanswered.isEmpty() && record && record->userStatus != 0) {
        nextPartDialog = new QuestionTypeTipDialog2;
        nextPartDialog->setIndex(index);
        nextPartDialog->setTexts(asked->description, before->name, asked->name);
        connect(nextPartDialog, &QuestionTypeTipDialog2::sendNextSignal, this, &NewTalkExamForm::receiveNextSignal);
        showDialog(nextPartDialog);
        return;
    }
    showNotice(QStringLiteral("当前题型[%1]还有未答完的题，不能进入[%2]！").arg(before->name, asked->name));
}

bool NewTalkExamForm::paperReady() const
{
    // The worker pointer is null only after loading has ended. The part list is empty before
    // loading and after an unreadable paper.
    return !worker && !TempExamSectionList.isEmpty();
}

void NewTalkExamForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (waitingForm)
        waitingForm->setGeometry(0, 0, width(), height());
}

void NewTalkExamForm::closeEvent(QCloseEvent *event)
{
    // A click just before the close is an answer of the paper too.
    ui->widget_cellform->deliverPendingClicks();
    // Only the OK of the closing question sets closeConfirmed, which lets the second close through
    // without asking.
    if (!closeConfirmed) {
        // The bank may take now the record it could not take before; once
        // asked, the question stands.
        if (recordUnsaved && !closeQuestion)
            saveUnsavedRecord();
        const QString loss = lossOnClosing();
        if (!loss.isEmpty()) {
            // Ignoring the event keeps the window open and makes close() return false, which
            // closeAll reports.
            event->ignore();
            askBeforeClosing(loss);
            return;
        }
    }
    SqliteClass::instance()->setExamWindowOpen(false);
    event->accept();
}

QString NewTalkExamForm::lossOnClosing() const
{
    // Unsubmitted answers are named before an unsaved record, and a submitted paper with a saved
    // record closes freely.
    if (!submitted && answeredCount > 0)
        return QStringLiteral("试卷还没有提交,关闭后已答的答案将全部丢失。确定要关闭吗？");
    if (recordUnsaved)
        return QStringLiteral("考试记录未能保存,关闭后将丢失。\n确定要关闭吗？");
    return QString();
}

void NewTalkExamForm::askBeforeClosing(const QString &loss)
{
    // A second close while the question is open brings that question forward instead of making
    // another.
    if (closeQuestion) {
        closeQuestion->raise();
        closeQuestion->activateWindow();
        return;
    }
    // Asked from the program's quit, the window may lie under the main one:
    // the user sees which paper the question is about.
    raise();
    activateWindow();
    closeQuestion = new ChoiceDialog;
    closeQuestion->setSkinColor(skinColor);
    closeQuestion->setTitle(QStringLiteral("提示"));
    closeQuestion->setMessage(loss);
    // OK sets closeConfirmed and closes again, and this time the close passes closeEvent.
    connect(closeQuestion, &ChoiceDialog::sendOk, this, [this] {
        closeConfirmed = true;
        close();
    });
    showDialog(closeQuestion);
}
