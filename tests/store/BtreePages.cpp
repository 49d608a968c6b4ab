/*
 * Decodes a bank's b-tree pages from raw big-endian bytes. Cells are found through the pointer
 * array that pointersAt locates, varints are bounded by varintEnd and read by readVarint, and
 * chain follows overflow links through FixtureBank page reads.
 */
#include "BtreePages.h"

#include "BankSalvagePages.h"
#include "FixtureBank.h"

#include <QtEndian>

namespace {

// The bytes a value of a serial type takes.
int serialSize(quint64 type)
{
    static const int fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
    // Types from 12 on take (type - 12) / 2 bytes, so type 23 takes 5.
    return type < 12 ? fixed[type] : int((type - 12) / 2);
}

// Takes seven bits from each byte, the first byte highest: 0x81 0x00 gives 128.
quint64 readVarint(const QByteArray &page, int at, int end)
{
    quint64 value = 0;
    for (int i = at; i < end; ++i)
        value = value << 7 | (quint8(page.at(i)) & 0x7f);
    return value;
}

} // namespace

namespace BtreePages {

quint16 big16(const QByteArray &page, int at)
{
    return qFromBigEndian<quint16>(page.constData() + at);
}

quint32 big32(const QByteArray &page, int at)
{
    return qFromBigEndian<quint32>(page.constData() + at);
}

QList<InteriorCell> interiorCells(const QByteArray &page)
{
    QList<InteriorCell> cells;
    const int count = big16(page, BankSalvagePages::cellCountAt);
    for (int i = 0; i < count; ++i) {
        const int at = big16(page, BankSalvagePages::interiorHeaderBytes + 2 * i);
        const int end = varintEnd(page, at + 4);
        // keyAt and keyBytes let a key be rewritten in place at the same size.
        cells << InteriorCell{big32(page, at), qint64(readVarint(page, at + 4, end)), at + 4, end - at - 4};
    }
    return cells;
}

int pointersAt(const QByteArray &page)
{
    const quint8 type = quint8(page.at(0));
    return type == BankSalvagePages::interiorIndexPage || type == BankSalvagePages::interiorTablePage
               ? BankSalvagePages::interiorHeaderBytes
               : BankSalvagePages::leafHeaderBytes;
}

int indexRowidAt(const QByteArray &page, int cell, int &size)
{
    const int at = big16(page, pointersAt(page) + 2 * cell);
    if (at < BankSalvagePages::leafHeaderBytes || at >= page.size() - 2)
        return -1;
    const int record = varintEnd(page, at);
    const int headerEnd = record + quint8(page.at(record));
    int value = headerEnd;
    quint64 type = 0;
    // Each step adds the size of the type read before it, so value ends at the start of the last
    // value.
    for (int i = record + 1; i < headerEnd && headerEnd < page.size(); i = varintEnd(page, i)) {
        value += serialSize(type);
        type = readVarint(page, i, varintEnd(page, i));
    }
    size = serialSize(type);
    // Only an integer serial type whose value lies on the page counts as a rowid.
    return type >= 1 && type <= 6 && value + size <= page.size() ? value : -1;
}

QList<quint32> chain(FixtureBank &bank, quint32 first, int limit)
{
    QList<quint32> pages;
    QByteArray plain;
    // The next page is the first four bytes of the one just read; limit stops a chain that loops.
    for (quint32 page = first; page != 0 && pages.size() < limit && bank.readPage(int(page), plain);
         page = big32(plain, 0))
        pages << page;
    return pages;
}

int varintEnd(const QByteArray &page, int at)
{
    // Skips at most eight bytes with the high bit set, then one more: 0x81 0x00 at 10 ends at 12.
    for (int i = 0; i < 8 && at < page.size() && (quint8(page.at(at)) & 0x80); ++i)
        ++at;
    return at + 1;
}

} // namespace BtreePages
