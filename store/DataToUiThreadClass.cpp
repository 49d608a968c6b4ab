/*
 * Runs one numbered database job at a time on a worker thread and hands its results to the
 * window's thread through signals. A caller stores the job number and its inputs with one of the
 * set methods, then starts the thread. run emits the current generation, dispatches on the number
 * and keeps the thread's last error text afterwards. Results leave through finish, which drops
 * them once the job is stopped. Heap rows are emitted one by one, and any row not emitted is
 * deleted here. stop interrupts and waits, then raises the generation, so every job started after
 * it reports a different one.
 */
#include "DataToUiThreadClass.h"

#include "ExamSection.h"
#include "MainQuestion.h"
#include "SqliteClass.h"
#include "SqliteData.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

SqliteClass *store()
{
    return SqliteClass::instance();
}

// The ids of a chapter list, taken before the list goes to its receiver.
QList<int> chapterIds(const QList<SqliteData *> &chapters)
{
    QList<int> ids;
    // A text0 that is not a number gives the id 0.
    for (const SqliteData *chapter : chapters)
        ids.append(chapter->text0.toInt());
    return ids;
}

using ChildLoader = int (SqliteClass::*)(QList<SqliteData *> &, int);

// False, with nothing left in list, when the load failed (logged) or the job
// was stopped (not an error: nothing to log).
bool loadChildren(ChildLoader loader, QList<SqliteData *> &list, int faId)
{
    // A loader reports failure with -1; any other value counts as loaded.
    if ((store()->*loader)(list, faId) != -1)
        return true;
    // An interruption makes the loader fail too; that case is a stop, so nothing is logged.
    if (!QThread::currentThread()->isInterruptionRequested())
        qDebug().noquote() << SqliteClass::threadLastErrorText();
    // Rows loaded before the failure are deleted, so the caller always gets an empty list with
    // false.
    qDeleteAll(list);
    list.clear();
    return false;
}

} // namespace

DataToUiThreadClass::DataToUiThreadClass() = default;

DataToUiThreadClass::~DataToUiThreadClass()
{
    // Interrupts and waits, so the thread never runs on after the members it reads are gone.
    requestInterruption();
    wait();
}

void DataToUiThreadClass::setJob(int job, int parameter)
{
    this->job = job;
    this->parameter = parameter;
}

void DataToUiThreadClass::setPageJob(int job, int cateId, int offset, int count)
{
    this->job = job;
    pageCateId = cateId;
    pageOffset = offset;
    pageCount = count;
}

void DataToUiThreadClass::setKeywordJob(int job, const QString &keyword)
{
    this->job = job;
    this->keyword = keyword;
}

void DataToUiThreadClass::setClearJob(int job, int cateId, const QString &flags)
{
    this->job = job;
    parameter = cateId;
    clearFlags = flags;
}

void DataToUiThreadClass::setMergeJob(int job, const QString &userDatabase, const QString &newBank,
                                      const QString &damagedBank)
{
    this->job = job;
    this->userDatabase = userDatabase;
    this->newBank = newBank;
    this->damagedBank = damagedBank;
    // Cleared for each merge, as the salvage step is handed it.
    unread = 0;
}

void DataToUiThreadClass::setChoiceTreeJob(int job, const QList<ChoiceNode> &tree)
{
    this->job = job;
    choiceTree = tree;
}

void DataToUiThreadClass::setSectionJob(int job, const QList<ExamSection *> &sections)
{
    this->job = job;
    // Only each section's count and type are copied, so the job keeps no pointer to the caller's
    // sections.
    this->sections.clear();
    for (const ExamSection *section : sections)
        this->sections.append({section->count, section->queTypeId});
}

void DataToUiThreadClass::setPaperTypes(const QList<int> &types)
{
    paperTypes = types;
}

void DataToUiThreadClass::stop()
{
    requestInterruption();
    wait();
    // Raised after wait, so the stopped job's sendJobStarted always carries the old generation.
    ++jobGeneration;
}

void DataToUiThreadClass::releaseOwner(QObject *owner)
{
    stop();
    // Delivers now the queued signal calls already posted to owner, so none of the stopped job's
    // is left pending for it.
    QCoreApplication::sendPostedEvents(owner, QEvent::MetaCall);
}

int DataToUiThreadClass::chapterTree(QList<SqliteData> &chapters, QList<QList<SqliteData>> &sections)
{
    return store()->chapterTree(chapters, sections);
}

void DataToUiThreadClass::run()
{
    // Job 2 and numbers outside 1 to 19 do nothing, not even sendJobStarted.
    if (job < 1 || job == 2 || job > 19)
        return;
    emit sendJobStarted(jobGeneration);
    runJob();
    jobError = SqliteClass::threadLastErrorText();
}

