#include "SalvageDamage.h"

#include "BankSalvagePages.h"
#include "BtreePages.h"
#include "FixtureBank.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <limits>

using BtreePages::big16;
using BtreePages::big32;

namespace {

// Draws in a kind that found nothing to damage before the kind gives up.
constexpr int attempts = 50;

void put16(QByteArray &page, int at, quint16 value)
{
    qToBigEndian(value, page.data() + at);
}

void put32(QByteArray &page, int at, quint32 value)
{
    qToBigEndian(value, page.data() + at);
}

bool writeFile(FixtureBank &bank, const QByteArray &bytes)
{
    QFile file(bank.filePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool isLeaf(const QByteArray &page)
{
    return quint8(page.at(0)) == BankSalvagePages::leafTablePage;
}

// The rowids of a table that lie next below and next above rowid, the
// least and greatest there are where none does.
QPair<qint64, qint64> rowidsAround(const QList<qint64> &sorted, qint64 rowid)
{
    const auto at = std::lower_bound(sorted.cbegin(), sorted.cend(), rowid);
    const auto after = at != sorted.cend() && *at == rowid ? at + 1 : at;
    return {at == sorted.cbegin() ? std::numeric_limits<qint64>::min() : *(at - 1),
            after == sorted.cend() ? std::numeric_limits<qint64>::max() : *after};
}

} // namespace

bool SalvageDamage::survey(FixtureBank &bank, const QByteArray &older, Layout &layout)
{
    using Kind = FixtureBank::PageKind;
    QByteArray first;
    if (!bank.readPage(1, first))
        return false;
    layout.usable = bank.usableBytes();
    QFile file(bank.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray intact = file.readAll();
    file.close();
    const int pageSize = first.size();
    layout.pageCount = intact.size() / pageSize;
    QStringList btrees = layout.tables;
    for (const QString &table : qAsConst(layout.tables))
        btrees << layout.indexes.value(table);
    for (const QString &btree : qAsConst(btrees)) {
        layout.leaves[btree] = bank.btreePages(btree, Kind::Leaf);
        layout.interior[btree] = bank.btreePages(btree, Kind::Interior);
    }
    for (const QString &table : qAsConst(layout.tables)) {
        layout.overflow << bank.btreePages(table, Kind::Overflow);
        for (const int page : layout.leaves.value(table)) {
            QByteArray plain;
            if (!bank.readPage(page, plain))
                return false;
            for (const FixtureBank::LeafCell &cell : FixtureBank::leafCells(plain, layout.usable)) {
                const int beyond = int(cell.payload) - FixtureBank::localBytes(cell.payload, layout.usable);
                QList<int> &pages = layout.rowPages[table][cell.rowid];
                pages << page;
                if (cell.overflowAt < 0)
                    continue;
                const LongCell longCell{table,
                                        cell.rowid,
                                        page,
                                        cell.overflowAt,
                                        big32(plain, cell.overflowAt),
                                        (beyond + layout.usable - 5) / (layout.usable - 4)};
                layout.longCells << longCell;
                for (const quint32 overflow : BtreePages::chain(bank, longCell.first, longCell.needed))
                    pages << int(overflow);
            }
        }
    }
    layout.freePages = bank.freePages();
    // The older state's pages, read as the bank's own.
    QList<int> changed;
    for (int page = 2; page <= qMin(layout.pageCount, older.size() / pageSize); ++page) {
        const qint64 at = qint64(page - 1) * pageSize;
        if (intact.mid(int(at), pageSize) != older.mid(int(at), pageSize))
            changed << page;
    }
    bool read = writeFile(bank, older);
    for (const int page : qAsConst(changed))
        read = read && bank.readPage(page, layout.olderPages[page]);
    if (!writeFile(bank, intact) || !read)
        return false;
    for (const QString &table : qAsConst(layout.tables)) {
        for (const int page : layout.leaves.value(table)) {
            const QByteArray older = layout.olderPages.value(page);
            if (older.isEmpty() || !isLeaf(older))
                continue;
            for (const FixtureBank::LeafCell &cell : FixtureBank::leafCells(older, layout.usable)) {
                const int now = layout.rowPages.value(table).value(cell.rowid).value(0);
                if (cell.overflowAt >= 0 && now != 0 && now != page && !layout.balancedLeaves.contains(page))
                    layout.balancedLeaves << page;
            }
        }
        QByteArray plain;
        for (const int page : layout.interior.value(table)) {
            const QByteArray older = layout.olderPages.value(page);
            if (!older.isEmpty() && quint8(older.at(0)) == BankSalvagePages::interiorTablePage
                && bank.readPage(page, plain)
                && BtreePages::interiorCells(older).size() < BtreePages::interiorCells(plain).size())
                layout.splitParents << page;
        }
    }
    return true;
}

SalvageDamage::SalvageDamage(FixtureBank &bank, const Layout &layout, quint32 seed)
    : bank(bank), layout(layout), random(seed), drawn(Kind(seed % KindCount))
{
}

QString SalvageDamage::kindName(Kind kind)
{
    static const char *const names[] = {
        "cell pointer",     "rowid",        "cell count",   "child pointer",     "interior key",
        "index entry",      "free list",    "overflow link", "noise",            "stale copy",
        "misdirected leaf", "lost balance", "far rowid",    "lost split parent", "neighbour's rowid"};
    return QLatin1String(names[kind]);
}

bool SalvageDamage::apply()
{
    for (int i = 0; i < attempts; ++i) {
        told.clear();
        touched.clear();
        writtenBack = false;
        cellTable.clear();
        cellRowid = -1;
        untellable.clear();
        garbledRows.clear();
        if (damage())
            return true;
    }
    return false;
}

QHash<QString, QSet<qint64>> SalvageDamage::atRisk() const
{
    QHash<QString, QSet<qint64>> rows = untold();
    if (!cellTable.isEmpty()) {
        rows[cellTable] << cellRowid;
        return rows;
    }
    for (auto table = layout.rowPages.cbegin(); table != layout.rowPages.cend(); ++table) {
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            if (touched.contains(row->first()))
                rows[table.key()] << row.key();
        }
    }
    return rows;
}

QHash<QString, QSet<qint64>> SalvageDamage::untold() const
{
    QHash<QString, QSet<qint64>> rows = untellable;
    for (auto table = layout.rowPages.cbegin(); table != layout.rowPages.cend(); ++table) {
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            if (std::any_of(row->cbegin() + 1, row->cend(), [this](int page) { return touched.contains(page); }))
                rows[table.key()] << row.key();
        }
    }
    return rows;
}

bool SalvageDamage::damage()
{
    switch (drawn) {
    case CellPointer:
        return cellPointer();
    case Rowid:
        return rowid();
    case CellCount:
        return cellCount();
    case ChildPointer:
        return childPointer();
    case InteriorKey:
        return interiorKey();
    case IndexEntry:
        return indexEntry();
    case FreeList:
        return freeList();
    case OverflowLink:
        return overflowLink();
    case Noise:
        return noise();
    case StaleCopy:
        return staleCopy();
    case MisdirectedLeaf:
        return misdirectedLeaf();
    case LostBalance:
        return lostBalance();
    case FarRowid:
        return farRowid();
    case LostSplitParent:
        return lostSplitParent();
    case NeighbourRowid:
        return neighbourRowid();
    case KindCount:
        break;
    }
    return false;
}

void SalvageDamage::tell(const QString &what)
{
    told = what;
}

bool SalvageDamage::edit(int page, const std::function<bool(QByteArray &plain)> &change)
{
    QByteArray plain;
    return page > 0 && bank.readPage(page, plain) && change(plain) && write(page, plain);
}

bool SalvageDamage::write(int page, const QByteArray &plain)
{
    touched << page;
    return bank.writePage(page, plain);
}

bool SalvageDamage::writeOlder(int page)
{
    writtenBack = true;
    tell(QStringLiteral("page %1 as it was before").arg(page));
    const QByteArray older = layout.olderPages.value(page);
    QByteArray plain;
    if (page <= 0 || !bank.readPage(page, plain))
        return false;
    // An overflow page that links on as before leaves its record's chain
    // whole, with older text in it.
    for (auto table = layout.rowPages.cbegin(); table != layout.rowPages.cend(); ++table) {
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            if (row->indexOf(page) > 0 && big32(older, 0) == big32(plain, 0))
                garbledRows[table.key()] << row.key();
        }
    }
    return write(page, older);
}

