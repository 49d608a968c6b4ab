/*
 * Draws random questions and question groups of one type for an exam, and loads exam papers'
 * groups, their question types and their chapters. Each drawn question is wrapped in its own
 * MainQuestion record (newGroup plus one QuestionData), checked with QuestionKind::canAnswer, then
 * either appended to a caller's list or emitted through sendTalkQuesion. The random draws go
 * through readRandomRows with a column list, a from-where clause whose %1 it fills, a key
 * statement, bound values, the keyed table, the count and a per-row callback that answers
 * Drawn::Taken, Skipped or Failed. drawGroups serves both group draws, told apart by its flag and
 * a null output list.
 */
#include "SqliteClass.h"
#include "StoreValues.h"

#include "ExamSection.h"
#include "MainQuestion.h"
#include "QueTypeData.h"
#include "QuestionKind.h"
#include "QuestionData.h"
#include "SqliteData.h"

#include <QSqlQuery>
#include <QtDebug>

#include <memory>

using namespace storevalues;

namespace {

// A drawn question starts unanswered, whatever the bank recorded.
QuestionData *newDrawnQuestion(int queId, const QString &queText, const QString &answer,
                               const QString &prompt)
{
    auto *question = new QuestionData;
    question->queId = queId;
    question->queText = queText;
    question->answer = answer;
    question->prompt = prompt;
    // The caller owns the returned question; both draws hold it in a unique_ptr until it joins a
    // group.
    return question;
}

// The records a cell can answer; the others are deleted.
QList<MainQuestion *> answerableRecords(const QList<MainQuestion *> &records)
{
    // Kept records move to the returned list and the rest are freed here, so the input list must
    // not be used afterwards.
    QList<MainQuestion *> kept;
    for (MainQuestion *record : records) {
        if (QuestionKind::canAnswer(*record))
            kept << record;
        else
            delete record;
    }
    return kept;
}

} // namespace

int SqliteClass::drawExamQuestions(int count, int queTypeId)
{
    QList<MainQuestion *> drawn;
    // Group types draw whole groups from chosen chapters; every other type draws single questions.
    // Either way, drawn is filled record by record.
    const int result = isGroupType(queTypeId) ? randomChosenGroups(drawn, count, queTypeId)
                                              : randomChosenQuestions(drawn, count, queTypeId);
    // The part gets its list even when the draw failed part-way.
    emit sendTalkQuesion(queTypeId, drawn);
    return result;
}

int SqliteClass::randomChosenQuestions(QList<MainQuestion *> &out, int count, int queTypeId)
{
    // An inner join: a group without an undeleted question yields no row
    // (it would otherwise become a blank question and use up the count).
    return readRandomRows(
        QStringLiteral("tCate.cateId,tCateList.cateListId,tQue.queText,tQue.queId,tCateList.publicQueText,"
                       "tQue.answer,tQue.prompt"),
        QStringLiteral("from tCate inner join tCateList on  tCate.cateId = tCateList.cateId and tCate.choose = '1' "
                       "and tCateList.queTypeId = ? inner join tQue on tQue.cateListId = tCateList.cateListId "
                       "and tQue.IsDel != '1' where %1"),
        // Deleted questions are left to the row statement: the keys come
        // from the question index alone.
        QStringLiteral("select tQue.rowid from tCate inner join tCateList on tCate.cateId = tCateList.cateId "
                       "and tCate.choose = '1' and tCateList.queTypeId = ? "
                       "inner join tQue on tQue.cateListId = tCateList.cateListId"),
        {numberText(queTypeId)}, QStringLiteral("tQue"), count, [&](const Row &row) {
        // Columns follow the select list: 1 is cateListId, 0 is cateId and 4 is the group's shared
        // text. The unique_ptrs free the group and the question on every early return.
        std::unique_ptr<MainQuestion> group(newGroup(
            row.value(1).toInt(), row.value(0).toInt(), queTypeId, row.value(4).toString()));
        std::unique_ptr<QuestionData> question(
            newDrawnQuestion(row.value(3).toInt(), row.value(2).toString(),
                             row.value(5).toString(), row.value(6).toString()));
        // Failing to load options fails the whole draw rather than passing over the question.
        if (loadOptions(question->options, question->queId) != 0)
            return Drawn::Failed;
        group->questions << question.release();
        // A question the cell cannot answer is dropped together with its group, and is freed by
        // the unique_ptr.
        if (!QuestionKind::canAnswer(*group))
            return Drawn::Skipped;
        out << group.release();
        return Drawn::Taken;
    });
}

