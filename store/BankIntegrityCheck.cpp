#include "BankIntegrityCheck.h"

#include "BankConnection.h"
#include "SQLiteCipherDriver.h"
#include "SqliteClass.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

namespace {

// The problems the pass over the whole file names at most: enough to say where.
const int namedProblems = 20;

QString pragmaArgument(QString name)
{
    return QLatin1Char('\'') + name.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The file as the engine reads it without its lock and without looking for
// changes: the check holds up no save, and no save stops the check.
QString unlockedName(const QString &file)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded)
           + QStringLiteral("?immutable=1");
}

// Damage, when the engine says a page is not what it should be; anything
// else (busy, stopped, out of memory) says nothing about the file.
BankIntegrityCheck::Outcome outcomeOf(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? BankIntegrityCheck::Damaged
                                                            : BankIntegrityCheck::Unknown;
}

// Runs sql and gives its rows' first column, each row's lines parted by
// ";"; false with error and findings set on failure.
bool readAll(QSqlQuery &query, const QString &sql, QStringList &rows, QSqlError &error, QString &findings)
{
    rows.clear();
    if (query.exec(sql)) {
        while (query.next())
            rows << query.value(0).toString().replace(QLatin1Char('\n'), QLatin1Char(';'));
    }
    error = query.lastError();
    query.finish();
    if (!error.isValid())
        return true;
    findings = QStringLiteral("%1:%2").arg(sql, error.text());
    return false;
}

// How many times the connection saw another write to the file; -1 with
// error set when it cannot tell (another program holds the file).
qint64 writesSeen(const QSqlDatabase &db, QSqlError &error)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA data_version")) && query.next())
        return query.value(0).toLongLong();
    error = query.lastError();
    return -1;
}

} // namespace

BankIntegrityCheck::BankIntegrityCheck(const QString &file)
    : file(file)
{
}

BankIntegrityCheck::Outcome BankIntegrityCheck::run(QString &findings)
{
    findings.clear();
    const ReadStop::Scope underStop(stopper);
    // Damage seen without the lock is the file's own only when nothing
    // wrote to it meanwhile: a connection that takes the lock as ever tells.
    BankConnection still;
    QSqlError error;
    const qint64 writesBefore = still.open(file, true) ? writesSeen(still.database(), error) : -1;
    if (writesBefore < 0) {
        findings = QStringLiteral("打开[%1]失败:%2").arg(file, error.isValid() ? error.text()
                                                                             : still.database().lastError().text());
        return Unknown;
    }
    BankConnection unlocked;
    if (!unlocked.open(unlockedName(file), true)) {
        findings = QStringLiteral("打开[%1]失败:%2").arg(file, unlocked.database().lastError().text());
        return Unknown;
    }
    if (!ReadStop::reading(unlocked.database().driver()->handle().value<sqlite3 *>()))
        return Unknown;
    QStringList damage;
    const Outcome seen = readPages(unlocked.database(), damage, findings);
    ReadStop::readEnded();
    if (stopper.isStopped()) {
        findings.clear();
        return Unknown;
    }
    if (seen != Damaged)
        return seen;
    if (writesSeen(still.database(), error) != writesBefore) {
        findings = QStringLiteral("[%1]检查时题库有写入,损坏有待再查:%2").arg(file, damage.join(QLatin1Char(';')));
        return Unknown;
    }
    findings = QStringLiteral("[%1]数据库已损坏:%2").arg(file, damage.join(QLatin1Char(';')));
    return Damaged;
}

BankIntegrityCheck::Outcome BankIntegrityCheck::readPages(const QSqlDatabase &db, QStringList &damage,
                                                          QString &findings)
{
    // The whole file at once: its free pages and its page accounting too.
    QSqlQuery query(db);
    QStringList rows;
    QSqlError error;
    QString wholeFile;
    if (readAll(query, QStringLiteral("PRAGMA integrity_check(%1)").arg(namedProblems), rows, error, findings)) {
        if (rows == QStringList{QStringLiteral("ok")})
            return Sound;
        wholeFile = rows.join(QLatin1Char(';'));
    } else if (outcomeOf(error) == Unknown) {
        return Unknown;
    } else {
        wholeFile = findings;
    }
    // The tables it is in, for the log; else it is in no table's pages.
    QStringList tables;
    if (readAll(query, QStringLiteral("select name from sqlite_master where type = 'table'"), tables, error,
                findings)) {
        for (const QString &table : qAsConst(tables)) {
            if (stopper.isStopped())
                break;
            const QString sql = QStringLiteral("PRAGMA integrity_check(%1)").arg(pragmaArgument(table));
            if (!readAll(query, sql, rows, error, findings)) {
                if (outcomeOf(error) == Unknown)
                    break;
                damage << findings;
            } else if (rows != QStringList{QStringLiteral("ok")}) {
                damage << QStringLiteral("[%1]%2").arg(table, rows.join(QLatin1Char(';')));
            }
        }
    }
    if (damage.isEmpty())
        damage << wholeFile;
    return Damaged;
}

int BankIntegrityCheck::checkBackup(QString &subjectName)
{
    const ReadStop::Scope underStop(stopper);
    return SqliteClass::instance()->checkBackup(file, subjectName);
}

void BankIntegrityCheck::stop()
{
    stopper.stop();
}