// Gives the cell at index cell of a table's leaf page another rowid of the
// same size; its row is the only one at risk.
bool SalvageDamage::changeRowid(int page, const QString &table, int cell, qint64 rowid)
{
    return edit(page, [&](QByteArray &plain) {
        const QList<FixtureBank::LeafCell> cells = FixtureBank::leafCells(plain, layout.usable);
        const QByteArray bytes = FixtureBank::varint(quint64(rowid));
        if (cell >= cells.size() || bytes.size() != cells.at(cell).rowidBytes)
            return false;
        plain.replace(cells.at(cell).rowidAt, bytes.size(), bytes);
        cellTable = table;
        cellRowid = cells.at(cell).rowid;
        tell(QStringLiteral("%1 page %2: cell %3's rowid %4 -> %5").arg(table).arg(page).arg(cell).arg(cellRowid).arg(rowid));
        return true;
    });
}

int SalvageDamage::anyOf(const QList<int> &pages)
{
    return pages.isEmpty() ? 0 : pages.at(random.bounded(pages.size()));
}

// A number from 0 up to bound, 0 where bound is not above 0.
qint64 SalvageDamage::below(qint64 bound)
{
    return bound > 0 ? qint64(random.bounded(quint32(qMin<qint64>(bound, 0x7fffffff)))) : 0;
}

