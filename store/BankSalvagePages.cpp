#include "BankSalvagePages.h"

#include "BuiltinPassphrase.h"
#include "ByteOrder.h"
#include "CipherPage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The file's own header, in front of the first page's b-tree header.
constexpr int fileHeaderBytes = 100;
// The engine's limit on the length of a value, and so of a record.
constexpr qint64 longestRecord = 1000000000;
// What a page followed as a link holds of the chain from it on.
constexpr qint64 unknownLength = -1;
constexpr qint64 brokenLength = -2;
// The smallest page the engine leaves usable.
constexpr int smallestUsable = 480;
// The most columns the engine can ever give a table.
constexpr int mostColumns = 32767;

int pageBig16(const uchar *bytes)
{
    return bytes[0] << 8 | bytes[1];
}

// A varint of the file format at p, read no further than end: the bytes
// it takes, 0 when it would run past end.
int pageVarint(const uchar *p, const uchar *end, quint64 &value)
{
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        if (i == 8) {
            value = value << 8 | p[i];
            return 9;
        }
        value = value << 7 | (p[i] & 0x7f);
        if (!(p[i] & 0x80))
            return i + 1;
    }
    return 0;
}

// The bytes a value of a serial type takes; -1 for the types the format
// keeps back.
qint64 serialTypeSize(quint64 type)
{
    static const int fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    return type < 12 ? fixed[type] : qint64((type - 12) / 2);
}

// The serial types of a record of payloadSize bytes whose first available
// bytes are at data, and the size of its header; false when the header
// does not lie within them or its values do not fill the record exactly.
bool recordHeader(const uchar *data, qint64 available, qint64 payloadSize, QVector<quint64> &types,
                  quint64 &headerSize)
{
    types.clear();
    const int taken = pageVarint(data, data + available, headerSize);
    if (taken == 0 || headerSize < quint64(taken) || headerSize > quint64(available))
        return false;
    const uchar *end = data + headerSize;
    qint64 body = 0;
    for (const uchar *p = data + taken; p < end;) {
        quint64 type = 0;
        const int length = pageVarint(p, end, type);
        const qint64 size = length == 0 ? -1 : serialTypeSize(type);
        if (size < 0 || size > payloadSize - body || types.size() == mostColumns)
            return false;
        body += size;
        types << type;
        p += length;
    }
    return body == payloadSize - qint64(headerSize);
}

} // namespace

BankSalvagePages::BankSalvagePages() : record(cipherNewRecord())
{
}

BankSalvagePages::~BankSalvagePages()
{
    cipherRelease(record);
    std::memset(key, 0, sizeof key);
}

bool BankSalvagePages::open(const QString &name)
{
    file.setFileName(name);
    if (!record || !file.open(QIODevice::ReadOnly))
        return false;
    cipherDeriveKey(builtinPassphrase, builtinPassphraseLength, key);
    return readHeader();
}

bool BankSalvagePages::readHeader()
{
    // The page size lies in the first two cipher blocks, which decrypt on
    // their own.
    QByteArray head = file.read(32);
    auto *data = reinterpret_cast<uchar *>(head.data());
    if (head.size() != 32 || cipherCryptPage(record, 1, false, key, data, 32, data) < 0
        || std::memcmp(data, "SQLite format 3", 16) != 0)
        return false;
    const int size = pageBig16(data + 16);
    pageSize = size == 1 ? 65536 : size;
    if (pageSize < 512 || pageSize > cipherMaxPageSize || (pageSize & (pageSize - 1)) != 0)
        return false;
    pages = quint32(qMin<qint64>(file.size() / pageSize, 0x7fffffff));
    QByteArray first;
    if (!read(1, first))
        return false;
    const auto *header = reinterpret_cast<const uchar *>(first.constData());
    usable = pageSize - header[20];
    // A field the engine never wrote so is damaged: the texts are taken as
    // UTF-8, the engine's own default.
    const quint32 textEncoding = load32be(header + 56);
    encoding = textEncoding >= 1 && textEncoding <= 3 ? int(textEncoding) : 1;
    if (usable < smallestUsable)
        return false;
    freePages.assign(size_t(pages) + 1, false);
    trunkPages.assign(size_t(pages) + 1, false);
    lengthFrom.assign(size_t(pages) + 1, unknownLength);
    endOf.assign(size_t(pages) + 1, 0);
    claims.clear();
    readFreelist(load32be(header + 32), load32be(header + 36));
    return true;
}

