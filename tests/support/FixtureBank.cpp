/*
 * Builds a bank file for tests in its own directory, along with an images folder of figures drawn
 * at known heights. Chained setters choose the page size, phrase, encoding, untyped ids and extra
 * SQL before open runs. open writes either an empty file, a directory in the file's place, or a
 * real bank with schema, fixture and extra scripts. Later helpers damage or rewrite that file:
 * some flip the first 16 bytes of raw pages found through the dbstat table, and others decrypt a
 * page with the cipher, patch its b-tree header and encrypt it back. Every failure leaves its text
 * in lastError.
 */
#include "FixtureBank.h"

#include "BankFile.h"
#include "BankSql.h"
#include "BuiltinPassphrase.h"
#include "CipherPage.h"
#include "Figures.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <functional>

#include <sqlite3.h>

namespace {

// The id columns of each table that holds ids.
const QList<QPair<QString, QStringList>> idColumns = {
    {QStringLiteral("tCate"), {QStringLiteral("cateId"), QStringLiteral("faId")}},
    {QStringLiteral("tCateList"),
     {QStringLiteral("cateListId"), QStringLiteral("cateId"), QStringLiteral("queTypeId")}},
    {QStringLiteral("tQue"), {QStringLiteral("queId"), QStringLiteral("cateListId")}},
    {QStringLiteral("tQueOpt"), {QStringLiteral("queId")}},
    {QStringLiteral("tQueType"), {QStringLiteral("queTypeId")}},
    {QStringLiteral("ytCate"), {QStringLiteral("cateId"), QStringLiteral("faId")}},
    {QStringLiteral("ytCateList"),
     {QStringLiteral("cateListId"), QStringLiteral("cateId"), QStringLiteral("queTypeId")}},
    {QStringLiteral("ytQue"), {QStringLiteral("queId"), QStringLiteral("cateListId")}},
    {QStringLiteral("ytQueOpt"), {QStringLiteral("queId")}},
    {QStringLiteral("tQueLog"), {QStringLiteral("queId")}},
};

// The schema with the type of every id column taken away (optId keeps its
// own, which its AUTOINCREMENT needs).
QString untypedSchema(QString schema)
{
    // Matches a column definition line that starts with one of the five id names followed by
    // INTEGER, and keeps only the name and its spacing. For example, "  queId INTEGER NOT NULL"
    // becomes "  queId NOT NULL"; optId is not in the list, so it keeps its type.
    static const QRegularExpression typedId(
        QStringLiteral("^(\\s*(?:cateId|faId|cateListId|queId|queTypeId)\\s+)INTEGER"),
        QRegularExpression::MultilineOption);
    // The replacement works on the by-value copy, so the caller's schema text is left unchanged.
    return schema.replace(typedId, QStringLiteral("\\1"));
}

// Every id written so far, turned into text.
QString idsAsText()
{
    // Produces one UPDATE per column in idColumns. tQue, for example, yields two statements, one
    // for queId and one for cateListId. A column without a declared type stores whatever is
    // written, so the cast leaves those ids stored as text.
    QStringList statements;
    for (const auto &table : idColumns) {
        for (const QString &column : table.second)
            statements << QStringLiteral("UPDATE %1 SET %2 = CAST(%2 AS TEXT) WHERE typeof(%2) = 'integer';")
                              .arg(table.first, column);
    }
    return statements.join(QLatin1Char('\n'));
}

} // namespace

// Starts with four images, all drawn 80 pixels wide at the listed heights; addImage appends more.
FixtureBank::FixtureBank(Form form)
    : form(form), phrase(builtinPhrase()),
      images({{QStringLiteral("img50.png"), 50}, {QStringLiteral("img100.png"), 100},
               {QStringLiteral("img101.png"), 101}, {QStringLiteral("img150.png"), 150}})
{
}

FixtureBank &FixtureBank::setPageSize(int bytes)
{
    pageSize = bytes;
    return *this;
}

FixtureBank &FixtureBank::setPhrase(const QByteArray &text)
{
    phrase = text;
    return *this;
}

FixtureBank &FixtureBank::setEncoding(const QString &name)
{
    encoding = name;
    return *this;
}

FixtureBank &FixtureBank::setSchemaOnly()
{
    withFixture = false;
    return *this;
}

FixtureBank &FixtureBank::setUntypedIds()
{
    untypedIds = true;
    return *this;
}

