/*
 * Reads and writes the bank's question types, system settings, the ConfigTable rows, the exam
 * records kept in that same table, and the exam outline, all as SqliteClass methods. Most methods
 * take storeMutex first and then run one bound query through readRows, runQuery or runStatement,
 * returning 0 on success and -1 on failure. Question types live in heap records held by
 * questionTypes: loadQuestionTypes refreshes them and questionType hands out pointers to them.
 * Exam records carry their number in V5, while settings rows that were updated carry V5 "0", and
 * examRecordList skips those.
 */
#include "SqliteClass.h"
#include "StoreValues.h"

#include "ExamOutlineData.h"
#include "QueTypeData.h"
#include "SqliteData.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

using namespace storevalues;

namespace {

// Maps a row by column position (id, name, memo, column4, column5, exam count), so it depends on
// tQueType's column order, since the rows come from select *.
QueTypeData questionTypeRecord(const QVariantList &row)
{
    QueTypeData type;
    type.queTypeId = row.value(0).toInt();
    type.queTypeName = row.value(1).toString();
    type.memo = row.value(2).toString();
    type.column4 = row.value(3).toInt();
    type.column5 = row.value(4).toInt();
    type.examCount = row.value(5).toInt();
    return type;
}

} // namespace

int SqliteClass::loadQuestionTypes()
{
    // Rows go into a local map first, so a failed read returns -1 before questionTypes is touched.
    QMap<int, QueTypeData> loaded;
    if (readRows(QStringLiteral("select * from tQueType"), {},
                 [&loaded](const Row &row) {
                     // A later row with the same code takes the key.
                     const QueTypeData type = questionTypeRecord(row);
                     loaded.insert(type.queTypeId, type);
                     return true;
                 })
        != 0)
        return -1;
    // Questions that are still held point to the records: they are updated
    // in place, and those of types the bank no longer has are kept aside
    // until the store goes.
    const StoreLocker locker(storeMutex);
    // erase returns the next position, so the iterator is only advanced when the entry is kept.
    for (auto held = questionTypes.begin(); held != questionTypes.end();) {
        if (loaded.contains(held.key())) {
            ++held;
        } else {
            // The record is moved to retiredTypes rather than deleted, so a pointer that
            // questionType already returned stays valid.
            retiredTypes << held.value();
            held = questionTypes.erase(held);
        }
    }
    for (auto type = loaded.cbegin(); type != loaded.cend(); ++type) {
        // Assigning through held keeps each record's address, so earlier callers see the new
        // values; a type new to the bank gets a fresh heap record owned by questionTypes.
        if (QueTypeData *held = questionTypes.value(type.key()))
            *held = type.value();
        else
            questionTypes.insert(type.key(), new QueTypeData(type.value()));
    }
    return 0;
}

// out becomes null for a type that is not loaded, and the result is 0 either way.
int SqliteClass::questionType(QueTypeData *&out, int queTypeId)
{
    const StoreLocker locker(storeMutex);
    out = questionTypes.value(queTypeId);
    return 0;
}

// Appends to out without clearing it; ids arrive in ascending order.
int SqliteClass::questionTypesInBank(QList<int> &out)
{
    const StoreLocker locker(storeMutex);
    // The types that some group has, each found by the first such group:
    // joining every group would read (and decrypt) the whole group table.
    if (readRows(QStringLiteral("select DISTINCT b.queTypeId,b.queTypeName from tQueType b where exists "
                                "(select 1 from tCateList a where a.queTypeId = b.queTypeId) ORDER BY b.queTypeId "),
                 {},
                 [&](const Row &row) {
                     out.append(row.value(0).toInt());
                     return true;
                 })
        != 0)
        return -1;
    // The first case type (3 or 4) is shown after all the others.
    for (int i = 0; i < out.size(); ++i) {
        // Only the first 3 or 4 found moves to the end, so [1,2,3,4,5] becomes [1,2,4,5,3], and 4
        // stays in its place.
        if (out.at(i) == 3 || out.at(i) == 4) {
            out.append(out.takeAt(i));
            break;
        }
    }
    return 0;
}

// memo is left as it was when no row matches, and the result is still 0.
int SqliteClass::questionTypeMemo(QString &memo, int queTypeId)
{
    const StoreLocker locker(storeMutex);
    QSqlQuery query = newQuery();
    if (!runQuery(query, QStringLiteral("select memo from tQueType where queTypeId = ?"), {numberText(queTypeId)}))
        return -1;
    if (query.next())
        memo = query.value(0).toString();
    return 0;
}