// Marks the pages the free list holds as far as its trunk pages can be
// read; a trunk whose count of pages cannot fit on it is none, and ends
// the list. Its trunks are known as such only where the whole list holds
// together: each page on it once, and as many as the file's header counts.
void BankSalvagePages::readFreelist(quint32 trunk, quint32 declared)
{
    QByteArray plain;
    QVector<quint32> trunks;
    quint32 listed = 0;
    bool holds = true;
    for (; trunk != 0; trunk = load32be(plain.constData())) {
        if (trunk < 2 || trunk > pages || freePages[trunk] || !read(trunk, plain)
            || load32be(plain.constData() + 4) > quint32(usable - 8) / 4) {
            holds = false;
            break;
        }
        freePages[trunk] = true;
        trunks << trunk;
        const auto *data = reinterpret_cast<const uchar *>(plain.constData());
        const quint32 leaves = load32be(data + 4);
        listed += leaves + 1;
        for (quint32 i = 0; i < leaves; ++i) {
            const quint32 leaf = load32be(data + 8 + 4 * i);
            const bool inFile = leaf >= 2 && leaf <= pages;
            holds = holds && inFile && !freePages[leaf];
            if (inFile)
                freePages[leaf] = true;
        }
    }
    freeListHolds = holds && listed == declared;
    if (!freeListHolds)
        return;
    for (const quint32 page : qAsConst(trunks))
        trunkPages[page] = true;
}

bool BankSalvagePages::read(quint32 page, QByteArray &plain)
{
    if (page < 1 || page > pages || !file.seek(qint64(page - 1) * pageSize))
        return false;
    plain.resize(pageSize);
    auto *data = reinterpret_cast<uchar *>(plain.data());
    return file.read(plain.data(), pageSize) == pageSize
           && cipherCryptPage(record, page, false, key, data, pageSize, data) >= 0;
}

bool BankSalvagePages::mayBeTableLeaf(quint32 page)
{
    // The first page's b-tree header lies past the file's header.
    if (page == 1)
        return true;
    // The first cipher block decrypts on its own.
    uchar block[16];
    return page <= pages && file.seek(qint64(page - 1) * pageSize)
           && file.read(reinterpret_cast<char *>(block), sizeof block) == qint64(sizeof block)
           && cipherCryptPage(record, page, false, key, block, sizeof block, block) >= 0
           && block[0] == leafTablePage;
}

bool BankSalvagePages::tablePage(quint32 page, TablePage &parsed)
{
    parsed = TablePage();
    parsed.number = page;
    if (!read(page, parsed.bytes))
        return false;
    const auto *data = reinterpret_cast<const uchar *>(parsed.bytes.constData());
    const int header = page == 1 ? fileHeaderBytes : 0;
    const quint8 type = data[header];
    if (type != interiorTablePage && type != leafTablePage)
        return false;
    parsed.leaf = type == leafTablePage;
    const int cells = pageBig16(data + header + cellCountAt);
    const int pointers = header + (parsed.leaf ? leafHeaderBytes : interiorHeaderBytes);
    const int content = pointers + 2 * cells;
    if (content > usable)
        return false;
    for (int i = 0; i < cells; ++i) {
        const int at = pageBig16(data + pointers + 2 * i);
        if (at >= content && at < usable && parseCell(parsed, at, usable))
            continue;
        // An interior page without one of its children would hide the rows
        // under it.
        if (!parsed.leaf)
            return false;
        ++parsed.brokenCells;
    }
    if (!parsed.leaf)
        parsed.children << load32be(data + header + rightmostChildAt);
    return true;
}