FixtureBank &FixtureBank::addSql(const QString &sql)
{
    extraSql << sql;
    return *this;
}

FixtureBank &FixtureBank::addImage(const QString &name, int height)
{
    images.append({name, height});
    return *this;
}

bool FixtureBank::open()
{
    // Images are written for every form, including the empty and directory forms, before the form
    // decides what stands at the bank path.
    if (!dir.isValid()) {
        lastError = dir.errorString();
        return false;
    }
    if (!writeImages())
        return false;
    switch (form) {
    // An empty file of zero bytes stands at the bank's path; no phrase or script is used.
    case Form::ZeroBytes: {
        QFile empty(filePath());
        if (empty.open(QIODevice::WriteOnly))
            return true;
        lastError = empty.errorString();
        return false;
    }
    // A directory is created where the bank file would be.
    case Form::Directory:
        if (QDir().mkpath(filePath()))
            return true;
        lastError = QStringLiteral("cannot create %1").arg(filePath());
        return false;
    case Form::Keyed:
    case Form::Plain:
        break;
    }
    return writeBank();
}

bool FixtureBank::writeImages()
{
    if (!QDir().mkpath(imagesDir())) {
        lastError = QStringLiteral("cannot create %1").arg(imagesDir());
        return false;
    }
    // The first figure that cannot be saved stops the loop; saveFigure fills lastError.
    for (const auto &image : qAsConst(images)) {
        if (!saveFigure(QDir(imagesDir()).filePath(image.first), Figure::Plain, QSize(80, image.second), &lastError))
            return false;
    }
    return true;
}

namespace {

// A fixture is written once and read by the test; syncing each of its
// hundreds of statements to disk only makes the tests wait.
bool skipSyncs(BankFile &bank)
{
    return bank.exec(QStringLiteral("PRAGMA synchronous = OFF;"));
}

} // namespace

bool FixtureBank::writeBank()
{
    BankFile bank;
    QStringList scripts{untypedIds ? untypedSchema(bankSchemaSql()) : bankSchemaSql()};
    // The text encoding is set before the first table.
    if (!encoding.isEmpty())
        scripts.prepend(QStringLiteral("PRAGMA encoding = '%1';").arg(encoding));
    if (withFixture)
        scripts << standardFixtureSql();
    scripts << extraSql;
    if (untypedIds)
        scripts << idsAsText();
    // Plain form passes an empty phrase. The loop stops at the first script that fails, and the
    // bank's error becomes lastError.
    bool written = bank.open(filePath(), effectivePhrase(), pageSize) && skipSyncs(bank);
    for (int i = 0; written && i < scripts.size(); ++i)
        written = bank.exec(scripts[i]);
    if (!written)
        lastError = bank.error();
    return written;
}

// Opens the already written file on a new connection for each call, so every statement is applied
// to the file as it stands on disk.
bool FixtureBank::exec(const QString &sql)
{
    BankFile bank;
    if (bank.open(filePath(), effectivePhrase()) && skipSyncs(bank) && bank.exec(sql))
        return true;
    lastError = bank.error();
    return false;
}

