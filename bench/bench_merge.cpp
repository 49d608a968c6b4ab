#include "BenchSize.h"
#include "BuiltinPassphrase.h"
#include "CheckedReporter.h"
#include "FixtureBank.h"
#include "ProcessTuning.h"
#include "SQLiteCipherDriver.h"
#include "SqliteClass.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <functional>

// A data repair of the 20,000-question large bank: the user's copy (3,000
// questions answered) merged into a new version of the same bank (same
// questions, regenerated texts, nothing answered), from banktool of the same
// build. A merge after which the bank does not hold the user's answers is an
// error.
//
// The salvage of a damaged bank before such a merge: the fixture bank with
// fifty answer log rows per question of the large bank (a million), every
// 40th leaf page of the log damaged, and then one of the pages above the
// leaves. A salvage that does not carry over every row of the leaves that
// are whole is an error.
//
// The salvage of banks whose records claim overflow pages that are not
// theirs, which a salvage that follows each record's chain on its own reads
// again for every record: a log of 4,000 rows (one fifth of the large
// bank's questions) whose every record claims 500 overflow pages of a note
// that loop; and a bank of about 28 MB (a log of two rows of 500 bytes per
// question of the large bank, and a note of one page per 20 questions)
// whose every leaf must be read without its last record, which claims the
// note's pages and one more. A salvage that carries one of those records
// or the looping note, leaves out another row of the log, or counts other
// rows as unread (the whole note of the second bank is carried) is an
// error.
//
// The salvage of banks of questions where every leaf's first cell was
// given the second's rowid: two claims to one rowid on each leaf, 40,000
// and 80,000 questions (twice and four times the large bank's) of about
// four to a leaf, and 40,000 whose ids lie three apart, where the cells
// beside the two cannot tell which is damaged and the indexes must. A
// salvage that carries fewer questions than every one not on a damaged
// leaf's first two cells (where the ids lie next to each other, every one
// but the damaged cell's own) is an error.

namespace {

QString userBank;
QString newBank;
QString target;

// The number that sql counts in a keyed bank file; -1 when it cannot be read.
int countIn(const QString &file, const QString &sql)
{
    const QString name = QStringLiteral("bench-merge-count");
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, name);
        db.setDatabaseName(file);
        db.setPassword(QString::fromLatin1(builtinPassphrase, builtinPassphraseLength));
        QSqlQuery query(db);
        if (db.open() && query.exec(sql) && query.next())
            count = query.value(0).toInt();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

// The answered questions in a keyed bank file; -1 when it cannot be read.
int answeredIn(const QString &file)
{
    return countIn(file, QStringLiteral("select count(*) from tQue where userStatus != '0'"));
}

// The rows of the answer log that can be read one by one; -1 when the bank
// cannot be opened.
int readableLogRows(const QString &file, int rowids)
{
    const QString name = QStringLiteral("bench-merge-log");
    int readable = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, name);
        db.setDatabaseName(file);
        db.setPassword(QString::fromLatin1(builtinPassphrase, builtinPassphraseLength));
        if (db.open()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(QStringLiteral("select 1 from tQueLog where rowid = ?"));
            readable = 0;
            for (int rowid = 1; rowid <= rowids; ++rowid) {
                query.bindValue(0, rowid);
                readable += query.exec() && query.next();
                query.finish();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return readable;
}

void BM_MergeLargeBank(benchmark::State &state)
{
    SqliteClass *store = SqliteClass::instance();
    const int answered = answeredIn(userBank);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        if (!QFile::copy(userBank, target)) {
            state.SkipWithError("cannot copy the user's bank");
            return;
        }
        state.ResumeTiming();
        if (store->mergeDatabase(target, newBank) != 0) {
            state.SkipWithError(qPrintable(store->lastErrorText()));
            return;
        }
        state.PauseTiming();
        const bool carried = answered > 0 && answeredIn(target) == answered;
        state.ResumeTiming();
        if (!carried) {
            state.SkipWithError("the merged bank does not hold the user's answers");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * benchsize::questions());
    state.counters["answered"] = answered;
}
BENCHMARK(BM_MergeLargeBank)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(3));

QString damagedBank;
QString salvagedBank;
int readableLog = 0;

// The bank at file salvaged into salvagedBank, the rows it could not read
// in unread; false, the benchmark skipped with the reason, where it failed.
bool salvaged(benchmark::State &state, const QString &file, int &unread)
{
    SqliteClass *store = SqliteClass::instance();
    if (store->salvageDatabase(file, salvagedBank, unread) == 0)
        return true;
    state.SkipWithError(qPrintable(store->lastErrorText()));
    return false;
}

void BM_SalvageDamagedLog(benchmark::State &state)
{
    for (auto _ : state) {
        int unread = 0;
        if (!salvaged(state, damagedBank, unread))
            return;
        state.PauseTiming();
        const bool carried = countIn(salvagedBank, QStringLiteral("select count(*) from tQueLog")) == readableLog;
        state.ResumeTiming();
        if (!carried) {
            state.SkipWithError("the salvaged bank lacks rows of the answer log's whole leaves");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * readableLog);
    state.counters["readable"] = readableLog;
}
BENCHMARK(BM_SalvageDamagedLog)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(3));

// The fixture bank with log rows after its five, every 40th leaf page of
// the log damaged; false, with the reason on stderr, when it cannot be
// written.
bool writeDamagedLog(FixtureBank &bank, int rows)
{
    bank.addSql(FixtureBank::answerLogSql(rows));
    if (bank.open() && bank.damageLeaves(QStringLiteral("tQueLog"), [](int leaf, int) { return leaf % 40 == 20; }))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(bank.error()));
    return false;
}

