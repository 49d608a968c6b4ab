/*
 * Holds what every question cell shares: it builds the two button style sheets from the skin and
 * the reading ground, restyles the attached widgets, and runs the favourite, note and error
 * buttons, whose reads and writes go through SqliteClass::instance(). A subclass must call
 * attachWidgets before setStyle or setReadingColour, because both walk those widgets. Fills call
 * takeQuestion and takeUserMarks to copy a QuestionData into the fields the slots use.
 */
#include "QuestionCellBase.h"

#include "NoteDialog.h"
#include "QuestionData.h"
#include "SqliteClass.h"
#include "WindowPlacement.h"

#include <QCursor>
#include <QDebug>
#include <QLabel>
#include <QPushButton>

namespace {

// %2 is the button ink, rgb(120, 120, 120) on a light ground.
const char outlinedStyle[] =
    "QPushButton{border-radius:5px;min-height:25px;min-width:90px;max-height:25px;max-width:90px;"
    "font: 75 11pt \"微软雅黑\";border:1px solid  rgb(%2);color: rgb(%2);}"
    "QPushButton:hover{color: rgb(255, 255, 255);background-color: rgb(%1);border:1px solid  rgb(%1); }";

// Left open at the hover rule: buttonStyle appends one of hoverOfFilled's texts and then the
// closing brace.
const char filledStyle[] =
    "QPushButton{border-radius:5px;min-height:25px;min-width:90px;max-height:25px;max-width:90px;"
    "font: 75 11pt \"微软雅黑\";color: rgb(255, 255, 255);background-color: rgb(%1);border:1px solid  rgb(%1);}"
    "QPushButton:hover{";

// WhiteGroundFirst falls out of the switch into the same white hover as WhiteGround, with the
// properties in another order. Plain keeps the outline in the ground's ink (%2).
const char *hoverOfFilled(QuestionCellBase::FilledHover hover)
{
    switch (hover) {
    case QuestionCellBase::FilledHover::WhiteGround:
        return "border:1px solid  rgb(120, 120, 120);background-color:rgb(255,255,255);color: rgb(120, 120, 120);";
    case QuestionCellBase::FilledHover::Plain:
        return "border:1px solid  rgb(%2);color: rgb(%2);";
    case QuestionCellBase::FilledHover::WhiteGroundFirst:
        break;
    }
    return "background-color:rgb(255,255,255);border:1px solid  rgb(120, 120, 120);color: rgb(120, 120, 120);";
}

SqliteClass *store()
{
    return SqliteClass::instance();
}

} // namespace

QuestionCellBase::QuestionCellBase(FilledHover hover, QWidget *parent)
    : QWidget(parent), filledHover(hover)
{
}

QuestionCellBase::~QuestionCellBase() = default;

QString QuestionCellBase::buttonStyle(bool filled, const QString &skin, FilledHover hover, const ReadingGround &ground)
{
    QString style = filled ? QString::fromUtf8(filledStyle) + QLatin1String(hoverOfFilled(hover)) + QLatin1Char('}')
                           : QString::fromUtf8(outlinedStyle);
    // %2 is filled with the ground's ink by plain replacement, then arg puts the skin into every
    // %1; for example, skin "10,20,30" yields "background-color: rgb(10,20,30)".
    return style.replace(QLatin1String("%2"), ground.buttonInk()).arg(skin);
}

void QuestionCellBase::styleHeading(QLabel *number, QLabel *typeName, const QString &skin)
{
    if (number)
        number->setStyleSheet(QStringLiteral("font: 75 28pt \"微软雅黑\";color: rgb(%1);").arg(skin));
    if (typeName)
        typeName->setStyleSheet(QStringLiteral("font: 75 14pt \"微软雅黑\";color: rgb(%1);").arg(skin));
}

void QuestionCellBase::showAsHtml(std::initializer_list<QLabel *> labels)
{
    for (QLabel *label : labels)
        label->setTextFormat(Qt::RichText);
}

void QuestionCellBase::styleGreyText(QLabel *text, const ReadingGround &ground)
{
    text->setStyleSheet(QStringLiteral("color: rgb(%1);")
                            .arg(ground.isDark() ? ReadingGround::lightText() : QStringLiteral("91, 91, 91")));
}

void QuestionCellBase::attachWidgets(const Widgets &attached)
{
    widgets = attached;
    // Call it once per cell: each call adds another connection, and every connection opens its own
    // editor.
    connect(widgets.note, &QPushButton::clicked, this, &QuestionCellBase::receiveNoteButton);
}

void QuestionCellBase::setStyle(const QString &skin)
{
    skinColor = skin;
    styleHeading(widgets.number, widgets.typeName, skin);
    styleButtons();
}

void QuestionCellBase::styleButtons()
{
    for (QPushButton *button : qAsConst(widgets.outlined)) {
        // Filled only for the favourite button while a favourite is shown, or the note button
        // while a note is shown; every other outlined button takes the outlined style.
        const bool filled = (button == widgets.mark && favourite) || (button == widgets.note && noted);
        button->setStyleSheet(style(filled));
    }
}

void QuestionCellBase::setReadingColour(const QString &colour)
{
    ground = ReadingGround(colour);
    styleButtons();
    for (QLabel *text : qAsConst(widgets.greyTexts))
        styleGreyText(text, ground);
    // The shared widgets take the new ground first; then the subclass restyles its own widgets
    // through applyGround.
    applyGround();
}

