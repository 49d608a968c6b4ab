/*
 * Reads a question bank's chapters, groups, questions, options, review lists and search hits from
 * the SQLite tables into heap records for the GUI. Each statement binds its values and runs
 * through readRows with a per-row callback, where a nonzero result means failure. questionFromRow
 * turns a row into a QuestionData through a QuestionColumns map, so every statement can keep its
 * own column order. Group loaders build each MainQuestion with newGroup, then fill in its
 * questions and each question's options, and either append it to the caller's list or emit it.
 * Review lists are read window by window, sorted by answer time in memory and emitted one entry at
 * a time; reviewQuestion reads one full record later. Type records come from questionTypes under
 * storeMutex.
 */
#include "SqliteClass.h"
#include "StoreValues.h"

#include "MainQuestion.h"
#include "OptionData.h"
#include "QueTypeData.h"
#include "QuestionData.h"
#include "SqliteData.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <vector>

using namespace storevalues;

namespace {

// Real column positions start at 0, so -1 can only mean that the field is skipped.
const int notRead = -1;

// Where a statement puts each question column; notRead leaves the field as
// constructed.
struct QuestionColumns
{
    // Each member is a zero-based position in the statement's row. In loadChapterPage, for
    // example, queId is column 2.
    int queId;
    int queText;
    int answer;
    int IsDel;
    int userNote;
    int userStatus;
    int userAnswer;
    int userTime;
    int userFav;
    int prompt;
};

// The column order of the group statements of tQue and ytQue.
const QuestionColumns groupColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Works on a copy, so the shared groupColumns map stays whole.
QuestionColumns withoutUserAnswer(QuestionColumns columns)
{
    columns.userAnswer = notRead;
    return columns;
}

// The one way a question record is read from a row.
std::unique_ptr<QuestionData> questionFromRow(const QVariantList &row, const QuestionColumns &columns)
{
    auto question = std::make_unique<QuestionData>();
    // Takes the converter as a generic parameter, so each field gets its own conversion. A column
    // past the row's end reads as an empty QVariant through QList::value.
    const auto read = [&row](int column, auto &field, auto convert) {
        if (column != notRead)
            field = convert(row.value(column));
    };
    const auto toInt = [](const QVariant &value) { return value.toInt(); };
    const auto toText = [](const QVariant &value) { return value.toString(); };
    // Any nonzero number is true; text that does not convert gives 0, which reads as false.
    const auto toFlag = [](const QVariant &value) { return value.toInt() != 0; };
    read(columns.queId, question->queId, toInt);
    read(columns.queText, question->queText, toText);
    read(columns.answer, question->answer, toText);
    read(columns.IsDel, question->IsDel, toFlag);
    read(columns.userNote, question->userNote, toText);
    read(columns.userStatus, question->userStatus, toInt);
    read(columns.userAnswer, question->userAnswer, toText);
    read(columns.userTime, question->userTime, storedTime);
    read(columns.userFav, question->userFav, toFlag);
    read(columns.prompt, question->prompt, toText);
    return question;
}

// What a review list reads of each of its questions, and where.
const QString entryColumns = QStringLiteral("a.queId,a.queText,a.userTime,a.userStatus,a.cateListId,b.queTypeId");
// Must follow the order of entryColumns: EntryUserTime is 2 because a.userTime is the third column
// there.
enum EntryColumn { EntryQueId, EntryQueText, EntryUserTime, EntryUserStatus, EntryCateListId, EntryQueTypeId };

// The chapter's groups in their order; tCateList is read by position.
const QString groupsSql = QStringLiteral("select * from tCateList where cateId = ? order by ord");

} // namespace

// What distinguishes the four review lists: the questions condition selects
// (with "a" a tQue row, "b" its group), and the columns the whole record of
// one is read from, then the group's type and stem.
struct SqliteClass::QuestionList
{
    // The select list reviewQuestion uses. In every case it ends with b.queTypeId and
    // b.publicQueText, which listRecord reads as the row's last two columns.
    QString columns;
    QString condition;
    QuestionColumns questionColumns;
    // Where a.cateListId sits in columns: 8 for the wrong, done and favourite lists, and 9 for the
    // note list.
    int cateListIdColumn;
    // The favourite and note lists also give the group its id.
    bool setsGroupId;
    // The favourite statement selects favourites only.
    bool favourites;
    // The answered list's entries carry the answer state and time, for its
    // periods and chart.
    bool charted;
    // Emitted once per entry with its index after sorting.
    void (SqliteClass::*signal)(int, MainQuestion *);
};

