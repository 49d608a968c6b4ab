/*
 * Text viewer used in two ways. showChapterQuestions lists a chapter's questions with their
 * answers, fed by a worker thread and the store's sendQuickQuestion signal. buildExamReport writes
 * a finished exam's questions with the right and given answers, counts the results and saves the
 * report as an exam record. Text goes in through appendText as plain paragraphs, and the tool row
 * then restyles the whole text at once through formatWholeText. Text and background colours are
 * kept in the settings file under QuestionCell/, and a ViewReport2 overlay sits over the text area
 * while it shows.
 */
#include "ViewReport.h"
#include "ui_ViewReport.h"

#include "BLANKCellForm.h"
#include "BankDamagedNotice.h"
#include "ChoiceAnswer.h"
#include "ConfigIni.h"
#include "DataToUiThreadClass.h"
#include "ExamRecord.h"
#include "ExamSection.h"
#include "MainQuestion.h"
#include "OptionData.h"
#include "QueTypeData.h"
#include "QuestionCellFactory.h"
#include "QuestionData.h"
#include "SqliteClass.h"
#include "ViewReport2.h"
#include "WaitingForm.h"
#include "YNCellForm.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionComboBox>

#include <memory>

namespace {

// These keys are read with the QuestionCell/ prefix by storedColour and written with it by
// saveColorSetting.
const QString fontColourKey = QStringLiteral("ViewReportFontColor");
const QString backgroundKey = QStringLiteral("ViewReportBkColor");
// The family that showInListedFont gives new content when it is installed.
const QString listedFamily = QStringLiteral("微软雅黑");
// Index of "12" in the size list, which starts at "9".
const int listedSizeIndex = 3;

// "r,g,b,a" with four whole numbers from 0 to 255; anything else is invalid.
QColor colourFromText(const QString &text)
{
    // For example, "255,0,0,128" gives half-opaque red, while "255,0,0" or "256,0,0,0" gives an
    // invalid colour.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return QColor();
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > 255)
            return QColor();
    }
    return QColor(values[0], values[1], values[2], values[3]);
}

// A colour setting of the viewers; invalid when absent or malformed.
QColor storedColour(const QString &key)
{
    return colourFromText(ConfigIni::readText(QStringLiteral("QuestionCell/") + key));
}

// The right answer and the user's, as the question's cell shows them: the
// fill-in's blanks parted by commas, the true/false choice by its option's
// label; other answers as stored.
QString shownAnswer(int queTypeId, const QuestionData &question)
{
    QString right = question.answer;
    QString given = question.userAnswer;
    // Fill-in answers are reshaped on the right-answer side and true/false ones on the user's
    // side; the other side stays raw.
    switch (QuestionCellFactory::kindOf(queTypeId)) {
    case QuestionCellFactory::Kind::FillIn:
        right = BLANKCellForm::answerLine(right);
        break;
    case QuestionCellFactory::Kind::TrueFalse:
        given = YNCellForm::choiceLine(given, question.options);
        break;
    default:
        break;
    }
    return QStringLiteral("正确答案：%1 您的答案：%2").arg(right, given);
}

QString colourText(const QColor &colour)
{
    // The inverse of colourFromText: opaque red is written as "255,0,0,255".
    return QStringLiteral("%1,%2,%3,%4").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

// Framed, so that a white or pale colour still shows on the white tool row.
QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(QColor(150, 150, 150));
    // At 15,15 the 16-pixel pixmap's last row and column become the frame.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

QString comboStyle(const QString &skinColor)
{
    // The skin colour fills the drop-down button.
    return QStringLiteral(
               "QComboBox{border:1px solid gray;border-radius:3px;padding:1px 18px 1px 3px;"
               "font: 75 12pt \"微软雅黑\";}"
               "QComboBox:editable{background:white;}"
               "QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;width:15px;"
               "border-left-width:1px;border-left-color:darkgray;border-left-style:solid;"
               "border-top-right-radius:3px;border-bottom-right-radius:3px;background:rgb(%1);}"
               "QComboBox::down-arrow{image:url(:/icon/images/icon/sewlectoff.png);}"
               "QComboBox QAbstractItemView{border:1px solid darkgray;selection-background-color:lightgray;}")
        .arg(skinColor);
}

QString typeMemo(const MainQuestion &group)
{
    // A group without a type gives an empty heading line.
    return group.queType ? group.queType->memo : QString();
}

// A paragraph of bank text as written, as QTextEdit::append adds plain text:
// append itself would take a text such as "a<b>c" for HTML.
void appendText(QTextEdit *edit, const QString &text)
{
    // The edit's cursor formats carry the current look, so appended text matches what the tool row
    // last set.
    const QTextCursor typing = edit->textCursor();
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    // The first paragraph goes into the block an empty document already has; later paragraphs
    // start a new block.
    if (edit->document()->isEmpty())
        end.setCharFormat(typing.charFormat());
    else
        end.insertBlock(typing.blockFormat(), typing.charFormat());
    // insertText takes the string as plain text, so markup in bank text shows as written.
    end.insertText(text);
}

} // namespace

