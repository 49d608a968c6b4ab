#include "SqliteClass.h"

#include "BankFileSteps.h"
#include "BuiltinPassphrase.h"
#include "ProgramLock.h"
#include "ReadStop.h"
#include "SQLiteCipherDriver.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QAtomicInt checkCount;

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo left(a);
    const QFileInfo right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return left.absoluteFilePath() == right.absoluteFilePath();
}

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString folderOf(const QString &file)
{
    return QFileInfo(file).absolutePath();
}

bool openToRead(QFile &source, QString &error)
{
    if (source.open(QIODevice::ReadOnly))
        return true;
    error = QStringLiteral("读取[%1]失败:%2").arg(source.fileName(), source.errorString());
    return false;
}

// Copies the rest of source with every write checked and the data on disk
// before it returns, so a full disk or a size limit fails the copy instead
// of leaving a short file behind a success.
bool copyChecked(QFile &source, const QString &to, QString &error)
{
    const QString from = source.fileName();
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        error = QStringLiteral("创建[%1]失败:%2").arg(to, reasonOf(errno));
        return false;
    }
    int failure = 0;
    for (;;) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty()) {
            if (source.error() != QFileDevice::NoError) {
                error = QStringLiteral("读取[%1]失败:%2").arg(from, source.errorString());
                failure = EIO;
            }
            break;
        }
        if ((failure = BankFileSteps::write(out, to, chunk.constData(), chunk.size())) != 0)
            break;
    }
    if (failure == 0)
        failure = BankFileSteps::syncFile(out, to);
    if (::close(out) != 0 && failure == 0)
        failure = errno;
    if (failure == 0)
        return true;
    if (error.isEmpty())
        error = QStringLiteral("写入[%1]失败:%2").arg(to, reasonOf(failure));
    BankFileSteps::remove(to);
    return false;
}

bool copyChecked(const QString &from, const QString &to, QString &error)
{
    QFile source(from);
    return openToRead(source, error) && copyChecked(source, to, error);
}

// A second name for the content of from: a hard link, or where the file
// system has none (or to is on another one) a synced copy. An existing to
// is never replaced.
bool keepCopy(const QString &from, const QString &to, QString &error)
{
    const int linked = BankFileSteps::link(from, to);
    if (linked == 0)
        return true;
    if (linked != EXDEV && linked != EPERM && linked != EOPNOTSUPP && linked != EMLINK && linked != ENOSYS) {
        error = QStringLiteral("保留[%1]为[%2]失败:%3").arg(from, to, reasonOf(linked));
        return false;
    }
    return copyChecked(from, to, error);
}

bool syncFolder(const QString &folder, QString &error)
{
    const int failure = BankFileSteps::syncFolder(folder);
    if (failure != 0)
        error = QStringLiteral("同步目录[%1]失败:%2").arg(folder, reasonOf(failure));
    return failure == 0;
}

bool renamed(int failure, const QString &from, const QString &to, QString &error)
{
    if (failure != 0)
        error = QStringLiteral("移动[%1]到[%2]失败:%3").arg(from, to, reasonOf(failure));
    return failure == 0;
}

bool renameOver(const QString &from, const QString &to, QString &error)
{
    // rename(2) only: a copy fallback could leave a short file in to.
    return renamed(BankFileSteps::rename(from, to), from, to, error);
}

// renameOver for a new bank file: locked before it is there, so that no
// other program opens it at bankFile, and holding this program's lock on the
// bank once it is.
bool placeOver(const QString &staged, const QString &bankFile, QString &error)
{
    const int failure =
        ProgramLock::placeBank(staged, bankFile, [&] { return BankFileSteps::rename(staged, bankFile); });
    if (failure == EBUSY) {
        error = SqliteClass::heldElsewhereText(bankFile);
        return false;
    }
    return renamed(failure, staged, bankFile, error);
}

// Puts a second name of source in the place of bankFile by way of staged,
// in one rename, and syncs the folder. source stays.
bool putInPlace(const QString &source, const QString &staged, const QString &bankFile, QString &error)
{
    if (!keepCopy(source, staged, error))
        return false;
    if (!placeOver(staged, bankFile, error)) {
        BankFileSteps::remove(staged);
        return false;
    }
    return syncFolder(folderOf(bankFile), error);
}

QString journalOf(const QString &file)
{
    return file + QStringLiteral("-journal");
}