// The recursive CTE counts from 1 to 2000. Each filler caps its rows with "i <= 600" or "i <=
// 400", except examOutline, which uses all 2000 and so gets ids '900001' to '902000' from printf.
// The %1 expression turns hex(zeroblob(50)), which is 100 zero characters, into 100 filler
// characters.
QString FixtureBank::pageFillingSql(const QString &table)
{
    // %1 a hundred characters; "i" counts the rows from 1.
    static const QMap<QString, QString> fillers = {
        {QStringLiteral("tCate"), QStringLiteral("INSERT INTO tCate (cateId, cateName, faId, ord, choose) "
                                                 "SELECT 10000 + i, '填充章节' || i || %1, 9999, i, '0' FROM n "
                                                 "WHERE i <= 600;")},
        {QStringLiteral("tCateList"), QStringLiteral("INSERT INTO tCateList (cateListId, cateId, queTypeId, "
                                                     "publicQueText, ord) SELECT 30000 + i, 9999, 1, %1, i FROM n "
                                                     "WHERE i <= 600;")},
        {QStringLiteral("tQue"),
         QStringLiteral("INSERT INTO tQue (queId, cateListId, queText, answer, IsDel, ord, userStatus) "
                        "SELECT 20000 + i, 9999, '填充题目' || i || %1, 'A', '0', i, '0' FROM n WHERE i <= 600;")},
        {QStringLiteral("tQueType"), QStringLiteral("INSERT INTO tQueType (queTypeId, queTypeName, memo) "
                                                    "SELECT 1000 + i, '填充题型' || i, %1 FROM n WHERE i <= 400;")},
        {QStringLiteral("sysConfig"),
         QStringLiteral("INSERT INTO sysConfig (key, value, memo) SELECT 'pad' || i, %1, '' FROM n WHERE i <= 400;")},
        {QStringLiteral("ConfigTable"),
         QStringLiteral("INSERT INTO ConfigTable (Key, V1, V2, V3, V4, V5) SELECT 1000 + i, '2014-01-01 00:00:00', "
                        "'3', '<p>' || %1 || '</p>', '20,10,10', CAST(1000 + i AS TEXT) FROM n WHERE i <= 600;")},
        {QStringLiteral("tQueLog"), QStringLiteral("INSERT INTO tQueLog (queId, type, userStatus, userAnswer, userTime) "
                                                   "SELECT 1001, '001', '1', %1, '2014-01-01 00:00:00' FROM n "
                                                   "WHERE i <= 600;")},
        {QStringLiteral("examOutline"), QStringLiteral("INSERT INTO examOutline (id, content, isLeaf) "
                                                       "SELECT printf('9%05d', i), '填充大纲' || i || %1, '1' FROM n;")},
    };
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) ")
           + fillers.value(table).arg(QStringLiteral("replace(hex(zeroblob(50)), '0', '填')"));
}

// The seed row 1 is always produced, so a rows value of 0 or less still inserts one row.
QString FixtureBank::answerLogSql(int rows)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO tQueLog (queId, type, userStatus, userAnswer, userTime) "
                          "SELECT 1001, '001', '1', 'A', '2024-01-01 08:00:00' FROM n;")
        .arg(rows);
}

// The filler rows are dated 2014 while answerLogSql uses 2024, so the DELETE removes only the
// filler and gives its pages back, leaving any answer log rows in place.
QString FixtureBank::pageFreeingSql()
{
    return pageFillingSql(QStringLiteral("tQueLog"))
           + QStringLiteral("DELETE FROM tQueLog WHERE userTime = '2014-01-01 00:00:00';");
}

namespace {

// The b-trees of a table: its own and its indexes'.
QStringList btreesOf(sqlite3 *db, const QString &table)
{
    // Matching on tbl_name returns the table's own b-tree and every index on it. A failed prepare
    // returns an empty list.
    QStringList names;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray name = table.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE tbl_name = ?1 AND type IN ('table', 'index')",
                           -1, &stmt, nullptr)
        != SQLITE_OK)
        return names;
    sqlite3_bind_text(stmt, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return names;
}

// The pages of a b-tree in key order: those of one type ("internal",
// "leaf" or "overflow"), or all when type is null.
QList<int> pagesOf(sqlite3 *db, const QString &btree, const char *type)
{
    QList<int> pages;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray name = btree.toUtf8();
    // Paths in dbstat sort in tree order, so ORDER BY path gives pages in key order. A null type
    // binds SQL NULL, which makes "?2 IS NULL" true and lets every page type through.
    if (sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1 AND (?2 IS NULL OR pagetype = ?2) "
                               "ORDER BY path",
                           -1, &stmt, nullptr)
        != SQLITE_OK)
        return pages;
    sqlite3_bind_text(stmt, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, type, -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        pages << sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return pages;
}

int pageSizeOf(sqlite3 *db)
{
    int pageSize = 0;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        pageSize = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return pageSize;
}

// Damages the pages as a failing disk would: the first cipher block of
// each, so that its header decrypts to noise.
bool damageFilePages(const QString &file, int pageSize, const QList<int> &pages, QString &error)
{
    QFile bankFile(file);
    if (pageSize <= 0 || !bankFile.open(QIODevice::ReadWrite)) {
        error = QStringLiteral("cannot damage %1").arg(file);
        return false;
    }
    for (const int page : pages) {
        // Page numbers start at 1. With 4096-byte pages, page 3 begins at byte 8192.
        const qint64 at = qint64(page - 1) * pageSize;
        bankFile.seek(at);
        QByteArray block = bankFile.read(16);
        // Complementing each byte damages the page; applying it twice would restore it.
        for (char &byte : block)
            byte = char(~byte);
        bankFile.seek(at);
        bankFile.write(block);
    }
    return bankFile.flush();
}