bool SqliteClass::hasQuestionType(int queTypeId)
{
    const StoreLocker locker(storeMutex);
    QSqlQuery query = newQuery();
    if (!runQuery(query, QStringLiteral("select queTypeId from tCateList where queTypeId= ?"), {numberText(queTypeId)})) {
        // No error result of its own: logged, and the type counts as present.
        qDebug().noquote() << lastError;
        return true;
    }
    // True only when some group row exists and its id is not 0, so type 0 always reads as absent.
    return query.next() && query.value(0).toInt() != 0;
}

int SqliteClass::groupCountOfType(int queTypeId)
{
    const StoreLocker locker(storeMutex);
    return firstInt(QStringLiteral("select count(queTypeId) from tCateList where queTypeId = ? "),
                    {numberText(queTypeId)}, 0);
}

// runStatement's result is returned as is; an id with no row updates nothing.
int SqliteClass::setExamCount(int queTypeId, int count)
{
    const StoreLocker locker(storeMutex);
    return runStatement(QStringLiteral("update tQueType set exam_count=?  where queTypeId=?"),
                        {numberText(count), numberText(queTypeId)});
}

int SqliteClass::setChapterChosen(int cateId, int choose)
{
    const StoreLocker locker(storeMutex);
    return runStatement(QStringLiteral("update tCate set choose=? where cateId=?"),
                        {numberText(choose), numberText(cateId)});
}

// With no matching key, value and memo keep what they held before; with duplicate keys, the last
// row read wins.
int SqliteClass::readSysConfig(const QString &key, QString &value, QString &memo)
{
    const StoreLocker locker(storeMutex);
    return readRows(QStringLiteral("select value,memo from sysConfig  where key=?"), {textValue(key)},
                    [&](const Row &row) {
                        value = row.value(0).toString();
                        memo = row.value(1).toString();
                        return true;
                    });
}

int SqliteClass::updateSysConfig(const QString &key, const QString &value)
{
    const StoreLocker locker(storeMutex);
    return runStatement(QStringLiteral("update sysConfig set value=? where key = ?"),
                        {textValue(value), textValue(key)});
}

int SqliteClass::InsertOrUpdateConfigTable(const QString &key, SqliteData *row)
{
    const StoreLocker locker(storeMutex);
    // Stays empty when no row has this key, which chooses the insert branch below.
    QString existing;
    if (readRows(QStringLiteral("select Key from ConfigTable where Key=?"), {textValue(key)},
                 [&](const Row &found) {
                     existing = found.value(0).toString();
                     return true;
                 })
        != 0)
        return -1;

    // Texts 0 to 3 are V1 to V4 either way.
    QVariantList values{textValue(row->text0), textValue(row->text1), textValue(row->text2), textValue(row->text3)};
    QString sql;
    if (existing.isEmpty()) {
        // Insert binds Key, the four texts, and then text4 as V5.
        sql = QStringLiteral("insert into ConfigTable (Key, V1, V2, V3, V4,V5) values(?, ?, ?, ?, ?,?)");
        values.prepend(textValue(key));
        values.append(textValue(row->text4));
    } else {
        // An updated row is marked with V5 "0".
        sql = QStringLiteral("Update ConfigTable set V1 = ?,V2 = ? ,V3 = ? ,V4 = ? ,V5 = ? where Key=?");
        // Update binds the four texts, then V5 as 0, then the key for the where clause.
        values << numberText(0) << textValue(key);
    }
    // Only -1 counts as failure here; the error text is replaced with a fixed one.
    if (runStatement(sql, values) == -1) {
        setLastError(QStringLiteral("InsertOrUpdateConfigTable error"));
        return -1;
    }
    return 0;
}

// out is assigned only when a row was found; the caller then owns the new record. Columns 1 to 5
// are V1 to V5, since column 0 is Key.
int SqliteClass::readConfigTable(const QString &key, SqliteData *&out)
{
    const StoreLocker locker(storeMutex);
    // One record, of the last matching row, so that no earlier one is lost.
    SqliteData *record = nullptr;
    if (readRows(QStringLiteral("select * from ConfigTable where Key=?"), {textValue(key)},
                 [&](const Row &row) {
                     if (!record)
                         record = new SqliteData;
                     record->text0 = row.value(1).toString();
                     record->text1 = row.value(2).toString();
                     record->text2 = row.value(3).toString();
                     record->text3 = row.value(4).toString();
                     record->text4 = row.value(5).toString();
                     return true;
                 })
        != 0)
        return -1;
    if (record)
        out = record;
    return 0;
}