ViewReport::ViewReport(QWidget *parent)
    : QWidget(parent), ui(new Ui::ViewReport)
{
    ui->setupUi(this);
    // A set's name in the title as written, whatever it looks like.
    ui->label_title->setTextFormat(Qt::PlainText);
    // No window-type bit: a window without a parent, a plain child in a form.
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    // Sizes run from 9 to 100, so index 2 is 11 and index 3 is 12.
    for (int size = 9; size <= 100; ++size)
        ui->fontsizecomboBox->addItem(QString::number(size));
    connect(ui->fontsizecomboBox, &QComboBox::currentTextChanged, this, &ViewReport::receivecurrentIndexChanged);
    // Index 2 selects size 11.
    ui->fontsizecomboBox->setCurrentIndex(2);
    // Does nothing when that family is not installed.
    selectFamily(QStringLiteral("宋体"));
    ui->pushButton_print->hide();
    ui->pushButton_toHtml->hide();
    ui->fontComboBox->setFocusPolicy(Qt::NoFocus);
    // eventFilter keeps the overlay on the text area as the text area moves or resizes.
    ui->textEdit->installEventFilter(this);
}

ViewReport::~ViewReport()
{
    if (worker) {
        worker->releaseOwner(this); // queued rows arrive as stale and are freed
        delete worker;
    }
    delete ui;
}

void ViewReport::setTitle(const QString &title)
{
    ui->label_title->setText(title);
}

void ViewReport::setSkinColor(const QString &skinColor)
{
    this->skinColor = skinColor;
    setComboSkinColor(skinColor);
    // The title row takes the skin colour.
    ui->widget->setStyleSheet(QStringLiteral("background-color: rgb(%1)").arg(skinColor));

    // Without a usable setting the defaults stand and nothing is applied.
    const QColor storedText = storedColour(fontColourKey);
    textColour = storedText.isValid() ? storedText : QColor(Qt::black);
    if (storedText.isValid())
        ui->textEdit->setTextColor(textColour);
    const QColor storedBackground = storedColour(backgroundKey);
    if (storedBackground.isValid())
        applyBackground(storedBackground);
    else
        backgroundColour = QColor(Qt::white);
    // The icons show the colours in force, whether stored or default.
    ui->textcolor->setIcon(swatch(textColour));
    ui->pushButton_background->setIcon(swatch(backgroundColour));
}

void ViewReport::setComboSkinColor(const QString &skinColor)
{
    // Pages set the colour on every visit; restyling the boxes with the one
    // they have would only polish them and measure every CJK family again.
    if (!comboColor.isNull() && skinColor == comboColor)
        return;
    comboColor = skinColor;
    const QString style = comboStyle(skinColor);
    ui->fontComboBox->setStyleSheet(style);
    ui->fontsizecomboBox->setStyleSheet(style);
    // The font list's width is measured again only on a real colour change.
    fitFamilyList();
}

void ViewReport::hideTitleBar()
{
    // Used where the viewer sits inside a page, which shows its own title.
    ui->widget->hide();
    ui->label->hide();
}

void ViewReport::showReportHtml(const QString &html)
{
    ui->textEdit->clear();
    // A report leaves 15 pixels uncovered at the bottom; receiveSqliteClass uses 0.
    showTextOverlay(15);
    ui->textEdit->setHtml(html);
    // New content takes the listed family and size 12.
    showInListedFont();
    // Applied after the font, so the text colour covers the whole report.
    formatWholeText([this](QTextEdit *edit) { edit->setTextColor(textColour); });
}