int SqliteClass::loadOptions(QList<OptionData *> &options, int queId)
{
    return loadOptionsFrom(QStringLiteral("select optId,optName,optText from tQueOpt where queId = ?"),
                           options, queId);
}

int SqliteClass::loadPaperOptions(QList<OptionData *> &options, int queId)
{
    return loadOptionsFrom(QStringLiteral("select optId,optName,optText from ytQueOpt where queId = ?"),
                           options, queId);
}

// Each option is a new OptionData appended to the caller's list; options appended before a failure
// stay there.
int SqliteClass::loadOptionsFrom(const QString &sql, QList<OptionData *> &options, int queId)
{
    return readRows(sql, {numberText(queId)}, [&](const Row &row) {
        auto *option = new OptionData;
        option->optId = row.value(0).toInt();
        option->queId = queId;
        option->optName = row.value(1).toString();
        option->optText = row.value(2).toString();
        options << option;
        return true;
    });
}

// Rows whose IsDel is '1' are left out, and the rest come in ord order.
int SqliteClass::loadGroupQuestions(QList<QuestionData *> &questions, int cateListId, int answerMode)
{
    const QString sql = QStringLiteral(
        "select tQue.queId,tQue.queText,tQue.answer,tQue.IsDel,tQue.userNote,tQue.userStatus,tQue.userAnswer,"
        "tQue.userTime,tQue.userFav,tQue.prompt from tQue where tQue.cateListId = ? and tQue.IsDel != '1' "
        "order by ord");
    // With answerMode 1 the stored answer is not read, so userAnswer keeps its constructed value.
    const QuestionColumns columns = answerMode == 1 ? withoutUserAnswer(groupColumns) : groupColumns;
    return readRows(sql, {numberText(cateListId)}, [&](const Row &row) {
        std::unique_ptr<QuestionData> question = questionFromRow(row, columns);
        question->cateListId = cateListId;
        // Returning false ends the read. The question has not been released yet, so its unique_ptr
        // deletes it.
        if (loadOptions(question->options, question->queId) != 0)
            return false;
        // Released only after its options load, so the caller's list receives only complete
        // questions.
        questions << question.release();
        return true;
    });
}

int SqliteClass::loadGroups(QList<MainQuestion *> &groups, int cateId)
{
    return loadWholeGroups(cateId, &groups);
}

int SqliteClass::loadReportGroups(int cateId)
{
    return loadWholeGroups(cateId, nullptr);
}

// tCateList is read by position: column 0 is the group id, 2 its type and 3 its stem. Questions
// load with answerMode 0, so their answers are read.
int SqliteClass::loadWholeGroups(int cateId, QList<MainQuestion *> *groups)
{
    return readRows(groupsSql, {numberText(cateId)}, [&](const Row &row) {
        std::unique_ptr<MainQuestion> group(
            newGroup(row.value(0).toInt(), cateId, row.value(2).toInt(), row.value(3).toString()));
        if (loadGroupQuestions(group->questions, group->cateListId, 0) != 0)
            return false;
        // Without a list, each group goes out with sendQuickQuestion instead of being collected.
        if (groups)
            *groups << group.release();
        else
            emit sendQuickQuestion(group.release());
        return true;
    });
}

// queType is null when typeRecord knows no type with that id.
MainQuestion *SqliteClass::newGroup(int cateListId, int cateId, int queTypeId, const QString &stem) const
{
    auto *group = new MainQuestion;
    group->cateListId = cateListId;
    group->cateId = cateId;
    group->queTypeId = queTypeId;
    group->setQueType(queTypeId);
    group->queType = typeRecord(queTypeId);
    group->publicQueText = stem;
    return group;
}

// questionTypes is shared state, so it is read under storeMutex. An unknown id gives a null
// pointer.
QueTypeData *SqliteClass::typeRecord(int queTypeId) const
{
    const StoreLocker locker(storeMutex);
    return questionTypes.value(queTypeId);
}

// The type id that is read is thrown away.
int SqliteClass::groupHeader(QueTypeData *&type, QString &stem, int cateListId)
{
    int queTypeId = 0;
    return readGroupHeader(cateListId, queTypeId, type, stem);
}

// With no matching row the outputs keep their values; with several rows the last one wins.
int SqliteClass::readGroupHeader(int cateListId, int &queTypeId, QueTypeData *&type, QString &stem)
{
    const QString sql = QStringLiteral("select queTypeId,publicQueText from tCateList where cateListId=?");
    return readRows(sql, {numberText(cateListId)}, [&](const Row &row) {
        queTypeId = row.value(0).toInt();
        type = typeRecord(queTypeId);
        stem = row.value(1).toString();
        return true;
    });
}

