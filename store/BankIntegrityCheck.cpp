#include "BankIntegrityCheck.h"

#include "BankConnection.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QStringList>

#include <sqlite3.h>

namespace {

// The checks' statements under way in this process.
QAtomicInt reading;

QString pragmaArgument(QString name)
{
    return QLatin1Char('\'') + name.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Damage, when the engine says a page is not what it should be; anything
// else (busy, out of memory) says nothing about the file.
BankIntegrityCheck::Outcome outcomeOf(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? BankIntegrityCheck::Damaged
                                                            : BankIntegrityCheck::Unknown;
}

// Runs sql and gives its rows' first column; false with error and findings
// set on failure.
bool readAll(QSqlQuery &query, const QString &sql, QStringList &rows, QSqlError &error, QString &findings)
{
    rows.clear();
    reading.ref();
    if (query.exec(sql)) {
        while (query.next())
            rows << query.value(0).toString();
    }
    error = query.lastError();
    query.finish();
    reading.deref();
    if (!error.isValid())
        return true;
    findings = QStringLiteral("%1:%2").arg(sql, error.text());
    return false;
}

} // namespace

bool BankIntegrityCheck::isReading()
{
    return reading.loadAcquire() > 0;
}

BankIntegrityCheck::Outcome BankIntegrityCheck::check(const QString &file, QString &findings,
                                                      const std::function<bool()> &stopped)
{
    findings.clear();
    BankConnection bank;
    if (!bank.open(file, true)) {
        findings = QStringLiteral("打开[%1]失败:%2").arg(file, bank.database().lastError().text());
        return Unknown;
    }
    QSqlQuery query(bank.database());
    const QString tablesSql = QStringLiteral("select name from sqlite_master where type = 'table'");
    QStringList tables;
    QSqlError error;
    if (!readAll(query, tablesSql, tables, error, findings))
        return outcomeOf(error);
    QStringList damage;
    for (const QString &table : qAsConst(tables)) {
        if (stopped()) {
            findings.clear();
            return Unknown;
        }
        const QString sql = QStringLiteral("PRAGMA integrity_check(%1)").arg(pragmaArgument(table));
        QStringList rows;
        if (!readAll(query, sql, rows, error, findings)) {
            if (outcomeOf(error) == Unknown) {
                if (damage.isEmpty())
                    return Unknown;
                break;
            }
            damage << findings;
        } else if (rows != QStringList{QStringLiteral("ok")}) {
            damage << QStringLiteral("[%1]%2").arg(table, rows.join(QLatin1Char(';')));
        }
    }
    if (damage.isEmpty())
        return Sound;
    findings = QStringLiteral("[%1]数据库已损坏:%2").arg(file, damage.join(QLatin1Char(';')));
    return Damaged;
}