void ViewReport::showChapterQuestions(int cateId)
{
    // One overlay is kept for the viewer's life and placed over the whole widget on each call.
    if (!busyOverlay)
        busyOverlay = new WaitingForm(this);
    busyOverlay->setGeometry(rect());
    busyOverlay->raise();
    busyOverlay->show();

    ui->textEdit->clear();
    // Counters and group markers are reset so that a new chapter starts its own headings.
    questionCount = 0;
    lastType = -1;
    lastGroup = -1;

    // The worker and both connections are made once; a second store connection would deliver each
    // group twice.
    if (!worker) {
        worker = new DataToUiThreadClass;
        connect(worker, &DataToUiThreadClass::sendJobStarted, this,
                [this](int generation) { startedGeneration = generation; });
        connect(worker, &DataToUiThreadClass::sendSqliteClass, this, &ViewReport::receiveSqliteClass);
        connect(SqliteClass::instance(), &SqliteClass::sendQuickQuestion, this, &ViewReport::receiveQuickQuestion);
    }
    // Ends a listing still loading and moves the generation on, so that
    // nothing it queued is taken for the new chapter's.
    worker->stop();
    worker->setJob(11, cateId);
    worker->start(QThread::InheritPriority);
}

void ViewReport::receiveQuickQuestion(MainQuestion *question)
{
    // Takes ownership at once, so the group is freed on every return path, stale or not.
    const std::unique_ptr<MainQuestion> group(question);
    if (isStale() || group->questions.isEmpty())
        return;
    appendGroup(*group);
    // The store places the pictures of everything listed so far.
    SqliteClass *store = SqliteClass::instance();
    ui->textEdit->setHtml(store->reportImagesToHtml(ui->textEdit->toHtml()));
}

void ViewReport::appendGroup(const MainQuestion &group)
{
    QTextEdit *text = ui->textEdit;
    // A type heading appears only when the type changes; for example, groups of types 1, 1, 2 give
    // two headings.
    if (group.queTypeId != lastType)
        appendText(text, QStringLiteral("  ") + typeMemo(group));
    // The shared stem appears once per group id, even over a run of entries with the same id.
    if (group.cateListId != lastGroup) {
        appendText(text, group.publicQueText);
        lastGroup = group.cateListId;
    }
    lastType = group.queTypeId;
    // Numbering restarts at 1 in each group, while questionCount runs over the whole chapter.
    int number = 0;
    for (const QuestionData *question : group.questions) {
        appendText(text, QStringLiteral("\t(%1) %2").arg(++number).arg(question->queText));
        ++questionCount;
        // The answer read as the cells read it: "a, C" names A and C, a
        // true/false "正确" the option that reads so.
        const QString optionLetters = ChoiceAnswer::optionLetters(question->options);
        const QuestionCellFactory::Kind kind = QuestionCellFactory::kindOf(group.queTypeId);
        const bool trueFalse = kind == QuestionCellFactory::Kind::TrueFalse;
        const QString answerLetters = trueFalse ? ChoiceAnswer::trueFalseLetters(question->answer, question->options)
                                                : ChoiceAnswer::letters(question->answer);
        bool optionListed = false;
        // Each answer letter lists the option whose letter matches; a letter with no matching
        // option adds nothing.
        for (const QChar letter : answerLetters)
            for (int i = 0; i < question->options.size(); ++i)
                if (optionLetters.at(i) == letter) {
                    appendText(text, QStringLiteral("\t\t●%1").arg(question->options.at(i)->optText));
                    optionListed = true;
                }
        // Case and other answers that name no option are shown as stored, a
        // fill-in's blanks as its cell parts them.
        if (!optionListed && !question->answer.trimmed().isEmpty())
            appendText(text, QStringLiteral("\t\t●%1").arg(kind == QuestionCellFactory::Kind::FillIn
                                                              ? BLANKCellForm::answerLine(question->answer)
                                                              : question->answer));
        // Leaves a blank line between questions.
        appendText(text, QStringLiteral("\n"));
    }
}