// Takes apart the cell at the offset at, which must end before end; false
// when it does not fit, or an interior page's keys do not rise.
bool BankSalvagePages::parseCell(TablePage &parsed, int at, int end)
{
    const auto *data = reinterpret_cast<const uchar *>(parsed.bytes.constData());
    const uchar *stop = data + end;
    quint64 first = 0;
    quint64 second = 0;
    if (!parsed.leaf) {
        const int taken = at + 4 <= end ? pageVarint(data + at + 4, stop, second) : 0;
        const qint64 key = qint64(second);
        if (taken == 0 || (!parsed.keys.isEmpty() && key <= parsed.keys.last()))
            return false;
        parsed.children << load32be(data + at);
        parsed.keys << key;
        return true;
    }
    const int sizeBytes = pageVarint(data + at, stop, first);
    const int rowidBytes = sizeBytes == 0 ? 0 : pageVarint(data + at + sizeBytes, stop, second);
    Cell cell;
    cell.rowid = qint64(second);
    cell.payloadSize = qint64(first);
    if (rowidBytes == 0 || first == 0 || first > quint64(longestRecord))
        return false;
    // The part of a long record kept on the page, as the engine sizes it.
    const qint64 mostLocal = usable - 35;
    const qint64 leastLocal = qint64(usable - 12) * 32 / 255 - 23;
    const qint64 spread = leastLocal + (cell.payloadSize - leastLocal) % (usable - 4);
    cell.localSize = int(cell.payloadSize <= mostLocal ? cell.payloadSize : spread <= mostLocal ? spread : leastLocal);
    cell.local = at + sizeBytes + rowidBytes;
    const bool overflows = cell.localSize < cell.payloadSize;
    if (cell.local + cell.localSize + (overflows ? 4 : 0) > end)
        return false;
    if (overflows)
        cell.overflow = load32be(data + cell.local + cell.localSize);
    parsed.cells << cell;
    return true;
}

bool BankSalvagePages::recordTypes(const TablePage &page, const Cell &cell, QVector<quint64> &types)
{
    quint64 headerSize = 0;
    const auto *local = reinterpret_cast<const uchar *>(page.bytes.constData()) + cell.local;
    if (recordHeader(local, cell.localSize, cell.payloadSize, types, headerSize))
        return true;
    QByteArray whole;
    return cell.overflow != 0 && payload(page, cell, whole)
           && recordHeader(reinterpret_cast<const uchar *>(whole.constData()), whole.size(), cell.payloadSize, types,
                           headerSize);
}

bool BankSalvagePages::row(const TablePage &page, const Cell &cell, QVariantList &values)
{
    QByteArray whole;
    if (cell.overflow != 0 && !payload(page, cell, whole))
        return false;
    const QByteArray &bytes = cell.overflow != 0 ? whole : page.bytes;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + (cell.overflow != 0 ? 0 : cell.local);
    QVector<quint64> types;
    quint64 headerSize = 0;
    if (!recordHeader(data, cell.payloadSize, cell.payloadSize, types, headerSize))
        return false;
    values.clear();
    values.reserve(types.size());
    const uchar *at = data + headerSize;
    for (const quint64 type : qAsConst(types)) {
        const qint64 size = serialTypeSize(type);
        values << value(type, at, size);
        at += size;
    }
    return true;
}

void BankSalvagePages::claimOverflow(const TablePage &page, const Cell &cell, int standing)
{
    if (cell.overflow == 0 || !chainWhole(cell))
        return;
    const quint64 claimant = claimantOf(page, cell);
    Claim &claim = claims[endOf[cell.overflow]];
    if (claim.cell == 0 || standing > claim.standing)
        claim = Claim{claimant, standing, false};
    else if (standing == claim.standing)
        claim.shared = claim.shared || claim.cell != claimant;
}

quint64 BankSalvagePages::claimantOf(const TablePage &page, const Cell &cell)
{
    return quint64(page.number) << 16 | quint64(cell.local);
}