void DataToUiThreadClass::runJob()
{
    switch (job) {
    case 1: loadGroups(); break;
    case 3: finish(&DataToUiThreadClass::sendErrorQuestion, store()->loadWrongList()); break;
    case 4: finish(&DataToUiThreadClass::sendMarkQuestion, store()->loadFavouriteList()); break;
    case 5: finish(&DataToUiThreadClass::sendNoteQuestion, store()->loadNoteList()); break;
    case 6: searchQuestions(); break;
    case 7: drawManMachinePaper(); break;
    case 8: loadChapterSets(); break;
    case 9: finish(&DataToUiThreadClass::sendNewKnowQuestion, store()->loadDoneList()); break;
    case 10: finish(&DataToUiThreadClass::sendSqliteClass, store()->loadQuickBackChapters(parameter)); break;
    case 11: finish(&DataToUiThreadClass::sendSqliteClass, store()->loadReportGroups(parameter)); break;
    case 12:
        finish(&DataToUiThreadClass::sendSqliteClass, store()->loadChapterPage(pageCateId, pageOffset, pageCount));
        break;
    case 13: loadRecentChapters(); break;
    case 14: loadChoiceTree(); break;
    case 15: loadPaper(); break;
    case 16: drawSimulatedExam(); break;
    // Job 17 stores the choice tree and always reports 0.
    case 17: storeChoices(choiceTree); finish(&DataToUiThreadClass::sendSqliteClass, 0); break;
    case 18: finish(&DataToUiThreadClass::sendSqliteClass, store()->clearChapterRecords(clearFlags, parameter)); break;
    case 19: finish(&DataToUiThreadClass::sendSqliteClass, mergeBanks()); break;
    default: break;
    }
}

void DataToUiThreadClass::finish(void (DataToUiThreadClass::*signal)(int), int result)
{
    // Once the job is stopped, the result is dropped and no signal goes out.
    if (!stopped())
        emit (this->*signal)(result);
}

int DataToUiThreadClass::mergeBanks()
{
    // Codes: -2 when the damaged bank cannot be salvaged, -1 when the merge fails, -3 when the
    // merged file fails its check, 0 otherwise. Salvage runs only when a damaged bank is named,
    // and before the merge.
    if (!damagedBank.isEmpty() && store()->salvageDatabase(damagedBank, userDatabase, unread) != 0)
        return -2;
    if (store()->mergeDatabase(userDatabase, newBank) != 0)
        return -1;
    // Checked here, not on the window's thread: a user's bank can be large.
    return store()->checkBankFile(userDatabase) == 0 ? 0 : -3;
}

void DataToUiThreadClass::loadGroups()
{
    QList<MainQuestion *> groups;
    const int result = store()->loadGroups(groups, parameter);
    // A stopped job deletes the groups rather than sending them.
    if (stopped()) {
        qDeleteAll(groups);
        return;
    }
    emit sendQuestion(result, groups);
}

void DataToUiThreadClass::searchQuestions()
{
    QList<SqliteData *> hits;
    const int result = store()->searchQuestions(keyword, hits);
    for (int i = 0; i < hits.size(); ++i) {
        // Rows emitted so far now belong to their receiver; only the rest are deleted. With 5 hits
        // and a stop seen at i = 2, hits 0 and 1 are sent and 2 to 4 deleted.
        if (stopped()) {
            qDeleteAll(hits.mid(i));
            return;
        }
        emit sendFindQuestion(hits.at(i));
    }
    finish(&DataToUiThreadClass::sendFindQuestions, result);
}

void DataToUiThreadClass::drawManMachinePaper()
{
    int result = 0;
    for (const Section &section : qAsConst(sections)) {
        if (stopped())
            return;
        // Group types are drawn as whole groups. The last section's result is reported; -1 ends
        // the loop but is still reported.
        result = SqliteClass::isGroupType(section.queTypeId)
                     ? store()->drawRandomGroups(section.count, section.queTypeId)
                     : store()->drawRandomQuestions(section.count, section.queTypeId);
        if (result == -1)
            break;
    }
    finish(&DataToUiThreadClass::sendTalkError, result);
}

void DataToUiThreadClass::loadChapterSets()
{
    QList<SqliteData *> rows;
    int result = store()->childChapters(rows, parameter);
    for (int i = 0; i < rows.size() && result != -1 && !stopped(); ++i) {
        SqliteData *summary = nullptr;
        result = store()->chapterSummary(summary, rows.at(i)->text0.toInt());
        if (result == -1)
            break;
        // A null summary leaves the row as loaded, and it is sent without one.
        if (summary) {
            rows[i]->text2 = summary->text2;
            rows[i]->text3 = summary->text3;
            rows[i]->text4 = summary->text4;
            rows[i]->dateTime = summary->dateTime;
            delete summary;
        }
        emit sendQuestionBycateId(rows[i]);
        // A sent row is nulled, so the qDeleteAll below skips it.
        rows[i] = nullptr;
    }
    qDeleteAll(rows); // the rows not sent
    finish(&DataToUiThreadClass::sendSqliteClass, result);
}

