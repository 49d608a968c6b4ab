#pragma once

#include <QByteArray>
#include <QList>

class FixtureBank;

// The b-tree pages of a written bank read as the engine lays them out, for
// pages other than the first: interior cells, index entries and overflow
// chains.
namespace BtreePages {

// An interior cell of a table's b-tree: its child and key, and where the
// key lies.
struct InteriorCell
{
    quint32 child;
    qint64 key;
    int keyAt;
    int keyBytes;
};
QList<InteriorCell> interiorCells(const QByteArray &page);
// Where the cell pointers of a b-tree page begin.
int pointersAt(const QByteArray &page);
// Where the rowid of the index entry (a record whose last value is it,
// all on the page) at cell of an index leaf lies, and its size; -1 when
// it is none.
int indexRowidAt(const QByteArray &page, int cell, int &size);
// The pages of the overflow chain from first on, at most limit.
QList<quint32> chain(FixtureBank &bank, quint32 first, int limit);
// Where the varint at of the page ends.
int varintEnd(const QByteArray &page, int at);
quint16 big16(const QByteArray &page, int at);
quint32 big32(const QByteArray &page, int at);

} // namespace BtreePages