int SalvageDamage::anyPage()
{
    return 2 + random.bounded(layout.pageCount - 1);
}

// A leaf of one of the tables, each leaf alike likely.
int SalvageDamage::anyLeaf(QString *table)
{
    int total = 0;
    for (const QString &name : layout.tables)
        total += layout.leaves.value(name).size();
    int pick = total > 0 ? random.bounded(total) : 0;
    for (const QString &name : layout.tables) {
        const QList<int> &pages = layout.leaves.value(name);
        if (pick < pages.size()) {
            if (table)
                *table = name;
            return pages.at(pick);
        }
        pick -= pages.size();
    }
    return 0;
}

QStringList SalvageDamage::indexedTables() const
{
    QStringList tables;
    for (const QString &table : layout.tables) {
        if (!layout.indexes.value(table).isEmpty())
            tables << table;
    }
    return tables;
}

// A cell pointer made that of another cell, into the middle of another
// cell, past the page or into the page's header.
bool SalvageDamage::cellPointer()
{
    QString table;
    const int page = anyLeaf(&table);
    return edit(page, [&](QByteArray &plain) {
        const QList<FixtureBank::LeafCell> cells = FixtureBank::leafCells(plain, layout.usable);
        if (cells.size() < 2)
            return false;
        const int cell = random.bounded(cells.size());
        const FixtureBank::LeafCell &other = cells.at((cell + 1 + random.bounded(cells.size() - 1)) % cells.size());
        const int otherBytes = other.rowidAt + other.rowidBytes - other.at
                               + FixtureBank::localBytes(other.payload, layout.usable);
        const int how = random.bounded(4);
        const int value = how == 0   ? other.at
                          : how == 1 ? other.at + 1 + random.bounded(qMax(1, otherBytes - 1))
                          : how == 2 ? layout.usable + random.bounded(65536 - layout.usable)
                                     : random.bounded(BankSalvagePages::leafHeaderBytes + 2 * cells.size());
        put16(plain, cells.at(cell).pointerAt, quint16(value));
        tell(QStringLiteral("%1 page %2: cell %3 points at %4 (another cell's at %5)")
                 .arg(table).arg(page).arg(cell).arg(value).arg(other.at));
        return true;
    });
}

QList<FixtureBank::LeafCell> SalvageDamage::cellsOf(int page)
{
    QByteArray plain;
    return bank.readPage(page, plain) ? FixtureBank::leafCells(plain, layout.usable) : QList<FixtureBank::LeafCell>();
}