void ViewReport::receiveSqliteClass(int ret)
{
    // The end of an earlier job is dropped.
    if (isStale())
        return;
    if (busyOverlay)
        busyOverlay->close();
    if (worker) {
        // Joins the worker before reading its error or starting it again.
        worker->wait();
        if (ret == -1) {
            // None of the chapter rather than a part of it under its count.
            ui->textEdit->clear();
            questionCount = 0;
            ui->label->clear();
            showBankDamaged(this, skinColor, worker->lastErrorText());
            return;
        }
    }
    // The overlay covers the text area's full height for a chapter list.
    showTextOverlay(0);
    ui->label->setText(QStringLiteral("\t总题：%1题  ").arg(questionCount));
    ui->textEdit->moveCursor(QTextCursor::Start);
    showInListedFont();
}

bool ViewReport::isStale() const
{
    // False while no worker exists; otherwise true for anything begun before the latest start.
    return worker && startedGeneration != worker->generation();
}

int ViewReport::buildExamReport(QList<ExamSection *> sections, int mode)
{
    // A viewer may be reused: every report starts on an empty page.
    ui->textEdit->clear();
    lastType = -1;
    lastGroup = -1;
    int right = 0;
    int wrong = 0;
    int unanswered = 0;
    for (const ExamSection *section : sections) {
        int number = 0;
        for (const MainQuestion *entry : section->questions) {
            // Empty groups are neither shown nor counted.
            if (entry->questions.isEmpty())
                continue;
            // Numbering restarts at 1 in each section.
            appendReportEntry(*entry, ++number);
            // Only the first question's status counts: 1 is right, 2 is wrong and any other value
            // is unanswered.
            switch (entry->questions.first()->userStatus) {
            case 1: ++right; break;
            case 2: ++wrong; break;
            default: ++unanswered; break;
            }
        }
    }
    // For example, 7 right, 2 wrong and 1 unanswered give a total of 10.
    const int total = right + wrong + unanswered;
    ui->label->setText(QStringLiteral("\t总题：%1题  正确：%2题  错误：<font color=\"#FF0000\">%3</font>题 "
                                      "未做:<font color=\"#FF0000\">%4</font>题  ")
                           .arg(total).arg(right).arg(wrong).arg(unanswered));
    ui->textEdit->moveCursor(QTextCursor::Start);
    questionCount = total;
    correctCount = right;
    unansweredCount = unanswered;
    // The record's time is the moment the report is built.
    submittedAt = QDateTime::currentDateTime();
    const int saved = saveExamRecord(mode);
    // The viewer closes right after saving; the record keeps the report text.
    close();
    return saved;
}

void ViewReport::appendReportEntry(const MainQuestion &entry, int number)
{
    QTextEdit *text = ui->textEdit;
    // Unlike appendGroup, this heading has no leading spaces and the stem starts with an empty
    // line.
    if (entry.queTypeId != lastType)
        appendText(text, typeMemo(entry));
    lastType = entry.queTypeId;
    if (entry.cateListId != lastGroup) {
        appendText(text, QStringLiteral("\n") + entry.publicQueText);
        lastGroup = entry.cateListId;
    }
    // Each entry shows only its first question.
    const QuestionData *question = entry.questions.first();
    appendText(text, QStringLiteral("\t(%1) %2").arg(number).arg(question->queText));
    for (const OptionData *option : question->options)
        appendText(text, QStringLiteral("\t\t%1\n").arg(QStringLiteral("%1%2").arg(option->optName, option->optText)));
    appendText(text, QStringLiteral("\t\t%1\n").arg(shownAnswer(entry.queTypeId, *question)));
}

int ViewReport::saveExamRecord(int mode)
{
    // Only man-machine and simulated exams are saved; any other mode returns 0 and writes nothing.
    if (mode != ExamRecord::ManMachine && mode != ExamRecord::Simulated)
        return 0;
    ExamRecord record;
    record.kind = mode;
    // The report is stored as HTML, with its pictures placed by the store.
    record.report = SqliteClass::instance()->reportImagesToHtml(ui->textEdit->toHtml());
    record.total = questionCount;
    record.right = correctCount;
    record.unanswered = unansweredCount;
    record.takenAt = submittedAt;
    return record.insert();
}

void ViewReport::printOrder(QPrinter *)
{
}

void ViewReport::receivecurrentIndexChanged(QString size)
{
    // The list holds only whole sizes from 9 to 100.
    const int points = size.toInt();
    formatWholeText([points](QTextEdit *edit) { edit->setFontPointSize(points); });
}

