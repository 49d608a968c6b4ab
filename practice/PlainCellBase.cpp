#include "PlainCellBase.h"

#include "MainQuestion.h"
#include "QueTypeData.h"
#include "QuestionKind.h"
#include "QuestionData.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextEdit>

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSign(QChar c)
{
    switch (c.unicode()) {
    case '+':
    case '-':
    case 0x2212:   // the minus sign
    case 0x207A:   // superscript plus and minus
    case 0x207B:
        return true;
    default:
        return false;
    }
}

bool isTilde(QChar c)
{
    return c == QLatin1Char('~') || c.unicode() == 0x223C || c.unicode() == 0x301C;
}

// Whether the superscript run or the run after a caret that starts at start
// ends in a plus or minus sign: an ion's charge ("SO4²⁻", "HCO3^-"), which
// reads on the line, where one ending in a digit is an exponent ("10⁻³").
bool chargeAt(const QString &text, int start)
{
    int end = start;
    const bool caret = text.at(start) == QLatin1Char('^');
    if (caret)
        ++end;
    while (end < text.size()) {
        const QChar c = text.at(end);
        const bool inRun = caret ? isDigit(c) || isSign(c) : c.decompositionTag() == QChar::Super;
        if (!inRun)
            break;
        ++end;
    }
    return end > start + (caret ? 1 : 0) && isSign(text.at(end - 1));
}

// How the numeral sign ten reads: as its number ("因子10" for "因子Ⅹ") or as
// the letter typed for it ("因子X"), which is no number (romanValue).
enum class TenSign { Number, Letter };

// The number of a Roman numeral sign, Ⅰ to Ⅻ or ⅰ to ⅻ; 0 for any other.
int numeralSignValue(QChar c)
{
    const ushort code = c.unicode();
    if (code >= 0x2160 && code <= 0x216B)
        return code - 0x2160 + 1;
    if (code >= 0x2170 && code <= 0x217B)
        return code - 0x2170 + 1;
    return 0;
}