// A cell's rowid made another row's (not of a cell beside it on its leaf),
// or in a table with an index one that no row has.
bool SalvageDamage::rowid()
{
    QString table;
    const int page = anyLeaf(&table);
    const QList<FixtureBank::LeafCell> cells = cellsOf(page);
    if (cells.isEmpty())
        return false;
    const int index = random.bounded(cells.size());
    const FixtureBank::LeafCell &cell = cells.at(index);
    const QList<qint64> &rowids = layout.rowids.value(table);
    const int indexes = layout.indexes.value(table).size();
    qint64 rowid = 0;
    if (indexes > 0 && random.bounded(2) == 0) {
        const qint64 low = cell.rowidBytes == 1 ? 1 : qint64(1) << (7 * (cell.rowidBytes - 1));
        rowid = low + below(qint64(1) << (7 * cell.rowidBytes)) % low;
        if (rowids.contains(rowid))
            return false;
        // Where it stands in the table's order, only a majority of the
        // indexes tells it from a row of its own.
        const QPair<qint64, qint64> around = rowidsAround(rowids, cell.rowid);
        if (indexes < 2 && around.first < rowid && rowid < around.second)
            garbledRows[table] << rowid;
    } else {
        rowid = rowids.value(random.bounded(qMax(1, rowids.size())));
        const qint64 before = index > 0 ? cells.at(index - 1).rowid : cell.rowid;
        const qint64 after = index + 1 < cells.size() ? cells.at(index + 1).rowid : cell.rowid;
        if (rowid == before || rowid == after || rowid == cell.rowid)
            return false;
    }
    return changeRowid(page, table, index, rowid);
}

// A leaf's count of cells one more, or (in a table with an index, which
// lists the row it leaves out) one less.
bool SalvageDamage::cellCount()
{
    QString table;
    const int page = anyLeaf(&table);
    const int change = !layout.indexes.value(table).isEmpty() && random.bounded(2) == 0 ? -1 : 1;
    return edit(page, [&](QByteArray &plain) {
        const int cells = big16(plain, BankSalvagePages::cellCountAt);
        put16(plain, BankSalvagePages::cellCountAt, quint16(cells + change));
        tell(QStringLiteral("%1 page %2: cell count %3 -> %4").arg(table).arg(page).arg(cells).arg(cells + change));
        return cells > 1;
    });
}

// A child pointer of an interior page of a table's or an index's tree made
// its neighbour's, another page of the file, the page itself or another
// leaf of the tree.
bool SalvageDamage::childPointer()
{
    QStringList btrees = layout.tables;
    for (const QString &table : layout.tables)
        btrees << layout.indexes.value(table);
    const QString btree = btrees.at(random.bounded(btrees.size()));
    const int page = anyOf(layout.interior.value(btree));
    return edit(page, [&](QByteArray &plain) {
        const int cells = big16(plain, BankSalvagePages::cellCountAt);
        QList<int> links{BankSalvagePages::rightmostChildAt};
        for (int i = 0; i < cells; ++i)
            links << big16(plain, BankSalvagePages::interiorHeaderBytes + 2 * i);
        const int slot = random.bounded(links.size());
        const int how = random.bounded(4);
        const int neighbour = links.at(slot == 0 ? links.size() - 1 : slot - 1);
        const quint32 child = how == 0   ? big32(plain, neighbour)
                              : how == 1 ? quint32(anyPage())
                              : how == 2 ? quint32(page)
                                         : quint32(anyOf(layout.leaves.value(btree)));
        tell(QStringLiteral("%1 page %2: child %3 -> %4").arg(btree).arg(page).arg(big32(plain, links.at(slot))).arg(child));
        put32(plain, links.at(slot), child);
        return cells > 0;
    });
}

