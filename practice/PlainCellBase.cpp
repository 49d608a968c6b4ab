#include "PlainCellBase.h"

#include "MainQuestion.h"
#include "QueTypeData.h"
#include "QuestionData.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextEdit>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The sign typed for c on a keyboard or by an input method, where c has no
// compatibility form that reads as it.
QChar typedSign(QChar c)
{
    switch (c.unicode()) {
    case 0x2236:   // the ratio sign
        return QLatin1Char(':');
    case 0x00D7:   // the times sign, typed as the letter x
        return QLatin1Char('x');
    case 0x2018:   // the input method's quotes and the prime, as in "5'端"
    case 0x2019:
    case 0x2032:
        return QLatin1Char('\'');
    case 0x2266:   // the Japanese input's signs of "at most" and "at least"
        return QChar(0x2264);
    case 0x2267:
        return QChar(0x2265);
    case '~':
    case 0x2010:   // hyphens and dashes
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:   // the minus sign, also of a superscript "⁻"
    case 0x223C:   // tildes of typesetting and of Japanese input
    case 0x301C:
        return QLatin1Char('-');
    default:
        return c;
    }
}

// A typed text as it is compared: what a user cannot tell apart on screen,
// or types by habit of keyboard or input method, counts as the same. The
// compatibility forms read as what they stand for (full-width ASCII, "Ⅳ" as
// IV, "₂" as 2, "℃" as °C), other signs as typed for them ("×" as x, "≥" as
// >=), and the signs of a range ("60~100", "60—100", the input method's
// "60——100") as one. An exponent of a number keeps its caret ("10⁹" as
// 10^9): its digits are no more digits of the number; after a letter it reads
// on the line ("m²" and "m^2" as m2). Invisible format signs (a zero-width
// space or soft hyphen left in a pasted text) are not there at all.
QString comparable(const QString &text)
{
    QString marked;
    marked.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool afterDigit = i > 0 && text.at(i - 1).isDigit();
        if (c.category() == QChar::Other_Format || (c == QLatin1Char('^') && !afterDigit))
            continue;
        if (afterDigit && c.decompositionTag() == QChar::Super)
            marked += QLatin1Char('^');
        marked += c;
    }
    QString folded;
    folded.reserve(marked.size());
    bool afterDash = false;
    for (QChar c : marked.normalized(QString::NormalizationForm_KC)) {
        const bool dash = c.unicode() == 0x2014 || c.unicode() == 0x2015;
        if (dash && afterDash)
            continue;
        afterDash = dash;
        c = typedSign(c);
        if (c.script() == QChar::Script_Latin)
            c = c.toLower();
        folded += c;
    }
    folded.replace(QLatin1String("<="), QString(QChar(0x2264)));
    folded.replace(QLatin1String(">="), QString(QChar(0x2265)));
    return folded.simplified();
}

// Decimal numbers by value: "0.70", "0.7" and ".70" read alike, "1.0" as 1.
// A point after a letter ("b.12") or in a run of points ("2.3.1") is no
// decimal point; "07", "0,70" and "70%" stay what they are.
QString byValue(const QString &piece)
{
    static const QRegularExpression decimal(
        QStringLiteral("(?:(?<![0-9.])([0-9]+)|(?<![0-9.a-z]))\\.([0-9]+)(?![0-9.])"));
    QString result;
    int done = 0;
    QRegularExpressionMatchIterator matches = decimal.globalMatch(piece);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString whole = match.captured(1);
        QString fraction = match.captured(2);
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        if (whole.isEmpty())
            whole = QStringLiteral("0");
        result += piece.mid(done, match.capturedStart() - done) + whole;
        if (!fraction.isEmpty())
            result += QLatin1Char('.') + fraction;
        done = match.capturedEnd();
    }
    return result + piece.mid(done);
}

// Whether the separator text[start, end) parts two numbers: digits on both
// sides ("1,5" is not 15, "2,3-DPG" not "23-DPG"), except a comma before a
// group of exactly three digits ("1,500").
bool partsNumbers(const QString &text, int start, int end)
{
    if (start == 0 || end >= text.size() || !isDigit(text.at(start - 1)) || !isDigit(text.at(end)))
        return false;
    if (end - start != 1 || text.at(start) != QLatin1Char(','))
        return true;
    int digits = 0;
    while (end + digits < text.size() && isDigit(text.at(end + digits)))
        ++digits;
    return digits != 3;
}