// Runs read on a read-only connection of its own to the bank file, keyed
// with the built-in phrase; the store's connection is not touched. Under the
// thread's ReadStop: a stop ends the read at once. The failure's text, or
// empty.
template<typename Read>
QString readOnItsOwn(const QString &file, Read read)
{
    const QString name = QStringLiteral("bankcheck-%1").arg(checkCount.fetchAndAddRelaxed(1));
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, name);
        db.setDatabaseName(file);
        db.setPassword(QString::fromLatin1(builtinPassphrase));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            failure = QStringLiteral("打开[%1]数据库失败:%2").arg(file, db.lastError().text());
        } else if (!ReadStop::reading(db.driver()->handle().value<sqlite3 *>())) {
            failure = QStringLiteral("[%1]的读取已停止.").arg(file);
        } else {
            {
                QSqlQuery query(db);
                failure = read(query);
            }
            ReadStop::readEnded();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

// Where the swaps keep a bank, all beside it, so that no copy can reach
// another subject: the new one before it is put in place, the old one after
// (restore, install), and the repair's copy of the bank it replaced. Newest
// first, whether there or not.
QStringList keptCopiesOf(const QString &bankFile)
{
    const QFileInfo bank(bankFile);
    const QDir folder = bank.absoluteDir();
    QStringList names{bank.fileName() + QStringLiteral(".new"), bank.fileName() + QStringLiteral(".old"),
                      SqliteClass::repairLeftoverName()};
    names << folder.entryList({bank.fileName() + QStringLiteral(".*.bak")}, QDir::Files);
    QFileInfoList copies;
    for (const QString &name : qAsConst(names))
        copies << QFileInfo(folder.filePath(name));
    std::stable_sort(copies.begin(), copies.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo &copy : qAsConst(copies))
        paths << copy.filePath();
    return paths;
}

} // namespace

QString SqliteClass::backupFile(const QString &bankFile)
{
    return QFileInfo(bankFile).dir().filePath(backupFileName());
}

QString SqliteClass::heldElsewhereText(const QString &bankFile)
{
    return QStringLiteral("[%1]已在另一个程序中打开.").arg(bankFile);
}

