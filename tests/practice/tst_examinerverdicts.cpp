// The fill-in judge against the examiners' verdicts (data/examiner-verdicts.tsv):
// every row is judged as the examiners judged it. A failing row names its
// line, the stored answer, the typing, the verdict asked for and why.
#include "ExaminerVerdicts.h"
#include "TypedAnswer.h"

#include <QtTest>

class TestExaminerVerdicts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void judgedAsExaminers_data();
    void judgedAsExaminers();
    void escapes_data();
    void escapes();
    void malformedLines_data();
    void malformedLines();

private:
    // The table is read once when the test object is built, from the path the build passes in
    // EXAMINER_VERDICTS.
    const ExaminerVerdicts table{QStringLiteral(EXAMINER_VERDICTS)};
};

void TestExaminerVerdicts::initTestCase()
{
    // An unreadable or malformed file fails the run at the start, with the reader's error as the
    // message.
    QVERIFY2(table.error().isEmpty(), qPrintable(table.error()));
    QVERIFY(!table.rows().isEmpty());
}

void TestExaminerVerdicts::judgedAsExaminers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("why");
    for (const ExaminerVerdicts::Row &row : table.rows()) {
        // Naming the row by its file line lets a failure point straight at the line to look at.
        const QString name = QStringLiteral("line %1").arg(row.line);
        QTest::newRow(name.toUtf8().constData()) << row.stored << row.typed << row.right << row.why;
    }
}

void TestExaminerVerdicts::judgedAsExaminers()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, right);
    QFETCH(QString, why);
    const auto verdict = [](bool judged) { return QLatin1String(judged ? "right" : "wrong"); };
    // The message runs only on a mismatch, so the judge's verdict there is the opposite of the
    // examiners'.
    const QString failure = QStringLiteral("stored \"%1\", typed \"%2\": judged %3, the examiners say %4 (%5)")
                                .arg(stored, typed, verdict(!right), verdict(right), why);
    QVERIFY2(TypedAnswer::isRight(typed, stored) == right, qPrintable(failure));
}

void TestExaminerVerdicts::escapes_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::newRow("no escape") << "维生素B12" << "维生素B12" << true;
    QTest::newRow("a combining accent") << "x\\u0304±s" << QString::fromUtf8("x\u0304±s") << true;
    // A capital U takes eight hex digits and can name a character beyond the basic plane.
    QTest::newRow("beyond the basic plane") << "\\U0001D465" << QString::fromUcs4(U"\U0001D465") << true;
    QTest::newRow("tab and line feed") << "a\\tb\\nc" << "a\tb\nc" << true;
    // A doubled backslash reads as one literal backslash, so the "u0304" after it is plain text,
    // not an escape.
    QTest::newRow("a backslash") << "a\\\\u0304" << "a\\u0304" << true;
    QTest::newRow("too few digits") << "\\u03" << "" << false;
    QTest::newRow("no such escape") << "\\q" << "" << false;
}

void TestExaminerVerdicts::escapes()
{
    QFETCH(QString, written);
    QFETCH(QString, text);
    QFETCH(bool, read);
    bool ok = false;
    const QString unescaped = ExaminerVerdicts::unescaped(written, &ok);
    QCOMPARE(ok, read);
    // Text is compared only when the read succeeded.
    if (read)
        QCOMPARE(unescaped, text);
}

// A line that is no row is an error naming it, not a row judged.
void TestExaminerVerdicts::malformedLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("row");
    QTest::newRow("a row") << "IL-6\tIL6\tright\thyphen left out" << true;
    QTest::newRow("three columns") << "IL-6\tIL6\tright" << false;
    QTest::newRow("no such verdict") << "IL-6\tIL6\tfine\thyphen left out" << false;
    QTest::newRow("a bad escape") << "IL-6\tIL\\u6\tright\thyphen left out" << false;
    QTest::newRow("no why") << "IL-6\tIL6\tright\t" << false;
}

void TestExaminerVerdicts::malformedLines()
{
    QFETCH(QString, line);
    QFETCH(bool, row);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("verdicts.tsv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# a comment\n\n" + line.toUtf8() + '\n');
    file.close();
    const ExaminerVerdicts one(path);
    QCOMPARE(one.error().isEmpty(), row);
    QCOMPARE(one.rows().size(), row ? 1 : 0);
    if (row)
        QCOMPARE(one.rows().at(0).line, 3);
    else
        QVERIFY2(one.error().startsWith(QLatin1String("line 3: ")), qPrintable(one.error()));
}

// No widgets are made here, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestExaminerVerdicts)
#include "tst_examinerverdicts.moc"
