#include "SqliteClass.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace {

// The chapter tree as "where cateId='id'" and "where faId='id'" see it, read
// in one pass: a node is found by the text of its stored id, and only when
// the stored value equals that text under the column's type (a number in an
// untyped column is never found, as before).
struct ChapterLinks
{
    QList<int> ids;                 // every node's id read as a number
    QHash<QString, int> parentOf;   // found id -> its faId read as a number
    QHash<QString, int> childCount; // found faId -> nodes with an id below it
};

ChapterLinks readChapterLinks(QSqlQuery &query)
{
    ChapterLinks links;
    while (query.next()) {
        const QVariant cateId = query.value(0);
        const QVariant faId = query.value(1);
        links.ids << cateId.toInt();
        if (query.value(2).toInt() == 1 && !links.parentOf.contains(cateId.toString()))
            links.parentOf.insert(cateId.toString(), faId.toInt());
        if (query.value(3).toInt() == 1 && !cateId.isNull())
            ++links.childCount[faId.toString()];
    }
    return links;
}

bool isChildless(int cateId, const ChapterLinks &links)
{
    if (links.childCount.value(QString::number(cateId)) > 0)
        return false;
    qDebug() << "delete:cateId" << cateId;
    return true;
}

// True when a node has no place in the three-level tree. Levels 1 and 2
// stay only with children, level 3 always.
bool isBroken(int cateId, const ChapterLinks &links)
{
    const int parent = links.parentOf.value(QString::number(cateId), 0);
    if (parent == 0)
        return isChildless(cateId, links);
    const auto grandparent = links.parentOf.constFind(QString::number(parent));
    if (grandparent == links.parentOf.cend())
        return true;
    if (*grandparent == 0)
        return isChildless(cateId, links);
    const auto greatGrandparent = links.parentOf.constFind(QString::number(*grandparent));
    return greatGrandparent == links.parentOf.cend() || *greatGrandparent != 0;
}

// clearChapterRecords' flags: a part counts only when it reads as 1.
bool isFlagSet(const QStringList &parts, int index)
{
    return parts.value(index).toInt() == 1;
}

// The update of clearChapterRecords for one group, without its where clause.
QString clearStatement(const QString &flags)
{
    const QStringList parts = flags.split(QLatin1Char(','));
    const bool answers = isFlagSet(parts, 0);
    const bool favourites = isFlagSet(parts, 1);
    const bool notes = isFlagSet(parts, 2);
    if (answers) {
        QString sql = QStringLiteral("update tQue set userStatus = '0' , userAnswer = NULL , userTime = NULL  ");
        if (favourites)
            sql = QStringLiteral("%1 ,userFav ='0' ").arg(sql);
        if (notes)
            sql = QStringLiteral("%1 ,userNote =NULL ").arg(sql);
        return sql;
    }
    QString sql = QStringLiteral("update tQue set ");
    if (favourites) {
        sql = QStringLiteral("%1 userFav ='0' ").arg(sql);
        if (notes)
            sql = QStringLiteral("%1 , userNote =NULL ").arg(sql);
    } else if (notes) {
        sql = QStringLiteral("%1   userNote =NULL ").arg(sql);
    }
    // With no part set this is "update tQue set ", which the engine rejects.
    return sql;
}

} // namespace

int SqliteClass::removeBrokenChapters()
{
    const StoreLocker locker(storeMutex);
    const int result = runInTransaction([this] {
        // A column equals ('' || itself) just when "column='text'" finds it.
        const QString sql =
            QStringLiteral("select cateId, faId, cateId = ('' || cateId), faId = ('' || faId) from tCate");
        QSqlQuery query = newQuery();
        query.setForwardOnly(true);
        if (!runQuery(query, sql))
            return -1;
        const ChapterLinks links = readChapterLinks(query);
        if (!rowsComplete(query, sql))
            return -1;
        query.finish();
        // Every node is judged on the tree as it was before the first delete.
        QList<int> marked;
        for (int cateId : qAsConst(links.ids)) {
            if (isBroken(cateId, links))
                marked << cateId;
        }
        return deleteChapters(marked);
    });
    if (result < 0)
        qDebug().noquote() << lastError;
    return result;
}

int SqliteClass::deleteChapters(const QList<int> &cateIds)
{
    if (cateIds.isEmpty())
        return 0;
    // The id is bound as text, as the nodes were always looked up.
    const QString sql = QStringLiteral("delete from tCate where cateId=?");
    QSqlQuery query = newQuery();
    if (!query.prepare(sql)) {
        setLastError(QStringLiteral("%1:%2").arg(sql, query.lastError().text()));
        return -1;
    }
    for (int cateId : cateIds) {
        query.addBindValue(QString::number(cateId));
        if (!query.exec()) {
            // The failed node is named in the log.
            setLastError(QStringLiteral("%1 [%2]:%3").arg(sql).arg(cateId).arg(query.lastError().text()));
            return -1;
        }
    }
    return 0;
}

int SqliteClass::removeOrphanRows(int step)
{
    // Step 1 picks its rows from the group index, never reading the groups'
    // texts.
    static const QStringList statements = {
        QStringLiteral("delete from tCateList where rowid in"
                       " (select rowid from tCateList where cateId not in (select cateId from tCate ))"),
        QStringLiteral("delete from tQueOpt where queId in (select a.queId from tQue as a left join tCateList "
                       "as b on a.cateListId=b.cateListId where b.cateId is null)"),
        QStringLiteral("delete from tQue where queId in (select a.queId from tQue as a left join tCateList "
                       "as b on a.cateListId=b.cateListId where b.cateId is null)"),
    };
    if (step < 1 || step > statements.size())
        return -1;
    const StoreLocker locker(storeMutex);
    const int result = runInTransaction([&] { return runStatement(statements.at(step - 1)); });
    if (result < 0)
        qDebug().noquote() << lastError;
    return result;
}

int SqliteClass::clearChapterRecords(const QString &flags, int cateId)
{
    QList<int> groups;
    int result = 0;
    {
        const StoreLocker locker(storeMutex);
        QSqlQuery query = newQuery();
        const QString sql = QStringLiteral("SELECT cateListId from tCateList WHERE cateId = '%1' ").arg(cateId);
        if (runQuery(query, sql)) {
            while (query.next())
                groups << query.value(0).toInt();
        }
        // A damaged page part-way would leave groups uncleared.
        if (!rowsComplete(query, sql))
            result = -1;
        query.finish();
        const QString update = clearStatement(flags);
        if (result == 0 && !groups.isEmpty()) {
            result = runInTransaction([&] {
                for (int group : qAsConst(groups)) {
                    if (runStatement(QStringLiteral("%1 where cateListId='%2'").arg(update, QString::number(group)))
                        < 0)
                        return -1;
                }
                return 0;
            });
        }
    }
    // Progress only for groups that stay cleared (a rollback shows none),
    // sent once the lock is let go.
    for (int i = 0; result == 0 && i < groups.size(); ++i)
        emit sendClearQuestions(groups.size(), i + 1);
    return toldWhenNotKept(result);
}