// A key of an interior page of a table's tree lowered or raised within its
// neighbours', or made any value of its size.
bool SalvageDamage::interiorKey()
{
    const QString table = layout.tables.at(random.bounded(layout.tables.size()));
    const int page = anyOf(layout.interior.value(table));
    return edit(page, [&](QByteArray &plain) {
        const QList<BtreePages::InteriorCell> cells = BtreePages::interiorCells(plain);
        if (cells.size() < 2)
            return false;
        const int index = random.bounded(cells.size());
        const BtreePages::InteriorCell &cell = cells.at(index);
        const qint64 before = index > 0 ? cells.at(index - 1).key : cell.key - 64;
        const qint64 after = index + 1 < cells.size() ? cells.at(index + 1).key : cell.key + 64;
        const int how = random.bounded(3);
        const qint64 key = how == 0   ? before + 1 + below(cell.key - before - 1)
                           : how == 1 ? cell.key + 1 + below(after - cell.key - 1)
                                      : below(qint64(1) << (7 * cell.keyBytes));
        const QByteArray bytes = FixtureBank::varint(quint64(key));
        if (key == cell.key || bytes.size() != cell.keyBytes)
            return false;
        plain.replace(cell.keyAt, bytes.size(), bytes);
        tell(QStringLiteral("%1 page %2: key %3 -> %4").arg(table).arg(page).arg(cell.key).arg(key));
        return true;
    });
}

// An index's interior child pointer made its neighbour's, a leaf's count
// one less, or an entry's rowid another.
bool SalvageDamage::indexEntry()
{
    const QStringList tables = indexedTables();
    const QString table = tables.value(random.bounded(qMax(1, tables.size())));
    const QStringList indexes = layout.indexes.value(table);
    if (indexes.isEmpty())
        return false;
    const QString index = indexes.at(random.bounded(indexes.size()));
    const int how = random.bounded(3);
    if (how == 0) {
        const QList<int> leaves = layout.leaves.value(index);
        return leaves.size() > 1 && edit(anyOf(layout.interior.value(index)), [&](QByteArray &plain) {
                   const int cells = big16(plain, BankSalvagePages::cellCountAt);
                   const int at =
                       big16(plain, BankSalvagePages::interiorHeaderBytes + 2 * random.bounded(qMax(1, cells)));
                   const int slot = leaves.indexOf(int(big32(plain, at)));
                   if (cells == 0 || slot < 0)
                       return false;
                   put32(plain, at, quint32(leaves.at((slot + 1) % leaves.size())));
                   tell(QStringLiteral("%1: child %2 -> its neighbour %3").arg(index).arg(leaves.at(slot)).arg(leaves.at((slot + 1) % leaves.size())));
                   return true;
               });
    }
    const int page = anyOf(layout.leaves.value(index));
    return edit(page, [&](QByteArray &plain) {
        const int cells = big16(plain, BankSalvagePages::cellCountAt);
        if (cells < 2)
            return false;
        if (how == 1) {
            put16(plain, BankSalvagePages::cellCountAt, quint16(cells - 1));
            tell(QStringLiteral("%1 page %2: cell count %3 -> %4").arg(index).arg(page).arg(cells).arg(cells - 1));
            return true;
        }
        const int cell = random.bounded(cells);
        int size = 0;
        const int at = BtreePages::indexRowidAt(plain, cell, size);
        if (at < 0)
            return false;
        // Any positive value of the same size.
        for (int i = 0; i < size; ++i)
            plain[at + i] = char(random.bounded(256));
        plain[at] = char(plain.at(at) & 0x7f);
        qint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | quint8(plain.at(at + i));
        tell(QStringLiteral("%1 page %2: entry %3's rowid -> %4").arg(index).arg(page).arg(cell).arg(value));
        return true;
    });
}