// Adds to pages those of the b-tree to damage; false with error when it cannot.
using PagePicker = std::function<bool(sqlite3 *db, const QString &btree, QList<int> &pages, QString &error)>;

// Damages the pages that pick chooses among the b-trees of the table (its
// own and its indexes').
bool damageBtreePages(const QString &file, const QByteArray &phrase, const QString &table, const PagePicker &pick,
                      QString &error)
{
    QList<int> pages;
    int pageSize = 0;
    {
        // The BankFile goes out of scope at the end of this block, before the raw file is written
        // underneath it.
        BankFile bank;
        if (!bank.open(file, phrase)) {
            error = bank.error();
            return false;
        }
        pageSize = pageSizeOf(bank.handle());
        for (const QString &btree : btreesOf(bank.handle(), table)) {
            // The first picker that refuses stops the whole damage, and the file is left
            // untouched.
            if (!pick(bank.handle(), btree, pages, error))
                return false;
        }
    }
    return damageFilePages(file, pageSize, pages, error);
}

QString tooFewLeaves(const QString &table, int leaves)
{
    return QStringLiteral("%1 has %2 pages of rows").arg(table).arg(leaves);
}

} // namespace

// Takes the last leaf in key order from each b-tree of the table. The table itself must have at
// least two leaves, so that earlier rows stay readable. Page 1, which holds the file header, is
// never picked.
bool FixtureBank::damageLastPages(const QString &table)
{
    return damageBtreePages(filePath(), effectivePhrase(), table,
                            [&table](sqlite3 *db, const QString &btree, QList<int> &pages, QString &error) {
                                const QList<int> leaves = pagesOf(db, btree, "leaf");
                                if (btree == table && leaves.size() < 2) {
                                    error = tooFewLeaves(table, leaves.size());
                                    return false;
                                }
                                if (!leaves.isEmpty() && leaves.last() > 1)
                                    pages << leaves.last();
                                return true;
                            },
                            lastError);
}

// Only the table's own b-tree is used. With 5 leaves, index 5/2 = 2 is damaged; with 4 leaves,
// index 2, the third, is damaged. Needing 3 leaves leaves at least one readable leaf on each side.
bool FixtureBank::damageMiddlePage(const QString &table)
{
    return damageBtreePages(filePath(), effectivePhrase(), table,
                            [&table](sqlite3 *db, const QString &btree, QList<int> &pages, QString &error) {
                                if (btree != table)
                                    return true;
                                const QList<int> leaves = pagesOf(db, btree, "leaf");
                                if (leaves.size() < 3) {
                                    error = tooFewLeaves(table, leaves.size());
                                    return false;
                                }
                                pages << leaves.at(leaves.size() / 2);
                                return true;
                            },
                            lastError);
}

// Every page of the table and of its indexes is taken: internal, leaf and overflow alike.
bool FixtureBank::damageAllPages(const QString &table)
{
    return damageBtreePages(filePath(), effectivePhrase(), table,
                            [](sqlite3 *db, const QString &btree, QList<int> &pages, QString &) {
                                pages << pagesOf(db, btree, nullptr);
                                return true;
                            },
                            lastError);
}

// which receives each leaf's index in key order and the leaf count; for instance, "i == n - 1"
// picks the last leaf. Picking none is an error.
bool FixtureBank::damageLeaves(const QString &table, const std::function<bool(int leaf, int leaves)> &which)
{
    return damageBtreePages(filePath(), effectivePhrase(), table,
                            [&table, &which](sqlite3 *db, const QString &btree, QList<int> &pages, QString &error) {
                                if (btree != table)
                                    return true;
                                const QList<int> leaves = pagesOf(db, btree, "leaf");
                                for (int i = 0; i < leaves.size(); ++i) {
                                    if (which(i, leaves.size()))
                                        pages << leaves.at(i);
                                }
                                if (pages.isEmpty())
                                    error = QStringLiteral("no leaf of %1 picked among %2").arg(table).arg(leaves.size());
                                return !pages.isEmpty();
                            },
                            lastError);
}

