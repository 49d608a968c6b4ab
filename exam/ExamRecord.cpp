/*
 * Writes an exam record's counts as "total/right/unanswered" text, reads that text back, and
 * stores the record as a row through the shared store.
 */
#include "ExamRecord.h"

#include "SqliteClass.h"
#include "SqliteData.h"

#include <QDebug>
#include <QStringList>

QString ExamRecord::countsText() const
{
    return QStringLiteral("%1/%2/%3").arg(total).arg(right).arg(unanswered);
}

bool ExamRecord::readCounts(const QString &text)
{
    // "20/15/3" gives total 20, right 15 and unanswered 3, while "20/15" is refused.
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return false;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return false;
    }
    // The counts are assigned only after all three parsed, so a failure leaves them unchanged.
    total = numbers[0];
    right = numbers[1];
    unanswered = numbers[2];
    return true;
}

int ExamRecord::insert() const
{
    SqliteData row;
    row.text2 = QString::number(kind);
    row.text3 = report;
    row.text4 = countsText();
    row.dateTime = takenAt;
    SqliteClass *store = SqliteClass::instance();
    // The store's result is passed on as it is.
    const int result = store->InsertExamTable(&row);
    if (result == -1)
        qDebug().noquote() << store->lastErrorText();
    return result;
}