// The number the letters I, V and X write as a Roman numeral, any case; 0
// for letters that write none ("HIV", "IIII") and for a word of X alone,
// which is the letter of "X线", "X染色体" and "46,XX" far more often than ten.
int romanValue(const QString &letters)
{
    static const QRegularExpression numeral(QStringLiteral("^(?!x*$)x{0,3}(?:ix|iv|v?i{0,3})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!numeral.match(letters).hasMatch())
        return 0;
    int value = 0;
    for (int i = 0; i < letters.size(); ++i) {
        const auto worth = [&letters](int at) {
            const QChar c = letters.at(at).toLower();
            return c == QLatin1Char('x') ? 10 : c == QLatin1Char('v') ? 5 : 1;
        };
        const int own = worth(i);
        value += i + 1 < letters.size() && worth(i + 1) > own ? -own : own;
    }
    return value;
}

bool isLatinLetter(QChar c)
{
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

// The nearest character that is not a blank, before start (step -1) or
// from start on (step 1); a null one past either end.
QChar besideBlanks(const QString &text, int start, int step)
{
    for (int i = start; i >= 0 && i < text.size(); i += step) {
        if (!text.at(i).isSpace())
            return text.at(i);
    }
    return QChar();
}

// Whether the word text[start, end) is part of a number: a unit or a lead
// it touches ("5V", "V1").
bool inNumber(const QString &text, int start, int end)
{
    return (start > 0 && isDigit(text.at(start - 1))) || (end < text.size() && isDigit(text.at(end)));
}

// A word of Latin letters as it reads: the letters I, V and X standing alone
// as the number they write ("II型" as 2型), but not where they are part of a
// number (inNumber); so with a stage's or a subtype's letter a, b or c after
// them ("IIa型", "IIIB期", "IB2期", "因子IXa" as the signs Ⅱa, ⅢB, ⅠB2, Ⅸa
// write them). Other words as they are ("HIV", "IgG", "Xa").
QString wordAsNumber(const QString &text, int start, int end)
{
    const QString word = text.mid(start, end - start);
    const int value = romanValue(word);
    if (value > 0)
        return inNumber(text, start, end) ? word : QString::number(value);
    const QChar last = word.back().toLower();
    const bool stage = word.size() > 1 && last >= QLatin1Char('a') && last <= QLatin1Char('c');
    const int numeral = stage ? romanValue(word.chopped(1)) : 0;
    const bool afterDigit = start > 0 && isDigit(text.at(start - 1));
    return numeral > 0 && !afterDigit ? QString::number(numeral) + word.back() : word;
}

// The words of Latin letters in text as they read (wordAsNumber).
QString romanLettersAsNumbers(const QString &text)
{
    QString result;
    result.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        int end = i;
        while (end < text.size() && isLatinLetter(text.at(end)))
            ++end;
        if (end == i) {
            result += text.at(i++);
            continue;
        }
        result += wordAsNumber(text, i, end);
        i = end;
    }
    return result;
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
    case 0x2044:   // the fraction slash, also of "½"
        return QLatin1Char('/');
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

// Whether a sign written after the folded text so far opens its piece:
// nothing but blanks before it, or a separator or an opening bracket.
bool opensPiece(const QString &folded)
{
    const QChar before = besideBlanks(folded, folded.size() - 1, -1);
    return before.isNull() || QStringLiteral(",;\u3001|(").contains(before);
}

// Whether the plus at text[at] is the sign of a number, which may be left
// out ("+3" is 3): it opens the answer, a range's end or a bracket, or
// follows a separator after a number ("-3,+3"). Not the charge of "Na+",
// the sum of "3 +4" nor a karyotype's gain ("47,XX,+21").
bool numberPlus(const QString &text, int at)
{
    if (at + 1 >= text.size() || !(isDigit(text.at(at + 1)) || text.at(at + 1) == QLatin1Char('.')))
        return false;
    int before = at - 1;
    while (before >= 0 && text.at(before).isSpace())
        --before;
    if (before < 0 || QStringLiteral("(~-").contains(text.at(before)))
        return true;
    if (!QStringLiteral(",;\u3001|").contains(text.at(before)))
        return false;
    const QChar beforeSeparator = besideBlanks(text, before - 1, -1);
    return beforeSeparator.isNull() || isDigit(beforeSeparator);
}

// Signs that are not there at all for the judge: invisible format signs (a
// zero-width space or soft hyphen left in a pasted text), and the quotes and
// title marks around a term or a name ("“三早”", "《执业医师法》").
bool unread(QChar c)
{
    static const QString marks = QStringLiteral("\"\uFF02\u201C\u201D\u300A\u300B\u3008\u3009");
    return c.category() == QChar::Other_Format || marks.contains(c);
}

// Rewrites of the folded text that read alike what a user writes either
// way: a number's plus sign (numberPlus), an arrow typed in two signs
// ("->"), a decimal point typed as the input method's full stop ("0。70"),
// an asterisk typed for the times sign ("4*10"), brackets around a range
// before a factor ("(4-10)x10^9") or around an exponent ("10^(-3)"), and a
// unit or a factor written once after a range ("50-70%" for "50%-70%",
// "4-10x10^9" for "4x10^9-10x10^9").
QString readAlike(const QString &text)
{
    static const QRegularExpression fullStop(QStringLiteral("(?<=[0-9])\u3002(?=[0-9])"));
    static const QRegularExpression times(QStringLiteral("(?<=[0-9)])\\s*\\*\\s*(?=[0-9])"));
    static const QRegularExpression bracketedRange(
        QStringLiteral("\\(\\s*(-?[0-9.]+\\s*-\\s*-?[0-9.]+)\\s*\\)(?=\\s*x)"));
    static const QRegularExpression bracketedExponent(QStringLiteral("\\^\\((-?[0-9]+)\\)"));
    static const QRegularExpression unitTwice(
        QStringLiteral("(?<![0-9.])([0-9]+(?:\\.[0-9]+)?)\\s*"
                       "(x10\\^-?[0-9]+[^0-9.\\s,;\u3001|~'-]*|[^0-9.\\s,;\u3001|~'-]+)"
                       "\\s*-\\s*([0-9]+(?:\\.[0-9]+)?)\\2(?![a-z0-9])"));
    static const QRegularExpression arrow(QStringLiteral("-+>"));
    QString folded;
    folded.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('+') || !numberPlus(text, i))
            folded += text.at(i);
    }
    folded.replace(arrow, QString(QChar(0x2192)));
    folded.replace(QLatin1String("<="), QString(QChar(0x2264)));
    folded.replace(QLatin1String(">="), QString(QChar(0x2265)));
    folded.replace(fullStop, QStringLiteral("."));
    folded.replace(times, QStringLiteral("x"));
    folded.replace(bracketedRange, QStringLiteral("\\1"));
    folded.replace(bracketedExponent, QStringLiteral("^\\1"));
    folded.replace(unitTwice, QStringLiteral("\\1-\\3\\2"));
    return folded;
}

// A typed text as it is compared: what a user cannot tell apart on screen,
// or types by habit of keyboard or input method, counts as the same. The
// compatibility forms read as what they stand for (full-width ASCII, "₂" as
// 2, "℃" as °C, "½" as 1/2), other signs as typed for them ("×" as x, "≥" as
// >=), a Roman numeral as its number ("Ⅳ" and "IV" as 4), and the signs of a
// range ("60~100", "60—100", the input method's "60——100") as one; a tilde
// that opens an answer says "about" ("~2.5") and stays a tilde. An exponent
// of a number keeps its caret ("10⁹" as 10^9): its digits are no more digits
// of the number; after a letter it reads on the line ("m²" and "m^2" as m2),
// and so does an ion's charge ("SO4²⁻" as SO42-); blanks around a caret do
// not count ("10 ^ 9" as 10^9). Some signs are not there at all (unread).
QString comparable(const QString &written, TenSign ten)
{
    static const QRegularExpression spacedCaret(QStringLiteral("\\s*\\^\\s*"));
    const QString text = QString(written).replace(spacedCaret, QStringLiteral("^"));
    QString marked;
    marked.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool afterDigit = i > 0 && text.at(i - 1).isDigit();
        if (unread(c) || (c == QLatin1Char('^') && (!afterDigit || chargeAt(text, i))))
            continue;
        if (afterDigit && c.decompositionTag() == QChar::Super && !chargeAt(text, i))
            marked += QLatin1Char('^');
        // "1½" is one and a half, not 11/2.
        if (afterDigit && c.decompositionTag() == QChar::Fraction)
            marked += QLatin1Char(' ');
        const int value = numeralSignValue(c);
        if (value == 10 && ten == TenSign::Letter)
            marked += QLatin1Char('x');
        else if (value)
            marked += QString::number(value);
        else
            marked += c;
    }
    QString folded;
    folded.reserve(marked.size());
    bool afterDash = false;
    for (QChar c : romanLettersAsNumbers(marked.normalized(QString::NormalizationForm_KC))) {
        const bool dash = c.unicode() == 0x2014 || c.unicode() == 0x2015;
        if (dash && afterDash)
            continue;
        afterDash = dash;
        if (isTilde(c) && opensPiece(folded)) {
            folded += QLatin1Char('~');
            continue;
        }
        c = typedSign(c);
        if (c.script() == QChar::Script_Latin)
            c = c.toLower();
        folded += c;
    }
    return readAlike(folded).simplified();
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

// How the piece after a separator joins the one before it.
enum class Join {
    Together,   // run together: "维生素 B12" is 维生素B12
    AsKey,      // a comma before three digits: a thousands comma ("1,500")
                // or two numbers ("180,110"), as the key has it there
    Apart,      // two numbers: "1,5" is not 15, "2,3-DPG" not "23-DPG"
};

// How the separator text[start, end) joins what stands on either side:
// between two digits it parts two numbers, but a single comma before a
// group of exactly three digits may be a thousands comma.
Join joinAt(const QString &text, int start, int end)
{
    if (start == 0 || end >= text.size() || !isDigit(text.at(start - 1)) || !isDigit(text.at(end)))
        return Join::Together;
    if (end - start != 1 || text.at(start) != QLatin1Char(','))
        return Join::Apart;
    int digits = 0;
    while (end + digits < text.size() && isDigit(text.at(end + digits)))
        ++digits;
    return digits == 3 ? Join::AsKey : Join::Apart;
}

// One piece of an answer between separators, and how it joins the piece
// before it.
struct Piece
{
    QString text;
    Join join;
};

// The pieces of an answer between the separators a user types (commas,
// semicolons, the enumeration comma, full-width or not, blanks and the bars
// of a stored answer), each without a final full stop and with its decimal
// numbers by value: these separators only set pieces apart. A '.' inside a
// piece ("0.70") stays.
QList<Piece> answerPieces(const QString &text, TenSign ten)
{
    static const QRegularExpression separators(QStringLiteral("(?:\\|\\||[,;\u3001 ])+"));
    const QString folded = comparable(text, ten);
    QList<Piece> pieces;
    Join join = Join::Together;
    int start = 0;
    const auto take = [&](int end) {
        QString piece = folded.mid(start, end - start);
        if (piece.endsWith(QLatin1Char('.')) || piece.endsWith(QChar(0x3002)))
            piece.chop(1);
        if (piece.isEmpty())
            return;
        pieces.append({byValue(piece), join});
        join = Join::Together;
    };
    QRegularExpressionMatchIterator matches = separators.globalMatch(folded);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        take(match.capturedStart());
        join = std::max(join, joinAt(folded, match.capturedStart(), match.capturedEnd()));
        start = match.capturedEnd();
    }
    take(folded.size());
    return pieces;
}