namespace {

// Reads four bytes with the high byte first: 00 00 01 02 gives 258.
quint32 bigEndian32(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

int bigEndian16(const QByteArray &bytes, int at)
{
    return quint8(bytes.at(at)) << 8 | quint8(bytes.at(at + 1));
}

void setBigEndian32(QByteArray &bytes, int at, quint32 value)
{
    // Writes the lowest byte at at + 3 and shifts right after each byte.
    for (int i = 3; i >= 0; --i, value >>= 8)
        bytes[at + i] = char(value & 0xff);
}

// One page of a keyed bank file, decrypted for editing and encrypted back.
class PageEditor
{
public:
    // The key is derived once from the phrase. A null record makes every read fail.
    PageEditor(const QString &file, const QByteArray &phrase, int pageSize)
        : bankFile(file), pageSize(pageSize), record(cipherNewRecord())
    {
        cipherDeriveKey(phrase.constData(), phrase.size(), key);
    }
    ~PageEditor() { cipherRelease(record); }
    PageEditor(const PageEditor &) = delete;
    PageEditor &operator=(const PageEditor &) = delete;

    bool read(int page, QByteArray &plain)
    {
        // The file is opened on the first read and stays open, so a write works only after a read
        // on the same editor.
        if (!record || (!bankFile.isOpen() && !bankFile.open(QIODevice::ReadWrite))
            || !bankFile.seek(qint64(page - 1) * pageSize))
            return false;
        plain = bankFile.read(pageSize);
        // A short read at the end of the file fails before any decryption is attempted.
        return plain.size() == pageSize && crypt(page, false, plain);
    }
    bool write(int page, QByteArray plain)
    {
        // Encrypts the by-value copy in place, then writes exactly one page back at the same
        // offset.
        return crypt(page, true, plain) && bankFile.seek(qint64(page - 1) * pageSize)
               && bankFile.write(plain) == pageSize && bankFile.flush();
    }

private:
    bool crypt(int page, bool encrypt, QByteArray &bytes)
    {
        auto *data = reinterpret_cast<uint8_t *>(bytes.data());
        // The page number is part of the cipher input, and a negative result counts as failure.
        return cipherCryptPage(record, uint32_t(page), encrypt, key, data, pageSize, data) >= 0;
    }

    QFile bankFile;
    const int pageSize;
    CipherRecord *record;
    uint8_t key[32];
};

// The root page of a table and the page size, read through the engine.
bool rootOf(const QString &file, const QByteArray &phrase, const QString &table, int &root, int &pageSize,
            QString &error)
{
    BankFile bank;
    if (!bank.open(file, phrase)) {
        error = bank.error();
        return false;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray name = table.toUtf8();
    root = 0;
    // An unknown name leaves root at 0, which the check below rejects.
    if (sqlite3_prepare_v2(bank.handle(), "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &stmt, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            root = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    // The engine tells the file's page size once it has read the file.
    pageSize = pageSizeOf(bank.handle());
    // Page 1 is refused because its b-tree header starts after the 100-byte file header, which the
    // fixed offsets of childCount and childAt do not allow for.
    if (root > 1 && pageSize > 0)
        return true;
    error = QStringLiteral("no root page of %1").arg(table);
    return false;
}

// An interior page of a table: type 5, cell count at 3, the last child's
// page number at 8, cell pointers from 12, each cell starting with its
// child's page number.
constexpr char interiorTable = 5;

int childCount(const QByteArray &page)
{
    // The children are the cells plus the right-most pointer, so 4 cells give 5 children. A page
    // that is not interior reports 0.
    return page.at(0) == interiorTable ? bigEndian16(page, 3) + 1 : 0;
}

// Where the page number of the child-th child lies.
int childAt(const QByteArray &page, int child)
{
    // The child equal to the cell count is the right-most one, whose number lies at 8. For other
    // children, the pointer at 12 + 2 * child gives the cell's offset, where the page number
    // begins. With 4 cells, child 4 maps to 8.
    return child == bigEndian16(page, 3) ? 8 : bigEndian16(page, 12 + 2 * child);
}

} // namespace

bool FixtureBank::editRoot(const QString &table, const std::function<bool(QByteArray &page, int root)> &edit)
{
    int root = 0;
    int size = 0;
    // Needs a keyed bank, since PageEditor always runs the cipher.
    if (effectivePhrase().isEmpty() || !rootOf(filePath(), effectivePhrase(), table, root, size, lastError))
        return false;
    PageEditor editor(filePath(), effectivePhrase(), size);
    QByteArray page;
    // A page that cannot be read and an edit that refuses are both reported with the same message.
    if (!editor.read(root, page) || !edit(page, root)) {
        lastError = QStringLiteral("the root of %1 has too few children").arg(table);
        return false;
    }
    if (editor.write(root, page))
        return true;
    lastError = QStringLiteral("cannot rewrite page %1 of %2").arg(root).arg(filePath());
    return false;
}

bool FixtureBank::repeatPage(const QString &table, PageRepeat how)
{
    // With 5 children, child (5 - 1) / 2 = 2 is changed. ChildTwice copies child 1's page number
    // into it, so one page is reached twice; otherwise it points back at the root, forming a loop.
    // Fewer than 3 children is refused.
    return editRoot(table, [how](QByteArray &page, int root) {
        const int children = childCount(page);
        if (children < 3)
            return false;
        const int child = (children - 1) / 2;
        setBigEndian32(page, childAt(page, child),
                       how == PageRepeat::ChildTwice ? bigEndian32(page, childAt(page, child - 1)) : quint32(root));
        return true;
    });
}

bool FixtureBank::setRootChild(const QString &table, int child, int page)
{
    return editRoot(table, [child, page](QByteArray &bytes, int) {
        // child must lie from 0 up to the last child, the right-most pointer included.
        if (child < 0 || child >= childCount(bytes))
            return false;
        setBigEndian32(bytes, childAt(bytes, child), quint32(page));
        return true;
    });
}

int FixtureBank::writtenPageSize()
{
    BankFile bank;
    // The query makes the engine read the file, so page_size then reports the file's own size
    // rather than a default.
    if (bank.open(filePath(), effectivePhrase()) && bank.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")))
        return pageSizeOf(bank.handle());
    lastError = bank.error();
    return 0;
}

QList<int> FixtureBank::btreePages(const QString &btree, PageKind kind)
{
    // The kind's integer value picks the dbstat page type in this order.
    static const char *const types[] = {"internal", "leaf", "overflow"};
    BankFile bank;
    if (bank.open(filePath(), effectivePhrase()))
        return pagesOf(bank.handle(), btree, types[int(kind)]);
    lastError = bank.error();
    return {};
}

QList<int> FixtureBank::freePages()
{
    // The file header's first trunk page at 32; a trunk's next trunk at 0,
    // its count of free pages at 4 and their numbers from 8.
    QList<int> pages;
    QByteArray plain;
    if (!readPage(1, plain))
        return pages;
    // Follows the trunk chain from header offset 32 until a trunk number of 0 or an unreadable
    // page. Each trunk is listed, followed by the free pages it records. plain is reused, so the
    // next trunk is read from the page just loaded.
    for (quint32 trunk = bigEndian32(plain, 32); trunk != 0 && readPage(int(trunk), plain);
         trunk = bigEndian32(plain, 0)) {
        pages << int(trunk);
        for (int i = 0; i < int(bigEndian32(plain, 4)); ++i)
            pages << int(bigEndian32(plain, 8 + 4 * i));
    }
    return pages;
}

bool FixtureBank::damagePages(const QList<int> &pages)
{
    // Flips raw bytes as the damage helpers do, using the page size the engine reports.
    return damageFilePages(filePath(), writtenPageSize(), pages, lastError);
}

bool FixtureBank::readPage(int page, QByteArray &plain)
{
    // The page size is asked from the engine on every call; a size of 0 fails the read.
    const int size = writtenPageSize();
    PageEditor editor(filePath(), effectivePhrase(), size);
    if (size > 0 && editor.read(page, plain))
        return true;
    lastError = QStringLiteral("cannot read page %1 of %2").arg(page).arg(filePath());
    return false;
}

bool FixtureBank::writePage(int page, const QByteArray &plain)
{
    const int size = writtenPageSize();
    PageEditor editor(filePath(), effectivePhrase(), size);
    QByteArray unused;
    // The editor opens the file on its first read.
    if (size > 0 && plain.size() == size && editor.read(page, unused) && editor.write(page, plain))
        return true;
    lastError = QStringLiteral("cannot write page %1 of %2").arg(page).arg(filePath());
    return false;
}

bool FixtureBank::swapPages(int first, int second)
{
    QByteArray one;
    QByteArray other;
    // Both pages are read before either is written. Each is encrypted for its new page number, so
    // the content moves but still decrypts at its new place.
    return readPage(first, one) && readPage(second, other) && writePage(first, other) && writePage(second, one);
}

bool FixtureBank::editPages(const QList<int> &pages, const std::function<bool(int page, QByteArray &plain)> &edit)
{
    const int size = writtenPageSize();
    PageEditor editor(filePath(), effectivePhrase(), size);
    QByteArray plain;
    for (const int page : pages) {
        // Stops at the first failing page; pages edited before it stay written.
        if (size <= 0 || !editor.read(page, plain) || !edit(page, plain) || !editor.write(page, plain)) {
            lastError = QStringLiteral("cannot edit page %1 of %2").arg(page).arg(filePath());
            return false;
        }
    }
    return true;
}

int FixtureBank::usableBytes()
{
    // The bytes each page keeps back lie at 20 of the file's header.
    QByteArray first;
    // Byte 20 holds the reserved bytes per page, so a 4096-byte page with 32 reserved leaves 4064
    // usable bytes.
    return readPage(1, first) ? first.size() - quint8(first.at(20)) : 0;
}

namespace {

// A varint of the file format at at: the bytes it takes.
int readVarint(const QByteArray &bytes, int at, quint64 &value)
{
    value = 0;
    // The first eight bytes give 7 bits each while the high bit is set, and a ninth byte gives all
    // 8 bits. For example, 0x81 0x00 reads as 128 in 2 bytes.
    for (int i = 0; i < 9; ++i) {
        const quint8 byte = quint8(bytes.at(at + i));
        if (i == 8) {
            value = value << 8 | byte;
            return 9;
        }
        value = value << 7 | (byte & 0x7f);
        if (!(byte & 0x80))
            return i + 1;
    }
    return 9;
}

} // namespace

QList<FixtureBank::LeafCell> FixtureBank::leafCells(const QByteArray &page, int usable)
{
    QList<LeafCell> cells;
    // A leaf's cell count lies at 3 of its header, its pointers from 8.
    for (int i = 0; i < bigEndian16(page, 3); ++i) {
        LeafCell cell;
        cell.pointerAt = 8 + 2 * i;
        cell.at = bigEndian16(page, cell.pointerAt);
        quint64 payload = 0;
        quint64 rowid = 0;
        cell.rowidAt = cell.at + readVarint(page, cell.at, payload);
        cell.rowidBytes = readVarint(page, cell.rowidAt, rowid);
        cell.rowid = qint64(rowid);
        cell.payload = qint64(payload);
        const int local = localBytes(cell.payload, usable);
        cell.overflowAt = local < cell.payload ? cell.rowidAt + cell.rowidBytes + local : -1;
        cells << cell;
    }
    return cells;
}

int FixtureBank::localBytes(qint64 payload, int usable)
{
    // For a table leaf: with 4096 usable bytes, most is 4061 and least is 489. A payload of 5000
    // gives 489 + 4511 % 4092 = 908 local bytes; one of 100 stays whole.
    const qint64 most = usable - 35;
    const qint64 least = qint64(usable - 12) * 32 / 255 - 23;
    const qint64 spread = least + (payload - least) % (usable - 4);
    return int(payload <= most ? payload : spread <= most ? spread : least);
}

QByteArray FixtureBank::varint(quint64 value)
{
    // Builds from the low 7 bits upward and sets the high bit on every byte but the last, so 300
    // becomes 0x82 0x2C.
    QByteArray bytes(1, char(value & 0x7f));
    while (value >>= 7)
        bytes.prepend(char(0x80 | (value & 0x7f)));
    return bytes;
}

QByteArray FixtureBank::effectivePhrase() const
{
    // Plain form opens the file without a key; the other forms use the set phrase.
    return form == Form::Plain ? QByteArray() : phrase;
}

QString FixtureBank::path() const
{
    return dir.path();
}

QString FixtureBank::databaseDir() const
{
    // Ends with a slash so that a file name can be appended directly.
    return dir.path() + QLatin1Char('/');
}

QString FixtureBank::filePath() const
{
    return dir.filePath(QStringLiteral("MedicalDB.db"));
}

QString FixtureBank::imagesDir() const
{
    return dir.filePath(QStringLiteral("images"));
}

QByteArray FixtureBank::builtinPhrase()
{
    // Built with an explicit length, so any zero bytes inside the phrase are kept.
    return QByteArray(builtinPassphrase, builtinPassphraseLength);
}