// The file header's first trunk or count of free pages, or a trunk's next
// trunk or one of its free pages, made another page (a long record's
// overflow page, as often as not).
bool SalvageDamage::freeList()
{
    const int trunk = layout.freePages.value(0);
    const int how = random.bounded(4);
    const int live = random.bounded(2) == 0 && !layout.overflow.isEmpty() ? anyOf(layout.overflow) : anyPage();
    if (trunk == 0)
        return false;
    if (how == 0 || how == 1) {
        return edit(1, [&](QByteArray &plain) {
            const quint32 count = big32(plain, 36);
            static const int changes[] = {-2, -1, 1, 2};
            const quint32 value = how == 0 ? quint32(live) : count + quint32(changes[random.bounded(4)]);
            put32(plain, how == 0 ? 32 : 36, value);
            tell(QStringLiteral("header: %1 -> %2").arg(how == 0 ? "first trunk" : "free count").arg(value));
            return true;
        });
    }
    if (how == 3)
        noteCleared(live);
    return edit(trunk, [&](QByteArray &plain) {
        const quint32 leaves = big32(plain, 4);
        const int at = how == 2 ? 0 : 8 + 4 * random.bounded(int(qMax<quint32>(1, leaves)));
        put32(plain, at, quint32(live));
        tell(QStringLiteral("trunk %1: %2 -> %3").arg(trunk).arg(how == 2 ? "next trunk" : "a free page").arg(live));
        return how == 2 || leaves > 0;
    });
}

// A long record's link to its first overflow page, or one of its overflow
// pages' links to the next, made a page of another record's chain, none,
// the first page of its own chain or any page.
bool SalvageDamage::overflowLink()
{
    if (layout.longCells.size() < 2)
        return false;
    const int index = random.bounded(layout.longCells.size());
    const LongCell &cell = layout.longCells.at(index);
    const LongCell &other = layout.longCells.at((index + 1 + random.bounded(layout.longCells.size() - 1))
                                                % layout.longCells.size());
    const QList<quint32> own = BtreePages::chain(bank, cell.first, layout.pageCount);
    const QList<quint32> others = BtreePages::chain(bank, other.first, layout.pageCount);
    const int how = random.bounded(4);
    const quint32 target = how == 0   ? others.value(random.bounded(qMax(1, others.size())))
                           : how == 1 ? 0
                           : how == 2 ? cell.first
                                      : quint32(anyPage());
    // From the cell, or from one of its chain's pages.
    const int from = random.bounded(own.size() + 1);
    if (from == 0) {
        const bool edited = target != 0 && target != cell.first && edit(cell.page, [&](QByteArray &plain) {
                                put32(plain, cell.overflowAt, target);
                                tell(QStringLiteral("cell at %1 of page %2: first overflow page %3 -> %4").arg(cell.overflowAt).arg(cell.page).arg(cell.first).arg(target));
                                return true;
                            });
        if (edited)
            noteMerged(cell);
        return edited;
    }
    const int page = int(own.at(from - 1));
    const bool edited = edit(page, [&](QByteArray &plain) {
        tell(QStringLiteral("overflow page %1 of the chain from %2: next %3 -> %4").arg(page).arg(cell.first).arg(big32(plain, 0)).arg(target));
        if (big32(plain, 0) == target)
            return false;
        put32(plain, 0, target);
        return true;
    });
    if (edited)
        noteMerged(cell);
    return edited;
}

// Where the damaged record's chain now gives the pages it needs, each
// once, and its last is the last of another record's, both ending there,
// the two records' pages cannot be told apart.
void SalvageDamage::noteMerged(const LongCell &damaged)
{
    QByteArray plain;
    if (!bank.readPage(damaged.page, plain))
        return;
    const QList<quint32> pages = BtreePages::chain(bank, big32(plain, damaged.overflowAt), damaged.needed + 1);
    if (pages.size() != damaged.needed || QSet<quint32>(pages.cbegin(), pages.cend()).size() != pages.size())
        return;
    for (const LongCell &other : layout.longCells) {
        const QList<quint32> theirs = BtreePages::chain(bank, other.first, other.needed + 1);
        if (other.page != damaged.page || other.overflowAt != damaged.overflowAt) {
            if (theirs.size() == other.needed && theirs.last() == pages.last())
                untellable[other.table] << other.rowid;
        }
    }
}

// A record's last overflow page that holds nothing but zeros, named by the
// free list, reads as a free page the engine cleared where a damaged link
// led: which of the two is right cannot be told.
void SalvageDamage::noteCleared(int page)
{
    QByteArray plain;
    if (!bank.readPage(page, plain) || plain.left(layout.usable).count('\0') != layout.usable)
        return;
    for (const LongCell &cell : layout.longCells) {
        if (BtreePages::chain(bank, cell.first, cell.needed).value(cell.needed - 1) == quint32(page))
            untellable[cell.table] << cell.rowid;
    }
}