// SQLite's LIMIT ?,? takes an offset and then a count: offset 20 with count 10 gives rows 21 to
// 30. Each row becomes its own one-question MainQuestion.
int SqliteClass::loadChapterPage(int cateId, int offset, int count)
{
    // queId last: rows that tie on every other key keep one order from page
    // to page, so none is repeated or skipped.
    const QString sql = QStringLiteral(
        "select tCateList.queTypeId,tCateList.publicQueText,tQue.queId, tQue.queText,tQue.answer,tQue.IsDel,"
        "tQue.userNote,tQue.userFav,tQue.prompt,tQue.userAnswer,tQue.userStatus,tQue.cateListId  "
        "from tCateList ,tQue where tCateList.cateId = ? and tCateList.cateListId ==tQue.cateListId "
        "and tQue.IsDel != '1' order by tCateList.queTypeId ,tQue.cateListId, tQue.ord, tQue.queId LIMIT ?,?");
    // Traced against the select list: userStatus is at 10, userAnswer at 9, userFav at 7, prompt
    // at 8, and userTime is not selected.
    const QuestionColumns columns = {2, 3, 4, 5, 6, 10, 9, notRead, 7, 8};
    QList<MainQuestion *> page;
    const int read = readRows(sql, {numberText(cateId), numberText(offset), numberText(count)}, [&](const Row &row) {
        std::unique_ptr<MainQuestion> record(
            newGroup(row.value(11).toInt(), cateId, row.value(0).toInt(), row.value(1).toString()));
        std::unique_ptr<QuestionData> question = questionFromRow(row, columns);
        if (loadOptions(question->options, question->queId) != 0)
            return false;
        record->questions << question.release();
        page << record.release();
        return true;
    });
    // On any failure the whole page is deleted and nothing is emitted, so the signal only ever
    // carries complete pages.
    if (read != 0) {
        qDeleteAll(page);
        return -1;
    }
    // The page is not deleted here once it has been emitted.
    emit sendQuestionBycateIdBycount(page, offset, count);
    return 0;
}

// Each column map must match its select text. For the wrong list, userTime is 6, userFav 7,
// cateListId 8 and prompt 9, and userStatus is not read because the condition fixes it at '2'.
SqliteClass::QuestionList SqliteClass::questionList(ReviewList list)
{
    switch (list) {
    case WrongList:
        return {QStringLiteral("a.queId,a.queText,a.answer,a.IsDel,a.userNote,a.userAnswer,a.userTime,a.userFav,"
                               "a.cateListId,a.prompt,b.queTypeId,b.publicQueText "),
                QStringLiteral("a.userStatus = '2' and a.cateListId = b.cateListId and a.IsDel != '1'"),
                {0, 1, 2, 3, 4, notRead, notRead, 6, 7, 9}, 8, false, false, false, &SqliteClass::sendErrorQuestion};
    case DoneList:
        return {QStringLiteral("a.queId,a.queText,a.answer,a.IsDel,a.userNote,a.userAnswer,a.userTime,a.userFav,"
                               "a.cateListId,a.prompt,a.userStatus ,b.queTypeId,b.publicQueText "),
                QStringLiteral("a.userStatus != '0' and a.cateListId = b.cateListId and a.IsDel != '1'"),
                {0, 1, 2, 3, 4, 10, notRead, 6, 7, 9}, 8, false, false, true, &SqliteClass::sendNewKnowQuestion};
    case FavouriteList:
        return {QStringLiteral("a.queId,a.queText,a.answer,a.IsDel,a.userNote,a.userAnswer,a.userTime,a.prompt,"
                               "a.cateListId,b.queTypeId,b.publicQueText "),
                QStringLiteral("a.userFav = '1' and a.cateListId = b.cateListId and a.IsDel != '1'"),
                {0, 1, 2, 3, 4, notRead, 5, 6, notRead, 7}, 8, true, true, false, &SqliteClass::sendCollectoQuestion};
    case NoteList:
    // Any other ReviewList value reads as the note list.
    default:
        return {QStringLiteral("a.queId,a.queText,a.answer,a.IsDel,a.userNote,a.userAnswer,a.userTime,a.userFav,"
                               "a.prompt,a.cateListId,b.queTypeId,b.publicQueText "),
                QStringLiteral("a.userNote != '' and a.cateListId = b.cateListId and a.IsDel != '1'"),
                {0, 1, 2, 3, 4, notRead, 5, 6, 7, 8}, 9, true, false, false, &SqliteClass::sendNoteQuestion};
    }
}

