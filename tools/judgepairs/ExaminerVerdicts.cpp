/*
 * Loads the verdict table through readDataLines: the constructor hands each line to readLine,
 * which splits it at tabs, reads the escapes of both answers with unescaped and appends a Row. The
 * first line that is no row sets failure and stops the reading, and an unreadable file sets it
 * from readDataLines' message. rows() keeps the rows read before any failing line.
 */
#include "ExaminerVerdicts.h"

#include "DataLines.h"

#include <QStringList>

ExaminerVerdicts::ExaminerVerdicts(const QString &path)
{
    const QString unread = readDataLines(path, [this](const QString &text, int line) { return readLine(text, line); });
    if (!unread.isEmpty())
        failure = unread;
}

bool ExaminerVerdicts::readLine(const QString &text, int line)
{
    const QStringList columns = text.split(QLatin1Char('\t'));
    bool storedRead = false;
    bool typedRead = false;
    Row row;
    row.line = line;
    if (columns.size() == 4) {
        row.stored = unescaped(columns.at(0), &storedRead);
        row.typed = unescaped(columns.at(1), &typedRead);
        row.right = columns.at(2) == QLatin1String("right");
        row.why = columns.at(3);
    }
    const bool verdict = columns.size() == 4 && (row.right || columns.at(2) == QLatin1String("wrong"));
    if (!verdict || !storedRead || !typedRead || row.why.isEmpty()) {
        failure = QStringLiteral("line %1: no row of stored, typed, right|wrong and why: %2").arg(line).arg(text);
        return false;
    }
    read.append(row);
    return true;
}

QString ExaminerVerdicts::unescaped(const QString &written, bool *ok)
{
    QString text;
    bool read = true;
    for (int i = 0; i < written.size(); ++i) {
        const QChar c = written.at(i);
        const QChar escape = i + 1 < written.size() ? written.at(i + 1) : QChar();
        if (c != QLatin1Char('\\')) {
            text += c;
        } else if (escape == QLatin1Char('t') || escape == QLatin1Char('n') || escape == QLatin1Char('\\')) {
            text += escape == QLatin1Char('t') ? QLatin1Char('\t') : escape == QLatin1Char('n') ? QLatin1Char('\n') : c;
            ++i;
        } else if (escape == QLatin1Char('u') || escape == QLatin1Char('U')) {
            const int digits = escape == QLatin1Char('u') ? 4 : 8;
            bool hex = false;
            const uint code = written.mid(i + 2, digits).toUInt(&hex, 16);
            read = read && hex && i + 2 + digits <= written.size() && code <= 0x10FFFF;
            text += QString::fromUcs4(&code, 1);
            i += 1 + digits;
        } else {
            // An unknown escape, or a backslash at the end, fails the answer; the backslash is
            // dropped.
            read = false;
        }
    }
    if (ok)
        *ok = read;
    return text;
}