// Damages the middle one of the log's pages above its leaves: the leaves
// under it can no longer be reached from the log's first page.
bool damageLogInterior(FixtureBank &bank)
{
    const QList<int> interior = bank.btreePages(QStringLiteral("tQueLog"), FixtureBank::PageKind::Interior);
    if (interior.size() > 2 && bank.damagePages({interior.at(interior.size() / 2)}))
        return true;
    std::fprintf(stderr, "no page above the log's leaves to damage: %s\n", qPrintable(bank.error()));
    return false;
}

struct ChainedBank
{
    QString file;
    int logRows = 0;  // the rows of the log that are whole
    int unread = 0;   // the records that claim pages of another's
};
ChainedBank loopingChains;
ChainedBank everyLeafRebuilt;

void BM_SalvageChains(benchmark::State &state, const ChainedBank *bank)
{
    for (auto _ : state) {
        int unread = 0;
        if (!salvaged(state, bank->file, unread))
            return;
        state.PauseTiming();
        const bool carried = unread == bank->unread
                             && countIn(salvagedBank, QStringLiteral("select count(*) from tQueLog")) == bank->logRows;
        state.ResumeTiming();
        if (!carried) {
            state.SkipWithError("the salvaged log is not its whole rows, or the records left out are not counted");
            return;
        }
    }
    state.counters["unread"] = bank->unread;
}
BENCHMARK_CAPTURE(BM_SalvageChains, LoopingChains, &loopingChains)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsize::iterations(3));
BENCHMARK_CAPTURE(BM_SalvageChains, EveryLeafRebuilt, &everyLeafRebuilt)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsize::iterations(3));

struct TiedBank
{
    QString file;
    int carried = 0; // the questions a salvage must carry at least
};
TiedBank tiedQuestions;
TiedBank moreTiedQuestions;
TiedBank tiedSpacedQuestions;

void BM_SalvageManyTies(benchmark::State &state, const TiedBank *bank)
{
    int carried = 0;
    for (auto _ : state) {
        int unread = 0;
        if (!salvaged(state, bank->file, unread))
            return;
        state.PauseTiming();
        carried = countIn(salvagedBank, QStringLiteral("select count(*) from tQue where queId > 100000"));
        state.ResumeTiming();
        if (carried < bank->carried) {
            state.SkipWithError("the salvaged bank lacks questions no tie touched");
            return;
        }
    }
    state.counters["carried"] = carried;
}
BENCHMARK_CAPTURE(BM_SalvageManyTies, Questions40000, &tiedQuestions)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsize::iterations(3));
BENCHMARK_CAPTURE(BM_SalvageManyTies, Questions80000, &moreTiedQuestions)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsize::iterations(3));
BENCHMARK_CAPTURE(BM_SalvageManyTies, SpacedIds40000, &tiedSpacedQuestions)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsize::iterations(3));

// Questions after the fixture's, their ids spacing apart from 100,000 on,
// about four to a leaf of 4,096 bytes, some answered.
QString tiedQuestionsSql(int questions, int spacing)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO tQue (queId, cateListId, queText, answer, prompt, IsDel, ord, queCode, modTime,"
                          " userStatus, userAnswer, userTime) "
                          "SELECT 100000 + i * %2, 101 + i % 50, '题目' || i || hex(randomblob(60)), 'A',"
                          " hex(randomblob(400)), '0', i, 'Q' || i, '2024-03-01 08:00:00', i % 3,"
                          " CASE WHEN i % 3 > 0 THEN 'B' END,"
                          " CASE WHEN i % 3 > 0 THEN printf('2024-03-%02d 10:%02d:00', i % 28 + 1, i % 60) END FROM n;")
        .arg(questions)
        .arg(spacing);
}

