#pragma once

#include <QString>
#include <QVector>

// The examiners' verdicts on typed fill-in answers, the judge's guard: one
// row a line, four columns parted by a tab: the stored answer, the typed
// answer, "right" or "wrong", and why. In the two answers "\uXXXX",
// "\UXXXXXXXX", "\t", "\n" and "\\" are escapes. Empty lines and lines
// starting with "#" are comments.
class ExaminerVerdicts
{
public:
    struct Row {
        int line = 0;
        QString stored;
        QString typed;
        bool right = false;
        QString why;
    };

    explicit ExaminerVerdicts(const QString &path);

    // Why the file could not be read or a line of it is no row; empty when
    // every line was read.
    QString error() const { return failure; }
    const QVector<Row> &rows() const { return read; }

    // An answer as the file writes it, its escapes read.
    static QString unescaped(const QString &written, bool *ok = nullptr);

private:
    bool readLine(const QString &text, int line);

    QString failure;
    QVector<Row> read;
};
