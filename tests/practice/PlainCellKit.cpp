/*
 * Helpers for the cell tests. They build the SQL that resets a question, read its stored state and
 * answer log back as short strings, and find a cell's child widgets by object name. They also
 * drive a cell as a user does: typing, Backspace and clicks on true/false options. The lookups
 * assume the named child exists.
 */
#include "PlainCellKit.h"

#include "SqlRow.h"
#include "TypeText.h"

#include <QRadioButton>

QStringList freshAnswer(int queId, const QString &answer)
{
    // Both statements are only returned; the caller runs them. Each quote in the answer is doubled
    // so the SQL literal stays whole: it's becomes 'it''s'. queId goes in as a bare number.
    return {QStringLiteral("update tQue set answer = '%1', userAnswer = NULL, userStatus = '0', userTime = NULL "
                           "where queId = %2")
                .arg(QString(answer).replace(QLatin1Char('\''), QLatin1String("''")))   // a quote of the answer doubled
                .arg(queId),
            QStringLiteral("delete from tQueLog where queId = %1").arg(queId)};
}

QString answerLog(int queId)
{
    // The inner select fixes the rowid order before group_concat joins the rows. Rows (1,A) and
    // (0,B) give "1:A 0:B". A row with a NULL answer makes a NULL term, which group_concat skips.
    // ifnull turns an empty log into "".
    return sqlRow(QStringLiteral("select ifnull(group_concat(userStatus || ':' || userAnswer, ' '), '') from "
                                 "(select userStatus, userAnswer from tQueLog where queId = ? and type = '001' "
                                 "order by rowid)"),
                  {queId})
        .value(0);
}

QString userColumns(int queId)
{
    // A row holding status 1 and answer A reads "1|A".
    return sqlRow(QStringLiteral("select userStatus, userAnswer from tQue where queId = ?"), {queId})
        .join(QLatin1Char('|'));
}

QString signalCalls(const QSignalSpy &spy)
{
    QStringList calls;
    // Only the first three arguments of each call are read. Two calls read "5|1|A;5|0|B".
    for (const QList<QVariant> &call : spy)
        calls << QStringLiteral("%1|%2|%3").arg(call.at(0).toInt()).arg(call.at(1).toInt()).arg(call.at(2).toString());
    return calls.join(QLatin1Char(';'));
}

QLabel *label(QWidget *cell, const char *name)
{
    return cell->findChild<QLabel *>(QLatin1String(name));
}

QPushButton *button(QWidget *cell, const char *name)
{
    return cell->findChild<QPushButton *>(QLatin1String(name));
}

QWidget *child(QWidget *cell, const char *name)
{
    return cell->findChild<QWidget *>(QLatin1String(name));
}

QTextEdit *answerBox(QWidget *cell)
{
    return cell->findChild<QTextEdit *>(QStringLiteral("textEdit_answer"));
}

void typeInto(QWidget *cell, const QString &keys)
{
    for (QChar key : keys) {
        // '<' is always a Backspace, so "ab<c" leaves "ac", and a literal '<' cannot be typed
        // through here.
        if (key == QLatin1Char('<'))
            QTest::keyClick(answerBox(cell), Qt::Key_Backspace);
        else
            typeText(answerBox(cell), QString(key));
    }
}

bool shown(QWidget *cell, const char *name)
{
    // The test is visibility relative to the cell, so it holds before the window is shown.
    return child(cell, name)->isVisibleTo(cell);
}

bool showActiveWindow(QWidget &window)
{
    window.resize(700, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    // False when the window does not become active within QTest's default wait.
    return QTest::qWaitForWindowActive(&window);
}

namespace {

QRadioButton *option(QWidget *cell, QChar letter)
{
    // Any letter but 'A' selects the second button.
    return cell->findChild<QRadioButton *>(letter == QLatin1Char('A') ? QStringLiteral("radioButton")
                                                                      : QStringLiteral("radioButton_2"));
}

} // namespace

void clickOption(QWidget *cell, QChar letter)
{
    QRadioButton *button = option(cell, letter);
    // The click lands at x = 8, half the button's height down, on the indicator rather than the
    // centre of the text.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
}

QString checkedOption(QWidget *cell)
{
    // A is tested before B; when neither is checked the result is "".
    for (QChar letter : {QLatin1Char('A'), QLatin1Char('B')}) {
        if (option(cell, letter)->isChecked())
            return letter;
    }
    return QString();
}
