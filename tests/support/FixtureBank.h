#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A subject directory in a temporary folder: "MedicalDB.db" built from the
// bank schema and the standard fixture (tools/bank/fixture/standard.sql),
// keyed with the built-in phrase, and an "images" folder with img50.png,
// img100.png, img101.png and img150.png (named after their heights).
//
//   FixtureBank bank;
//   QVERIFY2(bank.open(), qPrintable(bank.error()));
//   store->openDatabase(bank.path(), ...);
//
// Tests that need more rows add SQL before open() rather than copying the fixture.
//
// setUntypedIds() gives the same bank with its id columns declared without a
// type and holding their ids as text, as some delivered banks do; rows that
// a test adds after open() must then write their ids as text ('1001').
class FixtureBank
{
public:
    enum class Form {
        Keyed,      // encrypted with the phrase (the built-in one unless set)
        Plain,      // an ordinary SQLite file with the same content
        ZeroBytes,  // "MedicalDB.db" exists but is empty
        Directory,  // "MedicalDB.db" is a directory
    };

    explicit FixtureBank(Form form = Form::Keyed);
    FixtureBank(const FixtureBank &) = delete;
    FixtureBank &operator=(const FixtureBank &) = delete;

    // Settings; they take effect in open().
    FixtureBank &setPageSize(int bytes);
    FixtureBank &setPhrase(const QByteArray &phrase);
    FixtureBank &setEncoding(const QString &name);       // of text, as "UTF-16le"
    FixtureBank &setSchemaOnly();                        // no fixture rows
    FixtureBank &setUntypedIds();                        // ids untyped, held as text
    FixtureBank &addSql(const QString &sql);             // runs after the fixture
    FixtureBank &addImage(const QString &name, int height);

    // Writes the subject directory; false with error() on failure.
    bool open();
    // Runs SQL on the written bank, keyed as it was written.
    bool exec(const QString &sql);

    // SQL that adds rows enough for several pages to one of the tables
    // tCate, tCateList, tQue, tQueType, sysConfig, ConfigTable, tQueLog and
    // examOutline, after the fixture's rows and shown in no list: chapters
    // 10001-10600 under the missing 9999, groups 30001-30600 of it,
    // questions 20001-20600 of the missing group 9999, types 1001-1400, keys
    // "pad1"-"pad400", exam records of kind "3" numbered 1001-1600, answer
    // log rows of question 1001, syllabus ids "900001"-"902000".
    static QString pageFillingSql(const QString &table);
    // SQL that adds rows answer log rows of question 1001 after the fixture's.
    static QString answerLogSql(int rows);
    // SQL that fills pages with answer log rows and deletes them again: the
    // bank then has a list of free pages.
    static QString pageFreeingSql();
    // Damages the last page in key order of the written table and of each
    // of its indexes, as a failing disk would: a read that reaches it fails,
    // those before it read as ever. False with error() when the table has
    // fewer than two pages of rows (add pageFillingSql first).
    bool damageLastPages(const QString &table);
    // Damages the middle one in key order of the leaf pages of the written
    // table's own rows (its indexes stay whole). False with error() when the
    // table has fewer than three pages of rows.
    bool damageMiddlePage(const QString &table);
    // Damages every page of the written table and of its indexes: none of
    // its rows can be read.
    bool damageAllPages(const QString &table);
    // Damages the leaf pages of the written table's own rows (its indexes
    // stay whole) whose place in key order, from 0 among leaves, which
    // picks. False with error() when it picks none.
    bool damageLeaves(const QString &table, const std::function<bool(int leaf, int leaves)> &which);

    enum class PageKind { Interior, Leaf, Overflow };
    // The pages of one kind of the written b-tree (a table's or an
    // index's) in key order, the root first; empty when it has none.
    QList<int> btreePages(const QString &btree, PageKind kind);
    // The pages on the written bank's free list.
    QList<int> freePages();
    // Damages the pages of the written bank as a failing disk would.
    bool damagePages(const QList<int> &pages);
    // A page of the written keyed bank, decrypted, and one written back.
    bool readPage(int page, QByteArray &plain);
    bool writePage(int page, const QByteArray &plain);
    // Each page's content moves to the other's place: the b-tree reaches
    // them in the other order.
    bool swapPages(int first, int second);
    // Edits pages of the written keyed bank as plain bytes, one after the
    // other; false with error() when one cannot be read or written, or
    // edit refuses it.
    bool editPages(const QList<int> &pages, const std::function<bool(int page, QByteArray &plain)> &edit);
    // The bytes of each page of the written bank that its b-trees use.
    int usableBytes();

    // A cell of a table's leaf page: where its pointer, its rowid and the
    // number of its record's first overflow page lie.
    struct LeafCell
    {
        int pointerAt;
        int at;
        qint64 rowid;
        int rowidAt;
        int rowidBytes;
        qint64 payload;
        int overflowAt; // -1 when the whole record is on the page
    };
    // The cells of a decrypted table leaf page (not the first page) in the
    // order of their pointers, laid out as the engine lays them for pages
    // of usable bytes.
    static QList<LeafCell> leafCells(const QByteArray &page, int usable);
    // How many bytes of a record of payload bytes the engine keeps on its
    // leaf page.
    static int localBytes(qint64 payload, int usable);
    // A varint of the file format (values below 2^56).
    static QByteArray varint(quint64 value);

    enum class PageRepeat {
        ChildTwice,   // a child of the root listed again in place of the next one
        PointsToSelf, // the root lists itself as one of its children
    };
    // Makes a page of the written keyed table's b-tree reached twice, in the
    // middle of its root page; the child it replaces can no longer be
    // reached. False with error() when the root has fewer than three
    // children.
    bool repeatPage(const QString &table, PageRepeat how);
    // Makes the child-th child (from 0, in key order) of the written keyed
    // table's root page point to page; the child it replaces can no longer
    // be reached. False with error() when the root has no such child.
    bool setRootChild(const QString &table, int child, int page);

    QString path() const;          // the subject directory, without trailing "/"
    QString databaseDir() const;   // the same with a trailing "/", as the store keeps it
    QString filePath() const;      // path() + "/MedicalDB.db"
    QString imagesDir() const;     // path() + "/images"
    QString error() const { return lastError; }

    static QByteArray builtinPhrase();

private:
    bool writeImages();
    bool writeBank();
    QByteArray effectivePhrase() const;
    bool editRoot(const QString &table, const std::function<bool(QByteArray &page, int root)> &edit);
    int writtenPageSize();

    QTemporaryDir dir;
    Form form;
    int pageSize = 0;
    QByteArray phrase;
    QString encoding;
    bool withFixture = true;
    bool untypedIds = false;
    QStringList extraSql;
    QList<QPair<QString, int>> images;
    QString lastError;
};