// One piece of an answer between separators; apart when it may not run
// together with the piece before it.
struct Piece
{
    QString text;
    bool apart;
};

// The pieces of an answer between the separators a user types (commas,
// semicolons, the enumeration comma, full-width or not, blanks and the bars
// of a stored answer), each without a final full stop and with its decimal
// numbers by value: these separators only set pieces apart. A '.' inside a
// piece ("0.70") stays.
QList<Piece> answerPieces(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("(?:\\|\\||[,;\u3001 ])+"));
    const QString folded = comparable(text);
    QList<Piece> pieces;
    bool apart = false;
    int start = 0;
    const auto take = [&](int end) {
        QString piece = folded.mid(start, end - start);
        if (piece.endsWith(QLatin1Char('.')) || piece.endsWith(QChar(0x3002)))
            piece.chop(1);
        if (piece.isEmpty())
            return;
        pieces.append({byValue(piece), apart});
        apart = false;
    };
    QRegularExpressionMatchIterator matches = separators.globalMatch(folded);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        take(match.capturedStart());
        apart = apart || partsNumbers(folded, match.capturedStart(), match.capturedEnd());
        start = match.capturedEnd();
    }
    take(folded.size());
    return pieces;
}

// Pieces run together, but for a comma between two that stay apart.
void appendPiece(QString &joined, const Piece &piece)
{
    if (piece.apart && !joined.isEmpty())
        joined += QLatin1Char(',');
    joined += piece.text;
}

// The blanks of a stored answer, where the answer line parts them, each as
// its pieces run together.
QStringList storedBlanks(const QString &stored)
{
    QStringList blanks;
    for (const QString &blank : PlainCellBase::answerParts(stored)) {
        QString joined;
        for (const Piece &piece : answerPieces(blank))
            appendPiece(joined, piece);
        if (!joined.isEmpty())
            blanks << joined;
    }
    return blanks;
}

} // namespace

PlainCellBase::PlainCellBase(StemLine line, QWidget *parent)
    : QuestionCellBase(FilledHover::Plain, parent), stemLine(line)
{
}

void PlainCellBase::attachPlainWidgets(const PlainWidgets &widgets)
{
    plain = widgets;
    Widgets shared;
    shared.number = plain.number;
    shared.mark = plain.mark;
    shared.note = plain.note;
    shared.outlined = {plain.mark, plain.note, plain.showAnswer, plain.error};
    shared.greyTexts = plain.greyTexts;
    attachWidgets(shared);
    showAsHtml({plain.stem, plain.title, plain.rightAnswer, plain.prompt});
    if (!plain.choices.isEmpty())
        choiceStyle = plain.choices.first()->styleSheet();
    // These cells send no error reports: the button never shows.
    for (QWidget *hidden : std::initializer_list<QWidget *>{plain.rightAnswer, plain.prompt, plain.error})
        hidden->hide();
    if (plain.answerBox) {
        connect(plain.answerBox, &QTextEdit::textChanged, this, &PlainCellBase::receiveTypedChange);
        // An answer holds no tab: Tab goes on to the buttons.
        plain.answerBox->setTabChangesFocus(true);
    }
}

// The platform's round marks vanish on a dark ground: the choice cell's
// white ones stand in for them there.
void PlainCellBase::applyGround()
{
    QString style = choiceStyle;
    if (readingGround().isDark())
        style = QStringLiteral("QRadioButton{%1}"
                               "QRadioButton::indicator:unchecked{image: url(:/QuestionCell/images/QuestionCell/radiooff.png);}"
                               "QRadioButton::indicator:checked{image: url(:/QuestionCell/images/QuestionCell/radioon.png);}")
                    .arg(choiceStyle);
    for (QAbstractButton *choice : qAsConst(plain.choices))
        choice->setStyleSheet(style);
}

void PlainCellBase::setData(int number, MainQuestion *group, int cellMode)
{
    fill(number, group, cellMode == 1 ? BrowseMode : PracticeMode);
}

void PlainCellBase::setExamData(int number, const QString &numberText, MainQuestion *group)
{
    fill(number, group, ExamMode);
    plain.number->setText(numberText);
}