// Pieces run together, but for a comma between two numbers that stay
// apart: always, or where the key, as far as it is given, has one.
void appendPiece(QString &joined, const Piece &piece, const QString &key = QString())
{
    const bool keyParts = joined.size() < key.size() && key.at(joined.size()) == QLatin1Char(',');
    if (!joined.isEmpty() && (piece.join == Join::Apart || (piece.join == Join::AsKey && keyParts)))
        joined += QLatin1Char(',');
    joined += piece.text;
}

// The blanks of a stored answer, where the answer line parts them, each as
// its pieces run together; a thousands comma of the key is one.
QStringList storedBlanks(const QString &stored, TenSign ten)
{
    QStringList blanks;
    for (const QString &blank : PlainCellBase::answerParts(stored)) {
        QString joined;
        for (const Piece &piece : answerPieces(blank, ten))
            appendPiece(joined, piece);
        if (!joined.isEmpty())
            blanks << joined;
    }
    return blanks;
}

// The typed pieces, in order, run together into each blank in turn: a blank
// ends only where the user put a separator, and two numbers stay apart
// within a blank as they do in the stored one.
bool readsAs(const QString &typed, const QString &stored, TenSign ten)
{
    const QList<Piece> given = answerPieces(typed, ten);
    int next = 0;
    for (const QString &blank : storedBlanks(stored, ten)) {
        QString joined;
        while (joined.size() < blank.size() && next < given.size())
            appendPiece(joined, given.at(next++), blank);
        if (joined != blank)
            return false;
    }
    return !given.isEmpty() && next == given.size();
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
        // A paste shows its plain text, which is what is judged and kept: a
        // page's raised "10⁹" would show, judged as the 109 it gives.
        plain.answerBox->setAcceptRichText(false);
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
    keyed = QuestionKind::hasAnswerKey(*question);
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

bool PlainCellBase::typedAnswerIsRight(const QString &typed, const QString &stored)
{
    if (readsAs(typed, stored, TenSign::Number))
        return true;
    // The sign Ⅹ is 10 and the letter X alike, though the letter is not 10.
    const auto tenSign = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return numeralSignValue(c) == 10; });
    };
    return (tenSign(typed) || tenSign(stored)) && readsAs(typed, stored, TenSign::Letter);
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
    return judgedState(typedAnswerIsRight(text, answer));
}

int PlainCellBase::judgedState(bool right) const
{
    if (!keyed)
        return 3;
    return right ? 1 : 2;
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