int SqliteClass::randomChosenGroups(QList<MainQuestion *> &out, int count, int queTypeId)
{
    // Only chapters with choose = '1' count, and the records go to out instead of being emitted.
    return drawGroups(true, count, queTypeId, &out);
}

// Each loaded question becomes its own record carrying the group's ids and text; the group itself
// is neither changed nor owned. Questions loaded before a failure are still wrapped and appended,
// so the caller frees out when the result is not 0, as drawGroups does.
int SqliteClass::loadGroupQuestionRecords(QList<MainQuestion *> &out, const MainQuestion *group,
                                          int cateListId, int answerMode)
{
    QList<QuestionData *> questions;
    const int result = loadGroupQuestions(questions, cateListId, answerMode);
    for (QuestionData *question : qAsConst(questions)) {
        // A drawn question starts unanswered.
        question->userStatus = 0;
        MainQuestion *record = newGroup(group->cateListId, group->cateId, group->queTypeId,
                                        group->publicQueText);
        record->questions << question;
        out << record;
    }
    return result;
}

int SqliteClass::drawRandomGroups(int count, int queTypeId)
{
    // Groups from every chapter of the type, whatever choose says; each group's records are
    // emitted as soon as it is read.
    return drawGroups(false, count, queTypeId, nullptr);
}

int SqliteClass::drawGroups(bool chosenOnly, int count, int queTypeId, QList<MainQuestion *> *out)
{
    // For example, with chosenOnly false this gives "from tCate a,tCateList b where a.cateId =
    // b.cateId and b.queTypeId =? and %1". The key statement fills %1 with "1", so keys come from
    // every matching group.
    const QString fromWhere = QStringLiteral("from tCate a,tCateList b  where  a.cateId = b.cateId and ")
                              + (chosenOnly ? QStringLiteral("a.choose='1' and ") : QString())
                              + QStringLiteral("b.queTypeId =? and %1");
    return readRandomRows(QStringLiteral("a.cateId,b.publicQueText,b.cateListId"), fromWhere,
                          QStringLiteral("select b.rowid ") + fromWhere.arg(QStringLiteral("1")),
                          {numberText(queTypeId)}, QStringLiteral("b"), count, [&](const Row &row) {
        MainQuestion group;
        group.cateId = row.value(0).toInt();
        group.queTypeId = queTypeId;
        group.cateListId = row.value(2).toInt();
        group.publicQueText = row.value(1).toString();
        // A group that cannot be read fails the draw: it is not passed over
        // as if it had nothing to answer.
        QList<MainQuestion *> records;
        if (loadGroupQuestionRecords(records, &group, group.cateListId, 1) != 0) {
            qDeleteAll(records);
            return Drawn::Failed;
        }
        records = answerableRecords(records);
        if (records.isEmpty())
            return Drawn::Skipped;
        // Without a list, each group's answerable records go out in one signal per group.
        if (out)
            *out << records;
        else
            emit sendTalkQuesion(queTypeId, records);
        return Drawn::Taken;
    });
}

int SqliteClass::drawRandomQuestions(int count, int queTypeId)
{
    // Without a tCate join, the chapter's choose flag is never consulted. The key statement
    // includes deleted questions, and the row statement's IsDel test leaves them out.
    return readRandomRows(
        QStringLiteral("tQue.queId,tQue.queText,tQue.answer,tQue.IsDel,tQue.prompt"),
        QStringLiteral("from tQue,tCateList where  tQue.cateListId = tCateList.cateListId and tCateList.queTypeId=? "
                       "and tQue.IsDel != '1' and %1"),
        QStringLiteral("select tQue.rowid from tCateList inner join tQue on tQue.cateListId = tCateList.cateListId "
                       "where tCateList.queTypeId = ?"),
        {numberText(queTypeId)}, QStringLiteral("tQue"), count, [&](const Row &row) {
        std::unique_ptr<QuestionData> question(
            newDrawnQuestion(row.value(0).toInt(), row.value(1).toString(),
                             row.value(2).toString(), row.value(4).toString()));
        if (loadOptions(question->options, question->queId) != 0)
            return Drawn::Failed;
        // Zero ids: the question belongs to no group or chapter here.
        std::unique_ptr<MainQuestion> group(newGroup(0, 0, queTypeId, QString()));
        group->questions << question.release();
        if (!QuestionKind::canAnswer(*group))
            return Drawn::Skipped;
        // Each question is emitted on its own, as a one-record list.
        emit sendTalkQuesion(queTypeId, {group.release()});
        return Drawn::Taken;
    });
}