// The first cell of every leaf of the questions given the second's rowid;
// false, with the reason on stderr, when the bank cannot be written.
bool writeTiedQuestions(FixtureBank &bank, int questions, int spacing, TiedBank &tied)
{
    bank.setPageSize(4096).addSql(tiedQuestionsSql(questions, spacing));
    if (!bank.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(bank.error()));
        return false;
    }
    const int usable = bank.usableBytes();
    int ties = 0;
    const bool edited = bank.editPages(bank.btreePages(QStringLiteral("tQue"), FixtureBank::PageKind::Leaf),
                                       [&](int, QByteArray &page) {
                                           const QList<FixtureBank::LeafCell> cells = FixtureBank::leafCells(page, usable);
                                           if (cells.size() < 3 || cells.first().rowid < 100000)
                                               return true;
                                           ++ties;
                                           page.replace(cells.at(0).rowidAt, cells.at(0).rowidBytes,
                                                        page.mid(cells.at(1).rowidAt, cells.at(1).rowidBytes));
                                           return cells.at(0).rowidBytes == cells.at(1).rowidBytes;
                                       });
    if (!edited) {
        std::fprintf(stderr, "cannot tie the questions' leaves: %s\n", qPrintable(bank.error()));
        return false;
    }
    tied = {bank.filePath(), questions - (spacing == 1 ? 1 : 2) * ties};
    return true;
}

// Log rows of question 1001 after the fixture's five, each with a note
// long enough that a cell claiming overflow pages fits in its place.
QString notedLogSql(int rows)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO tQueLog (queId, type, userStatus, userAnswer, userTime, userNote) "
                          "SELECT 1001, '001', '1', 'A', '2024-01-01 08:00:00', hex(zeroblob(240)) FROM n;")
        .arg(rows);
}

// A note of question 1001 over a few more than pages overflow pages.
QString longNoteSql(int pages)
{
    return QStringLiteral("UPDATE tQue SET userNote = hex(randomblob(%1)) WHERE queId = 1001;").arg((pages + 8) * 2048);
}

// A cell of the log whose record, a note and nothing else, claims pages
// overflow pages from first on.
QByteArray claimingCell(const QByteArray &rowid, int usable, int pages, quint32 first)
{
    // The least a long record keeps on its page, as much as one that fills
    // its overflow pages exactly keeps.
    const int local = FixtureBank::localBytes(usable - 34, usable);
    const qint64 payload = local + qint64(pages) * (usable - 4);
    // The header: its size, five empty columns, the note's serial type and
    // an empty column.
    int size = 8;
    QByteArray note = FixtureBank::varint(quint64(2 * (payload - size) + 13));
    while (7 + note.size() != size) {
        size = 7 + note.size();
        note = FixtureBank::varint(quint64(2 * (payload - size) + 13));
    }
    const QByteArray header = FixtureBank::varint(quint64(size)) + QByteArray(5, '\0') + note + QByteArray(1, '\0');
    QByteArray link(4, '\0');
    qToBigEndian(first, link.data());
    return FixtureBank::varint(quint64(payload)) + rowid + header + QByteArray(local - header.size(), 'n') + link;
}

// The cells of the log's leaves that pick chooses (by rowid, and place
// among the cells of their leaf), each made to claim pages overflow pages
// from the page that start gives it (the how many'th it is); claimed
// counts them. False, with the reason on stderr, when one cannot be put in
// its place.
bool claimFromLog(FixtureBank &bank, const std::function<bool(qint64 rowid, int cell, int cells)> &pick, int pages,
                  const std::function<quint32(int claim)> &start, int &claimed)
{
    const int usable = bank.usableBytes();
    claimed = 0;
    const bool edited = usable > 0
                        && bank.editPages(bank.btreePages(QStringLiteral("tQueLog"), FixtureBank::PageKind::Leaf),
                                          [&](int, QByteArray &page) {
                                              const QList<FixtureBank::LeafCell> cells =
                                                  FixtureBank::leafCells(page, usable);
                                              for (int i = 0; i < cells.size(); ++i) {
                                                  const FixtureBank::LeafCell &cell = cells.at(i);
                                                  if (!pick(cell.rowid, i, cells.size()))
                                                      continue;
                                                  const QByteArray claim = claimingCell(
                                                      page.mid(cell.rowidAt, cell.rowidBytes), usable, pages,
                                                      start(claimed++));
                                                  if (claim.size() > cell.rowidAt + cell.rowidBytes - cell.at
                                                                         + cell.payload)
                                                      return false;
                                                  page.replace(cell.at, claim.size(), claim);
                                              }
                                              return true;
                                          });
    if (!edited)
        std::fprintf(stderr, "cannot make the log's records claim overflow pages: %s\n", qPrintable(bank.error()));
    return edited;
}