void ViewReport::on_pushButton_print_clicked()
{
}

void ViewReport::on_pushButton_toHtml_clicked()
{
}

void ViewReport::on_pushButton_exit_clicked()
{
    close();
}

void ViewReport::on_pushButton_max_clicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void ViewReport::on_pushButton_min_clicked()
{
    showMinimized();
}

void ViewReport::on_textbold_clicked(bool checked)
{
    // 75 and 50 are Qt's bold and normal weights.
    formatWholeText([checked](QTextEdit *edit) { edit->setFontWeight(checked ? 75 : 50); });
}

void ViewReport::on_textitalic_clicked(bool checked)
{
    formatWholeText([checked](QTextEdit *edit) { edit->setFontItalic(checked); });
}

void ViewReport::on_textUnderline_clicked(bool checked)
{
    formatWholeText([checked](QTextEdit *edit) { edit->setFontUnderline(checked); });
}

void ViewReport::on_toolButton_LeftAlignment_clicked()
{
    // Absolute alignment keeps left on the left, even in right-to-left text.
    formatWholeText([](QTextEdit *edit) { edit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); });
}

void ViewReport::on_toolButton_RightAlignment_clicked()
{
    formatWholeText([](QTextEdit *edit) { edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); });
}

void ViewReport::on_toolButton_CenterAlignment_clicked()
{
    formatWholeText([](QTextEdit *edit) { edit->setAlignment(Qt::AlignHCenter); });
}

void ViewReport::on_fontComboBox_currentFontChanged(QFont f)
{
    // The listed size is applied again, because setting a font also resets the size.
    const int points = listedSize();
    formatWholeText([f, points](QTextEdit *edit) {
        edit->setCurrentFont(f);
        edit->setFontPointSize(points);
    });
}

void ViewReport::on_textcolor_clicked()
{
    // A cancelled dialog gives an invalid colour and changes nothing.
    const QColor chosen = QColorDialog::getColor(textColour, nullptr, QString());
    if (!chosen.isValid())
        return;
    textColour = chosen;
    formatWholeText([chosen](QTextEdit *edit) { edit->setTextColor(chosen); });
    ui->textcolor->setIcon(swatch(chosen));
    // Saved as "r,g,b,a" text, the form that colourFromText reads back.
    saveColorSetting(fontColourKey, colourText(chosen));
}

void ViewReport::on_pushButton_background_clicked()
{
    const QColor chosen = QColorDialog::getColor(backgroundColour, nullptr, QString());
    if (!chosen.isValid())
        return;
    applyBackground(chosen);
    ui->pushButton_background->setIcon(swatch(chosen));
    saveColorSetting(backgroundKey, colourText(chosen));
}

void ViewReport::applyBackground(const QColor &colour)
{
    backgroundColour = colour;
    // The colour, alpha included, goes into the text area's style sheet.
    ui->textEdit->setStyleSheet(QStringLiteral("background-color:rgb(%1,%2,%3,%4);")
                                    .arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha()));
}

void ViewReport::saveColorSetting(const QString &key, const QString &value)
{
    ConfigIni::write(QStringLiteral("QuestionCell/%1").arg(key), value);
}

void ViewReport::formatWholeText(const std::function<void(QTextEdit *)> &change)
{
    // Selects all text, applies the change and puts the cursor back at the start, so a change
    // never acts on just a selection and leaves none behind.
    ui->textEdit->selectAll();
    change(ui->textEdit);
    ui->textEdit->moveCursor(QTextCursor::Start);
}

int ViewReport::listedSize() const
{
    return ui->fontsizecomboBox->currentText().toInt();
}

bool ViewReport::selectFamily(const QString &family)
{
    // QFontComboBox would select a stand-in for a missing family.
    if (!QFontDatabase().families().contains(family))
        return false;
    // Reached only for an installed family, so the box shows exactly that family.
    ui->fontComboBox->setCurrentFont(QFont(family));
    return true;
}