int SqliteClass::loadPaperQuestions(int paperCateId, int queTypeId)
{
    // Reads the paper tables ytCate and ytCateList, taking every group of the paper with that type
    // in statement order, not a random sample.
    const QString sql = QStringLiteral(
        "select a.cateId,b.queTypeId, b.publicQueText,b.cateListId from ytCate a,ytCateList b  "
        "where a.cateId=b.cateId  and a.cateId = ?  and b.queTypeId = ? ");
    const int result = readRows(sql, {numberText(paperCateId), numberText(queTypeId)}, [&](const Row &row) {
        MainQuestion group;
        group.cateId = row.value(0).toInt();
        group.queTypeId = row.value(1).toInt();
        group.cateListId = row.value(3).toInt();
        group.publicQueText = row.value(2).toString();
        QList<MainQuestion *> records;
        // The records loaded so far are freed, and the row answers false, as a failed row does
        // elsewhere.
        if (loadPaperGroupQuestions(records, &group, group.cateListId, 1) != 0) {
            qDeleteAll(records);
            return false;
        }
        // The answerable records are emitted for every group, even when none remain.
        emit sendTalkQuesion(group.queTypeId, answerableRecords(records));
        return true;
    });
    // A requested stop also gives a non-zero result; it is returned without being logged.
    if (result != 0 && !stopRequested())
        qDebug() << lastErrorText();
    return result;
}

int SqliteClass::paperQuestionTypes(QList<ExamSection *> &out, int paperCateId)
{
    const StoreLocker locker(storeMutex);
    // One ExamSection per distinct type, in ascending type order; the caller owns every section
    // appended.
    const QString sql = QStringLiteral(
        "select DISTINCT (queTypeId) from ytCateList where cateId =? ORDER BY queTypeId");
    QSqlQuery query = newQuery();
    if (!runQuery(query, sql, {numberText(paperCateId)})) {
        qDebug() << lastErrorText();
        return -1;
    }
    while (query.next()) {
        auto *section = new ExamSection;
        section->queTypeId = query.value(0).toInt();
        // A type the bank does not describe gets an empty name and help text.
        if (const QueTypeData *type = typeRecord(section->queTypeId)) {
            section->name = type->queTypeName;
            section->description = type->memo;
        }
        out << section;
    }
    // Sections read before a damaged page stay in out even when -1 is returned.
    return rowsComplete(query, sql) ? 0 : -1;
}

int SqliteClass::paperChapters(QList<SqliteData *> &out, int faId, int hType)
{
    const StoreLocker locker(storeMutex);
    QString sql = QStringLiteral("select cateId,cateName  from ytCate where faId = ? ");
    QVariantList values{numberText(faId)};
    // An hType of 0 means no H_type filter. For example, faId 5 with hType 2 gives "... faId = ?
    // and H_type = ? order by ord" bound to {"5","2"}.
    if (hType != 0) {
        sql += QStringLiteral("and H_type = ? ");
        values << numberText(hType);
    }
    sql += QStringLiteral("order by ord ");
    QSqlQuery query = newQuery();
    if (!runQuery(query, sql, values)) {
        qDebug() << lastErrorText();
        return -1;
    }
    while (query.next()) {
        auto *paper = new SqliteData;
        paper->text0 = query.value(0).toString();
        paper->text1 = query.value(1).toString();
        out << paper;
    }
    return rowsComplete(query, sql) ? 0 : -1;
}