// A page of one of the tables' trees, their records' overflow pages or the
// free list garbled.
bool SalvageDamage::noise()
{
    QList<int> pages = layout.overflow + layout.freePages;
    for (auto it = layout.leaves.cbegin(); it != layout.leaves.cend(); ++it)
        pages << it.value() << layout.interior.value(it.key());
    const int page = anyOf(pages);
    tell(QStringLiteral("page %1 garbled").arg(page));
    touched << page;
    return page > 0 && bank.damagePages({page});
}

// A page written back as an older state of the bank had it.
bool SalvageDamage::staleCopy()
{
    return writeOlder(anyOf(layout.olderPages.keys()));
}

// A leaf with a record over overflow pages written over another leaf's
// place, of any of the tables alike: a misdirected write.
bool SalvageDamage::misdirectedLeaf()
{
    const LongCell &source = layout.longCells.at(random.bounded(layout.longCells.size()));
    const QString table = layout.tables.at(random.bounded(layout.tables.size()));
    const int target = anyOf(layout.leaves.value(table));
    QByteArray plain;
    if (target == source.page || !bank.readPage(source.page, plain))
        return false;
    tell(QStringLiteral("%1 leaf %2 written over %3 leaf %4").arg(source.table).arg(source.page).arg(table).arg(target));
    return write(target, plain);
}

// A leaf written back as it was before a balance moved a record over
// overflow pages to another leaf.
bool SalvageDamage::lostBalance()
{
    return writeOlder(anyOf(layout.balancedLeaves));
}

// The last cell's rowid of a leaf before its table's last made one past
// every row of the table, in a table without an index. (A cell before
// others on its leaf leaves their order.)
bool SalvageDamage::farRowid()
{
    const QStringList indexed = indexedTables();
    QStringList tables;
    for (const QString &table : layout.tables) {
        if (!indexed.contains(table))
            tables << table;
    }
    const QString table = tables.value(random.bounded(qMax(1, tables.size())));
    const QList<int> leaves = layout.leaves.value(table);
    const int page = anyOf(leaves.mid(0, leaves.size() - 1));
    QByteArray plain;
    if (page == 0 || !bank.readPage(page, plain))
        return false;
    const QList<FixtureBank::LeafCell> cells = FixtureBank::leafCells(plain, layout.usable);
    if (cells.isEmpty())
        return false;
    const int index = cells.size() - 1;
    const int bytes = cells.at(index).rowidBytes;
    const qint64 last = layout.rowids.value(table).last();
    const qint64 room = (qint64(1) << (7 * bytes)) - 1 - last;
    return bytes > 1 && room > 0 && changeRowid(page, table, index, last + 1 + below(room));
}

// A parent written back as it was before one of its leaves split.
bool SalvageDamage::lostSplitParent()
{
    return writeOlder(anyOf(layout.splitParents));
}

// A cell's rowid made that of the cell beside it, where the rowids around
// leave the damaged one room and its neighbour none: the cell after the
// neighbour has the rowid next to the neighbour's.
bool SalvageDamage::neighbourRowid()
{
    QString table;
    const int page = anyLeaf(&table);
    const QList<FixtureBank::LeafCell> cells = cellsOf(page);
    // Pairs of the cell damaged and its neighbour.
    QList<QPair<int, int>> pairs;
    for (int i = 0; i < cells.size(); ++i) {
        for (const int step : {1, -1}) {
            const int neighbour = i + step;
            const int beyond = neighbour + step;
            if (beyond >= 0 && beyond < cells.size()
                && cells.at(beyond).rowid == cells.at(neighbour).rowid + step
                && FixtureBank::varint(quint64(cells.at(neighbour).rowid)).size() == cells.at(i).rowidBytes)
                pairs << qMakePair(i, neighbour);
        }
    }
    if (pairs.isEmpty())
        return false;
    const QPair<int, int> pair = pairs.at(random.bounded(pairs.size()));
    return changeRowid(page, table, pair.first, cells.at(pair.second).rowid);
}