int SqliteClass::loadWrongList()
{
    return loadQuestionList(questionList(WrongList));
}

int SqliteClass::loadDoneList()
{
    return loadQuestionList(questionList(DoneList));
}

int SqliteClass::loadFavouriteList()
{
    return loadQuestionList(questionList(FavouriteList));
}

int SqliteClass::loadNoteList()
{
    return loadQuestionList(questionList(NoteList));
}

// The statement's %1 takes each window's condition. Entries emitted before a stop belong to the
// signal; only entries not yet emitted are deleted here.
int SqliteClass::loadQuestionList(const QuestionList &list)
{
    // The list's rows by answer time, as "order by a.userTime" would give
    // them; the engine would sort the whole table in one step, so the rows
    // are read window by window in table order, in one pass, and sorted here.
    const QString sql = QStringLiteral("select ") + entryColumns + QStringLiteral(" from tQue a, tCateList b where ")
                        + list.condition + QStringLiteral(" and %1");
    // The raw time is kept for sorting and for the charted conversion that comes later.
    struct Listed
    {
        QVariant userTime;
        MainQuestion *entry;
    };
    std::vector<Listed> listed;
    // Deletes the entries from first onward, leaving the earlier ones that have already gone out.
    const auto freeFrom = [&listed](size_t first) {
        for (size_t i = first; i < listed.size(); ++i)
            delete listed[i].entry;
    };
    // tQue is windowed under its alias a, and the callback gets each window's condition text and
    // the values bound to it.
    const int read = readInWindows(QStringLiteral("tQue"), QStringLiteral("a"),
                                   [&](const QString &window, const QVariantList &values) {
                                       return readRows(sql.arg(window), values, [&](const Row &row) {
                                           listed.push_back({row.at(EntryUserTime), listEntry(list, row)});
                                           return true;
                                       });
                                   });
    // A failed window discards every entry read so far.
    if (read != 0) {
        freeFrom(0);
        return -1;
    }
    // Stable: rows of one time keep the table's order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed &a, const Listed &b) { return storedBefore(a.userTime, b.userTime); });
    for (size_t index = 0; index < listed.size(); ++index) {
        // Checked before each emit, so a stop leaves the rest of the list unsent.
        if (stopRequested()) {
            freeFrom(index);
            return -1;
        }
        // The time is made as the entries go, while the page takes the first ones.
        if (list.charted)
            listed[index].entry->questions.first()->userTime = storedTime(listed[index].userTime);
        emit (this->*list.signal)(int(index), listed[index].entry);
    }
    return 0;
}

// Only the columns of entryColumns are read. userFav is set from list.favourites, so entries of
// the other lists show as not favourite; userStatus is kept only for the charted list.
MainQuestion *SqliteClass::listEntry(const QuestionList &list, const Row &row) const
{
    auto group = std::make_unique<MainQuestion>();
    auto question = std::make_unique<QuestionData>();
    question->queId = row.value(EntryQueId).toInt();
    question->queText = row.value(EntryQueText).toString();
    if (list.charted)
        question->userStatus = row.value(EntryUserStatus).toInt();
    question->userFav = list.favourites;
    group->queTypeId = row.value(EntryQueTypeId).toInt();
    group->queType = typeRecord(group->queTypeId);
    if (list.setsGroupId)
        group->cateListId = row.value(EntryCateListId).toInt();
    group->questions << question.release();
    return group.release();
}

// Only the list's columns are used, not its condition. Just the first row becomes the record;
// later rows are ignored.
int SqliteClass::reviewQuestion(ReviewList kind, int queId, MainQuestion *&record)
{
    record = nullptr;
    const QuestionList list = questionList(kind);
    const QString sql = QStringLiteral("select ") + list.columns
                        + QStringLiteral(" from tQue a, tCateList b where a.queId = ? and a.cateListId = b.cateListId");
    if (readRows(sql, {numberText(queId)}, [&](const Row &row) {
            if (!record)
                record = listRecord(list, row);
            return true;
        })
        != 0)
        return -1;
    // When no row matches, the result is 0 with a null record and no options are read.
    return record ? loadOptions(record->questions.first()->options, queId) : 0;
}