// Whether the cell's chain, followed from its first page, ends where the
// bytes of its record beyond its leaf do.
bool BankSalvagePages::chainWhole(const Cell &cell)
{
    const qint64 perPage = usable - 4;
    const qint64 needed = (cell.payloadSize - cell.localSize + perPage - 1) / perPage;
    return needed <= pages && chainLength(cell.overflow) == needed;
}

// The pages of the chain from first on to its page that links to none;
// brokenLength when it loops, leaves the file or reaches a page that
// cannot be one of it first. Each page is followed once: the pages on the
// way take the length that remains from each.
qint64 BankSalvagePages::chainLength(quint32 first)
{
    QVector<quint32> path;
    QByteArray plain;
    qint64 length = brokenLength;
    quint32 end = 0;
    for (quint32 at = first;;) {
        if (at < 2 || at > pages || trunkPages[at])
            break;
        if (lengthFrom[at] != unknownLength) {
            length = lengthFrom[at];
            end = endOf[at];
            break;
        }
        // A page on the way is broken until the end is found: reached
        // again, the chain loops.
        lengthFrom[at] = brokenLength;
        path << at;
        if (!read(at, plain))
            break;
        const quint32 next = load32be(plain.constData());
        if (next == 0) {
            length = 0;
            end = at;
            break;
        }
        at = next;
    }
    for (int i = path.size() - 1; i >= 0; --i) {
        if (length != brokenLength)
            ++length;
        lengthFrom[path.at(i)] = length;
        endOf[path.at(i)] = end;
    }
    return path.isEmpty() ? length : lengthFrom[first];
}

// The whole record of a cell that goes on over overflow pages; false when
// its chain is broken or a record placed better or as well claims it.
bool BankSalvagePages::payload(const TablePage &page, const Cell &cell, QByteArray &whole)
{
    if (!chainWhole(cell))
        return false;
    const Claim claim = claims.value(endOf[cell.overflow]);
    if (claim.shared || (claim.cell != 0 && claim.cell != claimantOf(page, cell)))
        return false;
    whole = QByteArray(page.bytes.constData() + cell.local, cell.localSize);
    QByteArray plain;
    for (quint32 at = cell.overflow; whole.size() < cell.payloadSize; at = load32be(plain.constData())) {
        if (!read(at, plain))
            return false;
        const int bytes = int(qMin<qint64>(usable - 4, cell.payloadSize - whole.size()));
        // A free page the engine cleared, where a damaged link led: it
        // ends the chain, and a free list that holds together names it.
        // A record's own text may well end in zeros.
        if (freeListHolds && isFree(at)
            && std::all_of(plain.cbegin(), plain.cbegin() + 4 + bytes, [](char byte) { return byte == 0; }))
            return false;
        whole.append(plain.constData() + 4, bytes);
    }
    return true;
}

QVariant BankSalvagePages::value(quint64 type, const uchar *bytes, qint64 size) const
{
    if (type == 0)
        return QVariant();
    if (type == 8 || type == 9)
        return qint64(type - 8);
    if (type <= 7) {
        quint64 bits = 0;
        for (qint64 i = 0; i < size; ++i)
            bits = bits << 8 | bytes[i];
        if (type == 7) {
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            // The engine reads a stored NaN as NULL.
            return std::isnan(real) ? QVariant() : QVariant(real);
        }
        if (size < 8 && (bytes[0] & 0x80))
            bits |= ~quint64(0) << (8 * size);
        return qint64(bits);
    }
    const int length = int(size);
    if (type % 2 == 0)
        return QByteArray(reinterpret_cast<const char *>(bytes), length);
    if (encoding == 1)
        return QString::fromUtf8(reinterpret_cast<const char *>(bytes), length);
    QString text(length / 2, Qt::Uninitialized);
    const bool little = encoding == 2;
    for (int i = 0; i < text.size(); ++i) {
        const uchar low = bytes[2 * i + (little ? 0 : 1)];
        const uchar high = bytes[2 * i + (little ? 1 : 0)];
        text[i] = QChar(ushort(high << 8 | low));
    }
    return text;
}