void PlainCellBase::fill(int number, const MainQuestion *group, WorkMode workMode)
{
    mode = workMode;
    index = number - 1;
    plain.number->setText(QString::number(number));
    const QuestionData *question = group && !group->questions.isEmpty() ? group->questions.first() : nullptr;
    filledQuestion = question != nullptr;
    QList<QWidget *> hidden;
    if (!question)
        hidden = plain.inputs;
    if (!question || mode == ExamMode)
        hidden << plain.showAnswer << plain.mark << plain.note;
    for (QWidget *widget : qAsConst(hidden))
        widget->hide();
    if (!question)
        return;

    plain.stem->setText(textHtml(stemText(*group)));
    plain.title->setText(questionHtml(question->queText));
    takeQuestion(*question);
    plain.prompt->setText(QStringLiteral("解析:%1").arg(textHtml(analysis)));
    if (mode != ExamMode)
        takeUserMarks(*question);
    takeAnswers(*question);
    // An exam that shows its answers asks before the fill, as of every cell.
    if (answered)
        PlainCellBase::showAnswer();
}

// The type's description and the stem on lines of their own; an empty one
// leaves no blank line.
QString PlainCellBase::stemText(const MainQuestion &group) const
{
    if (stemLine == StemLine::StemOnly)
        return group.publicQueText;
    QStringList lines;
    if (group.queType && !group.queType->memo.isEmpty())
        lines << group.queType->memo;
    if (!group.publicQueText.isEmpty())
        lines << group.publicQueText;
    return lines.join(QLatin1Char('\n'));
}

void PlainCellBase::showAnswer()
{
    answered = true;
    if (!filledQuestion)
        return;
    plain.rightAnswer->show();
    if (!analysis.isEmpty())
        plain.prompt->show();
    if (mode != ExamMode)
        return;
    for (QAbstractButton *choice : qAsConst(plain.choices))
        choice->setEnabled(false);
    if (plain.answerBox)
        plain.answerBox->setReadOnly(true);
}

// The typed pieces, in order, run together into each blank in turn: a blank
// ends only where the user put a separator, and two numbers stay apart
// within a blank as they do in the stored one.
bool PlainCellBase::typedAnswerIsRight(const QString &typed, const QString &stored)
{
    const QList<Piece> given = answerPieces(typed);
    int next = 0;
    for (const QString &blank : storedBlanks(stored)) {
        QString joined;
        while (joined.size() < blank.size() && next < given.size())
            appendPiece(joined, given.at(next++));
        if (joined != blank)
            return false;
    }
    return !given.isEmpty() && next == given.size();
}

QStringList PlainCellBase::answerParts(const QString &stored)
{
    const QString separator = stored.contains(QLatin1String("||")) ? QStringLiteral("||") : QStringLiteral("\u3000");
    return stored.split(separator);
}

void PlainCellBase::setInputOpen(bool open)
{
    for (QWidget *input : qAsConst(plain.inputs))
        input->setEnabled(open);
    plain.showAnswer->setEnabled(open);
}

void PlainCellBase::focusAnswerBox()
{
    if (filledQuestion && plain.answerBox && !plain.answerBox->isReadOnly())
        plain.answerBox->setFocus(Qt::OtherFocusReason);
}

// In the exam a typed answer counts once given: the exam window keeps it in
// its record and shows it again. Practice shows the state last recorded.
void PlainCellBase::restoreTypedAnswer(const QuestionData &question)
{
    putTypedAnswer(question.userAnswer);
    userStatus = mode == ExamMode ? typedAnswerState(question.userAnswer) : question.userStatus;
}

QString PlainCellBase::typedAnswer() const
{
    return plain.answerBox->toPlainText();
}

void PlainCellBase::putTypedAnswer(const QString &text)
{
    const QSignalBlocker quiet(plain.answerBox);
    plain.answerBox->setPlainText(text);
}

int PlainCellBase::typedAnswerState(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    return typedAnswerIsRight(text, answer) ? 1 : 2;
}

void PlainCellBase::reportAnswer(int state, const QString &text)
{
    userStatus = state;
    emit sendAnswerState(index, state, text);
}

// Only the exam reports typing; practice reports on "显示答案".
void PlainCellBase::receiveTypedChange()
{
    if (mode != ExamMode || !takesAnswers())
        return;
    const QString text = typedAnswer();
    reportAnswer(typedAnswerState(text), text);
}