// One row of a review list's statement (its columns, then the group's type
// and stem) as a record of its own.
MainQuestion *SqliteClass::listRecord(const QuestionList &list, const Row &row) const
{
    auto group = std::make_unique<MainQuestion>();
    std::unique_ptr<QuestionData> question = questionFromRow(row, list.questionColumns);
    if (list.favourites)
        question->userFav = true;
    // Read in every case, but stored only for lists whose setsGroupId is set.
    const int cateListId = row.value(list.cateListIdColumn).toInt();
    // In the wrong list's 12 columns, size minus 2 is 10, which is b.queTypeId, and 11 is the
    // stem.
    group->queTypeId = row.value(row.size() - 2).toInt();
    group->queType = typeRecord(group->queTypeId);
    if (list.setsGroupId)
        group->cateListId = cateListId;
    group->publicQueText = row.value(row.size() - 1).toString();
    group->questions << question.release();
    return group.release();
}

int SqliteClass::searchQuestions(const QString &keyword, QList<SqliteData *> &hits)
{
    // The keyword is bound and found as written: "5%葡萄糖" must not match
    // "50%葡萄糖", so its "%", "_" and the escape character itself are
    // escaped; LIKE still ignores the case of Latin letters. The questions
    // are searched window by window, each a short statement.
    const QString sql = QStringLiteral(
        "select a.cateName, c.queText, d.queTypeId,a.cateId, b.publicQueText,c.queId,c.prompt "
        "from tCate a, tCateList b, tQue c,tQueType d where a.cateId = b.cateId and b.cateListId = c.cateListId "
        "and b.queTypeId = d.queTypeId and  c.IsDel != '1' and c.queText LIKE '%' || ? || '%' ESCAPE '\\' "
        "and %1");
    // Backslashes are escaped first, so the escapes added after them are not doubled: "a_b\c"
    // becomes "a\_b\\c".
    QString literal = keyword;
    literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    // values is a copy, so the keyword can be put in front of the window's values; its marker
    // comes before the window's markers in the statement.
    return readInWindows(QStringLiteral("tQue"), QStringLiteral("c"), [&](const QString &window, QVariantList values) {
        values.prepend(textValue(literal));
        return readRows(sql.arg(window), values, [&](const Row &row) {
            auto *hit = new SqliteData;
            const int queTypeId = row.value(2).toInt();
            hit->text0 = row.value(0).toString();
            hit->text1 = row.value(1).toString();
            // An unknown type id gives an empty name, while text6 still holds the id as text.
            hit->text2 = typeName(queTypeId);
            hit->text3 = row.value(3).toString();
            hit->text4 = row.value(4).toString();
            hit->text5 = row.value(5).toString();
            hit->text6 = QString::number(queTypeId);
            hit->text7 = row.value(6).toString();
            hits << hit;
            return true;
        });
    });
}

// The lookup is made under storeMutex because questionTypes is shared.
QString SqliteClass::typeName(int queTypeId) const
{
    const StoreLocker locker(storeMutex);
    const QueTypeData *type = questionTypes.value(queTypeId);
    return type ? type->queTypeName : QString();
}

// Each paper question becomes a record of its own that copies the given group's header. The
// cateListId that is passed in selects the rows and is stored on the questions.
int SqliteClass::loadPaperGroupQuestions(QList<MainQuestion *> &records, const MainQuestion *group,
                                         int cateListId, int answerMode)
{
    const QString sql = QStringLiteral(
        "select ytQue.queId,ytQue.queText,ytQue.answer,ytQue.IsDel,ytQue.userNote,ytQue.userStatus,"
        "ytQue.userAnswer,ytQue.userTime,ytQue.userFav,ytQue.prompt from ytQue where ytQue.cateListId = ? "
        "and IsDel != '1' order by ytQue.ord");
    // Paper questions always start unanswered.
    QuestionColumns columns = groupColumns;
    // Any nonzero answerMode skips userAnswer here, whereas loadGroupQuestions skips it only for
    // answerMode 1.
    columns.userStatus = notRead;
    if (answerMode != 0)
        columns = withoutUserAnswer(columns);
    return readRows(sql, {numberText(cateListId)}, [&](const Row &row) {
        std::unique_ptr<MainQuestion> record(
            newGroup(group->cateListId, group->cateId, group->queTypeId, group->publicQueText));
        std::unique_ptr<QuestionData> question = questionFromRow(row, columns);
        question->cateListId = cateListId;
        if (loadPaperOptions(question->options, question->queId) != 0)
            return false;
        record->questions << question.release();
        records << record.release();
        return true;
    });
}

// Called after a row loop: an error left on the query is stored with the statement's text in front
// of it, as "sql:error".
bool SqliteClass::rowsComplete(const QSqlQuery &query, const QString &sql)
{
    // A step that fails mid-way ends next() like the last row does.
    if (!query.lastError().isValid())
        return true;
    setLastError(QStringLiteral("%1:%2").arg(sql, query.lastError().text()), query.lastError());
    return false;
}