void QuestionCellBase::setKeyword(const QString &word)
{
    keyword = word;
}

void QuestionCellBase::setShowAnswerAtOnce(bool on)
{
    showAnswerAtOnce = on;
}

void QuestionCellBase::takeQuestion(const QuestionData &question)
{
    queId = question.queId;
    answer = question.answer;
    analysis = question.prompt;
    questionText = question.queText;
}

void QuestionCellBase::takeUserMarks(const QuestionData &question)
{
    note = question.userNote;
    showFavourite(question.userFav);
    showNoteState(!question.userNote.isEmpty());
}

QString QuestionCellBase::questionHtml(const QString &text) const
{
    const QString html = textHtml(text);
    return mode == BrowseMode ? SqliteClass::highlightKeyword(html, keyword) : html;
}

QString QuestionCellBase::textHtml(const QString &text)
{
    return store()->questionTextToHtml(text, 0);
}

bool QuestionCellBase::recordAnswer(const QString &answerText, int state, Recording when)
{
    // Practice always records. Browse records only when the caller passes PracticeAndBrowse, and
    // exam never records.
    const bool records = mode == PracticeMode || (mode == BrowseMode && when == Recording::PracticeAndBrowse);
    if (!records)
        return false;
    // The store signals failure with a nonzero return: the error is logged, and the caller gets
    // false.
    if (store()->recordAnswer(queId, answerText, QString::number(state), QStringLiteral("001")) != 0) {
        logStoreError();
        return false;
    }
    return true;
}

void QuestionCellBase::logStoreError()
{
    qDebug().noquote() << store()->lastErrorText();
}

void QuestionCellBase::showFavourite(bool on)
{
    favourite = on;
    widgets.mark->setText(on ? QStringLiteral("已收藏") : QStringLiteral("未收藏"));
    widgets.mark->setStyleSheet(style(on));
    widgets.mark->setChecked(on);
}

void QuestionCellBase::showNoteState(bool hasNote)
{
    noted = hasNote;
    widgets.note->setText(hasNote ? QStringLiteral("已有笔记") : QStringLiteral("添加笔记"));
    widgets.note->setStyleSheet(style(hasNote));
}

// A failed write changes nothing: the button never claims a favourite the
// bank does not hold.
void QuestionCellBase::on_pushButton_mark_clicked(bool)
{
    const bool wanted = !favourite;
    if (store()->setFavourite(queId, wanted ? 1 : 0) != 0) {
        logStoreError();
        // The click may have toggled the button, so it is set back to the favourite state still
        // kept.
        widgets.mark->setChecked(favourite);
        return;
    }
    showFavourite(wanted);
}

void QuestionCellBase::on_pushButton_error_clicked()
{
    emit sendChangeError(errorKind, queId, questionText);
}

void QuestionCellBase::receiveNoteButton(bool)
{
    // Each click makes a new editor with no parent. noteDialog tracks only the latest one and
    // becomes null when that editor deletes itself on close.
    noteDialog = new NoteDialog;
    noteDialog->setSkinColor(skinColor);
    // The editor saves for its question also when the cell is gone under it
    // (the window rebuilt after a restore): the user's text goes nowhere else.
    const QPointer<QuestionCellBase> cell(this);
    // The editor is the context object, so the connection ends with it. The lambda copies the
    // question id, so a later fill of the cell cannot redirect the save.
    connect(noteDialog.data(), &NoteDialog::sendSaveNote, noteDialog.data(),
            [editor = noteDialog.data(), question = queId, cell](const QString &text) {
                if (!saveNote(editor, question, text))
                    return;
                if (cell)
                    cell->showNoteState(!text.isEmpty());
            });
    // The note is read fresh from the store; on a read error the error is logged and the editor
    // opens with whatever note then holds.
    if (store()->readNote(queId, note) != 0)
        logStoreError();
    placeNoteDialog();
    noteDialog->show();
    // An empty note leaves the editor's text as its form built it.
    if (!note.isEmpty())
        noteDialog->setText(note);
}

// Clicked, just above and left of the pointer, moved inside the screen only
// where that place would leave it; opened from the keyboard, with the
// pointer anywhere, over the window the user works in.
void QuestionCellBase::placeNoteDialog()
{
    const QPoint cursor = QCursor::pos();
    // A pointer over the note button means the button was clicked with the mouse; anywhere else,
    // from the keyboard.
    if (!widgets.note->rect().contains(widgets.note->mapFromGlobal(cursor))) {
        WindowPlacement::centreOn(noteDialog, window());
        return;
    }
    // The editor's bottom-right corner goes 10 pixels above the pointer: with the pointer at (800,
    // 600) and a 400×300 editor, the top-left is (400, 290).
    WindowPlacement::moveInside(noteDialog,
                                QPoint(cursor.x() - noteDialog->width(), cursor.y() - noteDialog->height() - 10));
}

bool QuestionCellBase::saveNote(NoteDialog *editor, int question, const QString &text)
{
    if (store()->saveNote(question, text) == 0)
        return true;
    // saveFailed runs while the editor is still inside its own emit, so its save handler sees the
    // flag and leaves the editor open.
    qDebug().noquote() << store()->lastErrorText();
    // The user's text is not lost with the editor.
    editor->saveFailed();
    return false;
}