void ViewReport::fitFamilyList()
{
    QFontComboBox *box = ui->fontComboBox;
    box->ensurePolished();
    // Measured in the box's polished font, after its style sheet.
    const QFontMetrics metrics(box->font());
    const QFontDatabase fonts;
    int widest = 0;
    // Only family names for these four writing systems are measured.
    for (const QFontDatabase::WritingSystem system : {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese,
                                                      QFontDatabase::Japanese, QFontDatabase::Korean}) {
        for (const QString &family : fonts.families(system))
            widest = qMax(widest, metrics.horizontalAdvance(family));
    }
    // The edit field keeps two pixels free on each side of its text.
    const int editMargins = 4;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    // The style adds the frame and drop-down button to the widest name's text size.
    const QSize fitted = box->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                        QSize(widest + editMargins, metrics.height()), box);
    box->setMinimumWidth(fitted.width());
}

void ViewReport::showInListedFont()
{
    const bool installed = selectFamily(listedFamily);
    ui->fontsizecomboBox->setCurrentIndex(listedSizeIndex);
    // The lists apply only a change of selection; new content needs both
    // whatever the lists showed before.
    const int points = listedSize();
    // The family is set only when installed, so a missing family leaves the text's family as it
    // is.
    formatWholeText([installed, points](QTextEdit *edit) {
        if (installed)
            edit->setFontFamily(listedFamily);
        edit->setFontPointSize(points);
    });
}

void ViewReport::showTextOverlay(int bottomCut)
{
    // Created once, as a child placed over the text area.
    if (!textOverlay)
        textOverlay = new ViewReport2(this);
    placeTextOverlay(bottomCut);
    textOverlay->show();
}

void ViewReport::placeTextOverlay(int bottomCut)
{
    // Remembered so that eventFilter places the overlay the same way when the text area moves or
    // resizes.
    overlayBottomCut = bottomCut;
    const QPoint topLeft = ui->textEdit->mapTo(this, QPoint(0, 0));
    // The vertical scroll bar stays uncovered.
    textOverlay->setGeometry(topLeft.x(), topLeft.y(), ui->textEdit->width() - 15,
                             ui->textEdit->height() - bottomCut);
}

bool ViewReport::isDragArea(const QPoint &pos) const
{
    // Only presses inside the title row's size, measured from the viewer's top-left corner, start
    // a drag.
    return QRect(QPoint(0, 0), ui->widget_title->size()).contains(pos);
}

void ViewReport::mousePressEvent(QMouseEvent *event)
{
    // Only a window moves; inside a page a press must not shift the viewer.
    if (event->button() != Qt::LeftButton || !isWindow() || !isDragArea(event->pos()))
        return;
    dragging = true;
    // The press position is global, so moving the window does not shift the reference.
    pressPosition = event->globalPos();
    windowPosition = pos();
}

void ViewReport::mouseMoveEvent(QMouseEvent *event)
{
    // For example, a press at 500,300 with the window at 100,100, followed by a move to 520,310,
    // puts the window at 120,110.
    if (dragging)
        move(windowPosition + event->globalPos() - pressPosition);
}

void ViewReport::mouseReleaseEvent(QMouseEvent *event)
{
    // A release ends any drag, even one that never started.
    if (event->button() == Qt::LeftButton)
        dragging = false;
}

void ViewReport::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on the title row toggles maximised, but only for a window.
    if (event->button() == Qt::LeftButton && isWindow() && isDragArea(event->pos()))
        on_pushButton_max_clicked();
}

void ViewReport::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Mostly horizontal scrolls are ignored and passed on to the parent.
    if (qAbs(delta.x()) > qAbs(delta.y())) {
        event->ignore();
        return;
    }
    QScrollBar *bar = ui->textEdit->verticalScrollBar();
    // The bar moves by the raw wheel delta: one notch away from the user gives 120 and scrolls 120
    // up.
    bar->setValue(bar->value() - delta.y());
}

void ViewReport::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fills the widget white with a faint one-pixel border; the half-pixel offset keeps the line
    // sharp under antialiasing.
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 50), 1));
    painter.drawRect(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}

void ViewReport::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the busy overlay over the whole viewer.
    if (busyOverlay)
        busyOverlay->setGeometry(rect());
}

bool ViewReport::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts only to moves and resizes of the text area, and only once the overlay exists.
    if (watched == ui->textEdit && textOverlay
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeTextOverlay(overlayBottomCut);
    // Always passes the event on, so the text area still handles it.
    return QWidget::eventFilter(watched, event);
}