void DataToUiThreadClass::loadRecentChapters()
{
    QList<SqliteData *> rows;
    int result = store()->recentChapters(rows);
    for (int i = 0; i < rows.size() && result != -1 && !stopped(); ++i) {
        // A row whose details fail to load stays in the list and is deleted below.
        result = sendRecentChapter(i, rows.at(i));
        if (result != -1)
            rows[i] = nullptr;
    }
    qDeleteAll(rows); // the rows not sent
    finish(&DataToUiThreadClass::sendSqliteClass, result);
}

int DataToUiThreadClass::sendRecentChapter(int index, SqliteData *row)
{
    SqliteData *summary = nullptr;
    if (store()->chapterSummary(summary, row->text0.toInt()) == -1)
        return -1;
    if (summary) {
        // The summary's fields land in other slots here than in loadChapterSets: text2 to text5,
        // text4 to text6, text3 to text7.
        row->text5 = summary->text2;
        row->text6 = summary->text4;
        row->text7 = summary->text3;
        row->dateTime = summary->dateTime;
        delete summary;
    }
    QString parentName;
    if (store()->chapterName(parentName, row->text3.toInt()) == -1)
        return -1;
    QString questionText;
    const int result = store()->questionText(questionText, row->text2.toInt());
    if (result == -1)
        return -1;
    // questionText's result is returned, so finish reports the last sent row's result.
    emit sendtQueLogAnswerHistory(index, row, parentName, questionText);
    return result;
}

void DataToUiThreadClass::loadChoiceTree()
{
    QList<SqliteData *> tops;
    if (!loadChildren(&SqliteClass::childChaptersWithChoice, tops, 0))
        return;
    // The ids are read before the emit, since the receiver owns the rows afterwards.
    const QList<int> topIds = chapterIds(tops);
    // The first number gives the level: 1 top chapters, 2 sections under top, 3 sets under section
    // j of top, 4 the end of the tree.
    emit sendAlltCate(1, 0, 0, tops);
    for (int i = 0; i < topIds.size(); ++i) {
        if (!sendChildLists(i, topIds.at(i)))
            return;
    }
    // The end marker goes out only when every list was sent.
    if (!stopped())
        emit sendAlltCate(4, 0, 0, {});
}

bool DataToUiThreadClass::sendChildLists(int top, int topId)
{
    QList<SqliteData *> sections;
    // A stop or failed load ends the whole tree walk, so no end marker is sent.
    if (stopped() || !loadChildren(&SqliteClass::childChaptersWithChoice, sections, topId))
        return false;
    const QList<int> sectionIds = chapterIds(sections);
    emit sendAlltCate(2, top, 0, sections);
    for (int j = 0; j < sectionIds.size(); ++j) {
        QList<SqliteData *> sets;
        if (stopped() || !loadChildren(&SqliteClass::childChaptersWithStats, sets, sectionIds.at(j)))
            return false;
        emit sendAlltCate(3, top, j, sets);
    }
    return true;
}

void DataToUiThreadClass::loadPaper()
{
    int result = 0;
    for (const int type : qAsConst(paperTypes)) {
        if (stopped())
            return;
        // Each paper type is loaded in turn; the last result, or the -1 that ended the loop, is
        // reported.
        result = store()->loadPaperQuestions(parameter, type);
        if (result == -1)
            break;
    }
    finish(&DataToUiThreadClass::sendTalkError, result);
}

void DataToUiThreadClass::drawSimulatedExam()
{
    int result = 0;
    for (const Section &section : qAsConst(sections)) {
        if (stopped())
            return;
        // Same order as drawManMachinePaper, but every section is drawn by question count alone.
        result = store()->drawExamQuestions(section.count, section.queTypeId);
        if (result == -1)
            break;
    }
    finish(&DataToUiThreadClass::sendTalkError, result);
}

void DataToUiThreadClass::storeChoices(const QList<ChoiceNode> &nodes)
{
    for (const ChoiceNode &node : nodes) {
        if (stopped())
            return;
        // A failed store is logged and the walk goes on; only a stop ends it.
        if (store()->setChapterChosen(node.cateId, node.chosen) == -1)
            qDebug().noquote() << SqliteClass::threadLastErrorText();
        // Depth first: a node is stored before its children.
        storeChoices(node.children);
    }
}