// The overflow pages of question 1001's note, which no other record of
// questions has; empty, with the reason on stderr, when it has fewer than
// atLeast.
QList<int> notePages(FixtureBank &bank, int atLeast)
{
    const QList<int> pages = bank.btreePages(QStringLiteral("tQue"), FixtureBank::PageKind::Overflow);
    if (pages.size() >= atLeast)
        return pages;
    std::fprintf(stderr, "the note has %d overflow pages\n", int(pages.size()));
    return {};
}

// The log's records after the fixture's five claim pages of a note whose
// last page leads back to its first.
bool writeLoopingChains(FixtureBank &bank, int rows, int loop)
{
    bank.addSql(notedLogSql(rows) + longNoteSql(loop));
    if (!bank.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(bank.error()));
        return false;
    }
    const QList<int> pages = notePages(bank, loop);
    int claimed = 0;
    if (pages.isEmpty()
        || !bank.editPages({pages.last()},
                           [&pages](int, QByteArray &page) {
                               qToBigEndian(quint32(pages.first()), page.data());
                               return true;
                           })
        || !claimFromLog(bank, [](qint64 rowid, int, int) { return rowid > 5; }, loop,
                         [&pages](int claim) { return quint32(pages.at(claim % pages.size())); }, claimed))
        return false;
    loopingChains = {bank.filePath(), 5, claimed + 1};
    return true;
}

// The last record of each log leaf claims one page more than a note has,
// from its first on: the note's own chain ends where it needs.
bool writeEveryLeafRebuilt(FixtureBank &bank, int rows, int note)
{
    bank.addSql(notedLogSql(rows) + longNoteSql(note));
    if (!bank.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(bank.error()));
        return false;
    }
    const QList<int> pages = notePages(bank, note);
    int claimed = 0;
    if (pages.isEmpty()
        || !claimFromLog(bank, [](qint64, int cell, int cells) { return cell == cells - 1; }, pages.size() + 1,
                         [&pages](int) { return quint32(pages.first()); }, claimed))
        return false;
    everyLeafRebuilt = {bank.filePath(), rows + 5 - claimed, claimed};
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    ProcessTuning::apply(); // as main() does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    userBank = dir.filePath(QStringLiteral("user/MedicalDB.db"));
    newBank = dir.filePath(QStringLiteral("new/MedicalDB.db"));
    target = dir.filePath(QStringLiteral("user/BKMedicalDB.db"));
    if (!benchsize::writeLargeBank(dir.filePath(QStringLiteral("user")), 3000)
        || !benchsize::writeLargeBank(dir.filePath(QStringLiteral("new")), 0))
        return EXIT_FAILURE;
    FixtureBank damaged;
    const int logRows = 50 * benchsize::questions();
    if (!writeDamagedLog(damaged, logRows))
        return EXIT_FAILURE;
    damagedBank = damaged.filePath();
    salvagedBank = dir.filePath(QStringLiteral("salvaged.db"));
    // While the pages above the leaves are whole, the engine reads every
    // row of the leaves that are.
    readableLog = readableLogRows(damagedBank, logRows + 5);
    if (!damageLogInterior(damaged))
        return EXIT_FAILURE;
    FixtureBank looping;
    FixtureBank rebuilt;
    if (!writeLoopingChains(looping, benchsize::questions() / 5, 500)
        || !writeEveryLeafRebuilt(rebuilt, 2 * benchsize::questions(), benchsize::questions() / 20))
        return EXIT_FAILURE;
    FixtureBank tied;
    FixtureBank moreTied;
    FixtureBank tiedSpaced;
    if (!writeTiedQuestions(tied, 2 * benchsize::questions(), 1, tiedQuestions)
        || !writeTiedQuestions(moreTied, 4 * benchsize::questions(), 1, moreTiedQuestions)
        || !writeTiedQuestions(tiedSpaced, 2 * benchsize::questions(), 3, tiedSpacedQuestions))
        return EXIT_FAILURE;
    CheckedReporter reporter;
    const bool measured = reporter.run();
    benchmark::Shutdown();
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