int SqliteClass::makeMissingBank(const QString &bankFile)
{
    const QString target = ProgramLock::bankFileTarget(bankFile);
    const QString staged = target + QStringLiteral(".part");
    // Left by a run that was cut off; what cannot be removed (a folder) keeps
    // the bank from being made.
    if (const int left = BankFileSteps::remove(staged))
        return left;
    const int made = ::open(QFile::encodeName(staged).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (made < 0)
        return errno;
    ::close(made);
    const int failure = ProgramLock::placeBank(staged, target, [&] {
        return QFileInfo::exists(target) ? EEXIST : BankFileSteps::rename(staged, target);
    });
    if (failure != 0)
        BankFileSteps::remove(staged);
    return failure;
}

QString SqliteClass::asideName(const QString &bankFile)
{
    // A name handed out is taken before its file is there: one swap may ask
    // twice within the second (the old bank and a leftover copy).
    static QMutex givenLock;
    static QSet<QString> given;
    const QMutexLocker locker(&givenLock);
    const QString stem =
        bankFile + QLatin1Char('.') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString kept = stem + QStringLiteral(".bak");
    for (int n = 1; given.contains(kept) || QFileInfo::exists(kept) || QFileInfo::exists(journalOf(kept)); ++n)
        kept = stem + QStringLiteral("-%1.bak").arg(n);
    given.insert(kept);
    return kept;
}

int SqliteClass::checkBankFile(const QString &file)
{
    const QFileInfo info(file);
    QString failure;
    if (!info.exists())
        failure = QStringLiteral("缺少[%1]数据库文件.").arg(file);
    else if (!info.isFile() || info.size() == 0)
        // The engine would take an empty file for an empty bank.
        failure = QStringLiteral("[%1]不是数据库文件.").arg(file);
    else
        failure = readOnItsOwn(file, [&file](QSqlQuery &query) {
            if (!query.exec(QStringLiteral("PRAGMA quick_check")))
                return QStringLiteral("PRAGMA quick_check:%1").arg(query.lastError().text());
            QStringList findings;
            while (query.next())
                findings << query.value(0).toString();
            if (query.lastError().isValid())
                return QStringLiteral("PRAGMA quick_check:%1").arg(query.lastError().text());
            if (findings != QStringList{QStringLiteral("ok")})
                return QStringLiteral("[%1]数据库已损坏:%2").arg(file, findings.join(QLatin1Char(';')));
            return QString();
        });
    if (failure.isEmpty())
        return 0;
    setLastError(failure);
    return -1;
}

int SqliteClass::readBankSubject(const QString &file, QString &code, QString *name)
{
    const QString sql = QStringLiteral("select value, memo from sysConfig where key = 'sysTypeISN'");
    QString foundCode;
    QString foundName;
    const QString failure = readOnItsOwn(file, [&](QSqlQuery &query) {
        if (!query.exec(sql))
            return QStringLiteral("%1:%2").arg(sql, query.lastError().text());
        if (query.next()) {
            foundCode = query.value(0).toString();
            foundName = query.value(1).toString();
        }
        if (query.lastError().isValid())
            return QStringLiteral("%1:%2").arg(sql, query.lastError().text());
        return QString();
    });
    if (!failure.isEmpty()) {
        setLastError(QStringLiteral("[%1]%2").arg(file, failure));
        return -1;
    }
    code = foundCode;
    if (name)
        *name = foundName.isEmpty() ? foundCode : foundName;
    return 0;
}

int SqliteClass::checkBankSubject(const QString &file, const QString &bankFile)
{
    QString theirs;
    QString ours;
    if (readBankSubject(file, theirs) != 0 || readBankSubject(bankFile, ours) != 0)
        return -1;
    if (theirs == ours)
        return 0;
    setLastError(QStringLiteral("[%1]属于科目[%2],[%3]属于科目[%4].").arg(file, theirs, bankFile, ours));
    return 1;
}

int SqliteClass::answeredQuestions(const QString &file)
{
    const QString sql = QStringLiteral("select count(*) from tQue where IsDel != '1' and userStatus != '0'");
    int answered = -1;
    const QString failure = readOnItsOwn(file, [&](QSqlQuery &query) {
        if (!query.exec(sql) || !query.next())
            return QStringLiteral("%1:%2").arg(sql, query.lastError().text());
        answered = query.value(0).toInt();
        return QString();
    });
    if (failure.isEmpty())
        return answered;
    setLastError(QStringLiteral("[%1]%2").arg(file, failure));
    return -1;
}

QStringList SqliteClass::soundCopies(const QStringList &files, QStringList &subjects)
{
    QStringList sound;
    for (const QString &file : files) {
        QString subject;
        if (!QFileInfo(file).isFile() || checkBankFile(file) != 0 || readBankSubject(file, subject) != 0)
            continue;
        sound << file;
        if (!subjects.contains(subject))
            subjects << subject;
    }
    return sound;
}

int SqliteClass::backupSubject(const QString &backup, const QString &bankFile)
{
    QString ours;
    if (readBankSubject(bankFile, ours) == 0)
        return checkBankSubject(backup, bankFile);
    QString theirs;
    if (readBankSubject(backup, theirs) != 0)
        return -1;
    // The staged copy is the backup's own or a download's: it tells nothing
    // of the bank that was here.
    QStringList copies = keptCopiesOf(bankFile);
    copies.removeAll(bankFile + QStringLiteral(".new"));
    QStringList subjects;
    soundCopies(copies, subjects);
    const bool seen = subjects.removeAll(theirs) > 0;
    if (!subjects.isEmpty()) {
        setLastError(QStringLiteral("[%1]属于科目[%2],[%3]旁的副本属于科目[%4].")
                         .arg(backup, theirs, bankFile, subjects.join(QLatin1Char(','))));
        return 1;
    }
    if (seen)
        return 0;
    setLastError(QStringLiteral("[%1]的科目无法读取,[%2]属于科目[%3].").arg(bankFile, backup, theirs));
    return 2;
}

int SqliteClass::checkBackup(const QString &bankFile, QString &subjectName)
{
    const QString backup = backupFile(bankFile);
    QString code;
    if (checkBankFile(backup) != 0 || readBankSubject(backup, code, &subjectName) != 0)
        return -1;
    return backupSubject(backup, bankFile);
}

int SqliteClass::restoreBackup(const QString &bankFile, bool offeredForUnusableBank)
{
    const QString backup = backupFile(bankFile);
    const int subject = backupSubject(backup, bankFile);
    if (subject != 0 && !(subject == 2 && offeredForUnusableBank))
        return subject;
    // The offer told the user that the bank cannot be used, not that it
    // goes: whatever it reads like now, it is kept. Elsewhere a damaged bank
    // still holds the user's records: it goes only by hand.
    const QFileInfo bank(bankFile);
    const QString keepOldAs = bank.isFile() && bank.size() > 0 && (offeredForUnusableBank || checkBankFile(bankFile) != 0)
        ? asideName(bankFile)
        : QString();
    if (replaceBankFile(bankFile, backup, keepOldAs) != 0)
        return -1;
    if (!keepOldAs.isEmpty())
        qInfo().noquote() << QStringLiteral("[%1]已保留为[%2].").arg(bankFile, keepOldAs);
    return 0;
}

int SqliteClass::removeLeftover(const QString &copy, const QString &bankFile)
{
    if (!QFileInfo::exists(copy) && !QFileInfo::exists(journalOf(copy)))
        return 0;
    // Left by a run that was cut off. It goes only when it is not the last
    // good copy: the bank in place is sound, or the copy is not; else it
    // stays under a name of its own.
    if (QFileInfo::exists(copy) && checkBankFile(bankFile) != 0 && checkBankFile(copy) == 0) {
        const QString kept = asideName(bankFile);
        QString error;
        if (!renameOver(copy, kept, error) || !syncFolder(folderOf(kept), error)) {
            setLastError(error);
            return -1;
        }
        qInfo().noquote() << QStringLiteral("[%1]未通过校验,完好的[%2]保留为[%3].").arg(bankFile, copy, kept);
    }
    for (const QString &file : {copy, journalOf(copy)}) {
        const int failure = QFileInfo::exists(file) ? BankFileSteps::remove(file) : 0;
        if (failure != 0) {
            setLastError(QStringLiteral("删除[%1]失败:%2").arg(file, reasonOf(failure)));
            return -1;
        }
    }
    return 0;
}

int SqliteClass::replaceBankFile(const QString &bankFile, const QString &newFile, const QString &keepOldAs)
{
    const StoreLocker locker(storeMutex);
    if (checkBankFile(newFile) != 0)
        return -1;
    if (!keepOldAs.isEmpty() && (QFileInfo::exists(keepOldAs) || QFileInfo::exists(journalOf(keepOldAs)))) {
        setLastError(QStringLiteral("[%1]已存在.").arg(keepOldAs));
        return -1;
    }

    // The copy goes beside the bank so that it is put in place by a rename.
    const QString staged = bankFile + QStringLiteral(".new");
    const QString aside = keepOldAs.isEmpty() ? bankFile + QStringLiteral(".old") : keepOldAs;
    if (removeLeftover(staged, bankFile) != 0 || (keepOldAs.isEmpty() && removeLeftover(aside, bankFile) != 0))
        return -1;
    QString error;
    if (!copyChecked(newFile, staged, error)) {
        setLastError(error);
        return -1;
    }
    if (checkBankFile(staged) != 0) {
        BankFileSteps::remove(staged);
        return -1;
    }

    const bool wasOpen = connection.isOpen() && sameFile(connection.databaseName(), bankFile);
    const QString password = connection.password();
    if (wasOpen)
        connection.close();

    // The old bank is never moved: it keeps its place until one rename puts
    // the new one over it, and a second name holds it from before that.
    const QString journal = journalOf(bankFile);
    const bool hadOld = QFileInfo::exists(bankFile);
    const bool hadJournal = QFileInfo::exists(journal);
    bool keptOld = false;
    bool keptJournal = false;
    bool journalGone = false;
    bool placed = false;
    const auto swap = [&] {
        if (hadOld && !(keptOld = keepCopy(bankFile, aside, error)))
            return false;
        // The journal belongs to the old file: left here, the engine would
        // roll it into the new one.
        if (hadJournal) {
            if (!(keptJournal = keepCopy(journal, journalOf(aside), error)))
                return false;
            const int failure = BankFileSteps::remove(journal);
            if (failure != 0) {
                error = QStringLiteral("删除[%1]失败:%2").arg(journal, reasonOf(failure));
                return false;
            }
            journalGone = true;
        }
        // The kept names are on disk before the bank changes.
        if (!syncFolder(folderOf(aside), error) || !placeOver(staged, bankFile, error))
            return false;
        placed = true;
        if (!syncFolder(folderOf(bankFile), error))
            return false;
        const int reopened = wasOpen ? openFile(bankFile, password) : 2;
        if (reopened != 2) {
            error = reopened == 3 ? heldElsewhereText(bankFile)
                                  : QStringLiteral("打开[%1]数据库失败:%2").arg(bankFile, connection.lastError().text());
            return false;
        }
        return true;
    };

    if (swap()) {
        if (keepOldAs.isEmpty()) {
            // The new bank is in place and checked: the old one may go.
            QString cleanup;
            if (BankFileSteps::remove(aside) != 0 || (keptJournal && BankFileSteps::remove(journalOf(aside)) != 0)
                || !syncFolder(folderOf(aside), cleanup))
                qWarning().noquote() << QStringLiteral("清理[%1]失败.%2").arg(aside, cleanup);
        }
        return 0;
    }

    // Back to the old file, open again when it was.
    if (connection.isOpen())
        connection.close();
    QString undo;
    bool oldInPlace = !placed;
    if (!placed)
        BankFileSteps::remove(staged);
    else if (hadOld)
        oldInPlace = putInPlace(aside, staged, bankFile, undo);
    else
        oldInPlace = BankFileSteps::remove(bankFile) == 0 && syncFolder(folderOf(bankFile), undo);
    if (journalGone && oldInPlace)
        oldInPlace = keepCopy(journalOf(aside), journal, undo);
    if (oldInPlace) {
        if (keptOld)
            BankFileSteps::remove(aside);
        if (keptJournal)
            BankFileSteps::remove(journalOf(aside));
        syncFolder(folderOf(aside), undo);
    } else {
        // Never lost: the old bank stays under its second name.
        error += QStringLiteral(" 旧数据库保留在[%1]. %2").arg(aside, undo);
    }
    // openFile opens nothing that another program holds there now.
    if (wasOpen)
        openFile(bankFile, password);
    setLastError(error);
    return -1;
}

int SqliteClass::copyBankFile(const QString &target)
{
    const StoreLocker locker(storeMutex);
    if (!connection.isOpen()) {
        setLastError(QStringLiteral("数据库未打开."));
        return -1;
    }
    const QString bankFile = connection.databaseName();
    if (sameFile(bankFile, target)) {
        setLastError(QStringLiteral("[%1]是打开的数据库.").arg(target));
        return -1;
    }
    // Other threads are held off by the lock; a transaction of this thread's
    // own would still be half in the file.
    sqlite3 *handle = connection.driver()->handle().value<sqlite3 *>();
    if (handle && !sqlite3_get_autocommit(handle)) {
        setLastError(QStringLiteral("数据库正在写入,不能复制."));
        return -1;
    }

    const QFileInfo targetInfo(target);
    const QString staged = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
        + QStringLiteral(".part");
    // Left by a run that was cut off; the copy in place stays.
    BankFileSteps::remove(staged);
    QString error;
    // Opened before the read transaction and closed after it: closing any
    // descriptor of the file drops every lock this process holds on it.
    QFile source(bankFile);
    if (!openToRead(source, error)) {
        setLastError(error);
        return -1;
    }
    // The read transaction's shared lock keeps every writer, another program
    // on the bank too, from the file until the copy is whole: the copy is one
    // moment of the bank.
    if (runStatement(QStringLiteral("BEGIN")) != 0)
        return -1;
    const bool copied = firstInt(QStringLiteral("select count(*) from sqlite_master"), {}, 0) >= 0
        && copyChecked(source, staged, error);
    runStatement(QStringLiteral("COMMIT"));
    source.close();
    if (!copied) {
        if (!error.isEmpty())
            setLastError(error);
        return -1;
    }
    if (checkBankFile(staged) != 0) {
        BankFileSteps::remove(staged);
        return -1;
    }
    // rename(2) replaces target in one step: readers see the old copy or the
    // new one, never a part; the folder sync puts the new name on disk too.
    if (!renameOver(staged, target, error)) {
        setLastError(error);
        BankFileSteps::remove(staged);
        return -1;
    }
    if (!syncFolder(targetInfo.absolutePath(), error)) {
        setLastError(error);
        return -1;
    }
    return 0;
}

void SqliteClass::recoverBankFile(const QString &bankFile)
{
    const QFileInfo bank(bankFile);
    if (bank.exists() && !(bank.isFile() && bank.size() == 0))
        return;
    const QString errorBefore = lastError;
    QStringList subjects;
    QStringList sound = soundCopies(keptCopiesOf(bankFile), subjects);
    // Copies of two subjects: which one the folder held is not known.
    if (subjects.size() > 1) {
        qWarning().noquote() << QStringLiteral("数据库[%1]缺失,其副本属于不同科目(%2),未恢复.")
                                    .arg(bankFile, subjects.join(QLatin1Char(',')));
        sound.clear();
    }
    for (const QString &copy : qAsConst(sound)) {
        // A journal beside no bank belongs to none of the copies.
        const QString journal = journalOf(bankFile);
        QString error;
        if (QFileInfo::exists(journal) && !renameOver(journal, journal + QStringLiteral(".stale"), error)) {
            qWarning().noquote() << error;
            break;
        }
        const QString staged = bankFile + QStringLiteral(".part");
        BankFileSteps::remove(staged);
        if (putInPlace(copy, staged, bankFile, error)) {
            qInfo().noquote() << QStringLiteral("数据库[%1]缺失,已由[%2]恢复.").arg(bankFile, copy);
            break;
        }
        qWarning().noquote() << QStringLiteral("数据库[%1]无法由[%2]恢复:%3").arg(bankFile, copy, error);
    }
    lastError = errorBefore;
}