// Takes no storeMutex of its own; the work runs inside runInTransaction with an immediate begin.
int SqliteClass::InsertExamTable(SqliteData *record)
{
    // A record the bank took only later keeps the time of its exam.
    const QString savedAt = record->dateTime.isValid() ? record->dateTime.toString(timeFormat) : nowText();
    // The number is read and used under the bank's write lock: a record
    // saved at the same moment (by another program on the bank too) waits
    // and takes the next one.
    return toldWhenNotKept(runInTransaction(
        [&] {
            // A query opened inside the transaction, so the read and the insert share it.
            QSqlQuery query = newQuery();
            // Numbers are kept as text; compared as text, '9' would beat '10'.
            if (!runQuery(query, QStringLiteral("select max(cast(V5 as integer)) from ConfigTable"))) {
                setLastError(QStringLiteral("InsertExamTable::%1").arg(query.lastError().text()));
                qDebug().noquote() << lastError;
                return -1;
            }
            // With no rows, max gives NULL, toInt gives 0, and the number is 1; with V5 values "9"
            // and "10", it is 11. The same number is stored as both Key and V5.
            const QVariant number = numberText(query.next() ? query.value(0).toInt() + 1 : 1);
            // The report is bound, so it is stored exactly as the report wrote it.
            if (!runQuery(query,
                          QStringLiteral("insert into ConfigTable (Key, V1, V2, V3,V4,V5) values(?, ?, ?, ?,?,?)"),
                          {number, savedAt, textValue(record->text2), textValue(record->text3),
                           textValue(record->text4), number})) {
                setLastError(QStringLiteral("InsertExamTable::%1").arg(query.lastError().text()));
                qDebug().noquote() << "[ERROR:]" + lastError;
                return -1;
            }
            return 0;
        },
        Begin::Immediate));
}

// Matches V2 against kind; the record takes V5 as text0, V2 as text2 and V1 as its time. The
// newest V1 comes first, then the higher number. The caller owns every record appended.
int SqliteClass::examRecordList(QList<SqliteData *> &out, int kind)
{
    const StoreLocker locker(storeMutex);
    return readRows(QStringLiteral("select V5,V2,V1 from ConfigTable where V5>'0' and V2=? ORDER BY V1 desc, cast(V5 as integer) desc"),
                    {numberText(kind)},
                    [&](const Row &row) {
                        auto *record = new SqliteData;
                        record->text0 = row.value(0).toString();
                        record->text2 = row.value(1).toString();
                        record->dateTime = storedTime(row.value(2));
                        out.append(record);
                        return true;
                    });
}

// id is matched against V5; if several rows match, the last one read fills report and counts.
int SqliteClass::readExamRecord(int id, QString &report, QString &counts)
{
    const StoreLocker locker(storeMutex);
    return readRows(QStringLiteral("select V3,V4 from ConfigTable where V5=?"), {numberText(id)},
                    [&](const Row &row) {
                        report = row.value(0).toString();
                        counts = row.value(1).toString();
                        return true;
                    });
}

// Deletes every ConfigTable row whose V5 equals id.
int SqliteClass::deleteExamRecord(int id)
{
    const StoreLocker locker(storeMutex);
    return runStatement(QStringLiteral("delete from ConfigTable  where V5=?"), {numberText(id)});
}

int SqliteClass::examOutlineCount()
{
    const StoreLocker locker(storeMutex);
    return firstInt(QStringLiteral("select count(id) FROM examOutline "), {}, 0);
}

// idPattern is a LIKE pattern, so % and _ act as wildcards; only the first matching row's content
// is taken.
int SqliteClass::examOutlineContent(QString &content, const QString &idPattern)
{
    const StoreLocker locker(storeMutex);
    QSqlQuery query = newQuery();
    if (!runQuery(query, QStringLiteral("select  content FROM examOutline WHERE id LIKE ?"), {textValue(idPattern)}))
        return -1;
    if (query.next())
        content = query.value(0).toString();
    return 0;
}

// Columns by position: 0 is id, 1 is content, 2 is thirdColumn. Each record is new and owned by
// the caller.
int SqliteClass::examOutlineRows(QList<ExamOutlineData *> &out, const QString &idPattern)
{
    const StoreLocker locker(storeMutex);
    return readRows(QStringLiteral("select * FROM examOutline WHERE id LIKE ?"), {textValue(idPattern)},
                    [&](const Row &row) {
                        auto *outline = new ExamOutlineData;
                        outline->content = row.value(1).toString();
                        outline->id = row.value(0).toString();
                        outline->thirdColumn = row.value(2).toString();
                        out.append(outline);
                        return true;
                    });
}
