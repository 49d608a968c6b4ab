// The fill-in judge by its properties, over real answer keys of the subjects
// a medical qualification exam covers (data/judging-keys.tsv): each key typed
// as stored is right, each way of typing it is right, each change of its
// meaning is wrong. A failing row names the key, how the typing was made and
// the typing. The file's own rules are tried on lines of their own: a dash
// must have its kind written, and is then typed as its kind says.
#include "JudgingCorpus.h"
#include "TypedAnswer.h"

#include <QtTest>

namespace {

// The corpus made from one line of a file.
JudgingCorpus corpusOf(const QTemporaryDir &dir, const QString &line)
{
    const QString path = dir.filePath(QStringLiteral("keys.tsv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(line.toUtf8() + '\n');
    file.close();
    return JudgingCorpus(path);
}

} // namespace

class TestJudgingCorpus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typingIsRight_data();
    void typingIsRight();
    void changeIsWrong_data();
    void changeIsWrong();
    void dashKindsAreWritten_data();
    void dashKindsAreWritten();
    void dashIsTypedAsItsKind_data();
    void dashIsTypedAsItsKind();

private:
    void addRows(bool right);

    const JudgingCorpus corpus{QStringLiteral(JUDGING_KEYS)};
};

void TestJudgingCorpus::initTestCase()
{
    QVERIFY2(corpus.error().isEmpty(), qPrintable(corpus.error()));
    QVERIFY(!corpus.keys().isEmpty());
}

void TestJudgingCorpus::addRows(bool right)
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    for (const JudgingCorpus::Pair &pair : corpus.pairs()) {
        if (pair.right != right)
            continue;
        const QString name = QStringLiteral("%1 | %2 | %3").arg(pair.stored, pair.how, pair.typed);
        QTest::newRow(name.toUtf8().constData()) << pair.typed << pair.stored;
    }
}

// The key as stored first, then its typings.
void TestJudgingCorpus::typingIsRight_data()
{
    addRows(true);
}

void TestJudgingCorpus::typingIsRight()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QVERIFY(TypedAnswer::isRight(typed, stored));
}

void TestJudgingCorpus::changeIsWrong_data()
{
    addRows(false);
}

void TestJudgingCorpus::changeIsWrong()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QVERIFY(!TypedAnswer::isRight(typed, stored));
}

void TestJudgingCorpus::dashKindsAreWritten_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("read");
    QTest::newRow("a minus, no kind") << "n-1" << false;
    QTest::newRow("U+2212, no kind") << "BE −3～+3mmol/L" << false;
    QTest::newRow("a raised minus, no kind") << "5p⁻综合征" << false;
    QTest::newRow("a hyphen, the old class") << "IL-6\thyphen" << false;
    QTest::newRow("two dashes, one kind") << "G-6-PD\tdash=h" << false;
    QTest::newRow("one dash, two kinds") << "IL-6\tdash=hh" << false;
    QTest::newRow("no such kind") << "IL-6\tdash=x" << false;
    QTest::newRow("kinds, no dash") << "IgG\tdash=h" << false;
    QTest::newRow("each dash its kind") << "Cl⁻-HCO₃⁻交换\tdash=chc" << true;
    QTest::newRow("a tilde is no dash") << "7.35～7.45" << true;
}

void TestJudgingCorpus::dashKindsAreWritten()
{
    QFETCH(QString, line);
    QFETCH(bool, read);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const JudgingCorpus one = corpusOf(dir, line);
    QCOMPARE(one.error().isEmpty(), read);
    if (!read)
        QVERIFY2(one.error().startsWith(QLatin1String("line 1: ")), qPrintable(one.error()));
}

// "none": the typing is not made at all.
void TestJudgingCorpus::dashIsTypedAsItsKind_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("a hyphen left out") << "IL-6\tdash=h" << "IL6" << "right";
    QTest::newRow("a hyphen as a blank") << "IL-6\tdash=h" << "IL 6" << "right";
    QTest::newRow("one hyphen of two left out") << "Na⁺-K⁺-ATP酶\tcharge dash=hh" << "Na⁺K⁺-ATP酶" << "right";
    QTest::newRow("a minus left out") << "n-1\tdash=m" << "n1" << "wrong";
    QTest::newRow("a minus as a blank") << "n-1\tdash=m" << "n 1" << "wrong";
    QTest::newRow("a minus as a plus") << "n-1\tdash=m" << "n+1" << "wrong";
    QTest::newRow("U+2212 typed as -") << "n−1\tdash=m" << "n-1" << "right";
    QTest::newRow("two minuses left out") << "(R-1)(C-1)\tdash=mm" << "(R1)(C1)" << "wrong";
    QTest::newRow("a range sign left out") << "L4-5\tdash=r" << "L45" << "wrong";
    QTest::newRow("a raised charge flipped") << "Cl⁻-HCO₃⁻交换\tdash=chc" << "Cl⁺-HCO₃⁻交换" << "wrong";
    QTest::newRow("the hyphen between charges left out")
        << "Cl⁻-HCO₃⁻交换\tdash=chc" << "Cl⁻HCO₃⁻交换" << "right";
    QTest::newRow("a charge beside a hyphen not left out")
        << "Cl⁻-HCO₃⁻交换\tdash=chc" << "Cl-HCO₃⁻交换" << "none";
    QTest::newRow("the hyphen and the charges left out")
        << "Cl⁻-HCO₃⁻交换\tdash=chc" << "ClHCO₃交换" << "wrong";
    QTest::newRow("the pea's Y in a pair flipped") << "Yy\tallele" << "yy" << "wrong";
    QTest::newRow("the Y chromosome's case kept") << "XᵇY\tallele" << "Xᵇy" << "none";
}

void TestJudgingCorpus::dashIsTypedAsItsKind()
{
    QFETCH(QString, line);
    QFETCH(QString, typed);
    QFETCH(QString, verdict);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const JudgingCorpus one = corpusOf(dir, line);
    QVERIFY2(one.error().isEmpty(), qPrintable(one.error()));
    QString made = QStringLiteral("none");
    for (const JudgingCorpus::Pair &pair : one.pairs()) {
        if (pair.typed == typed)
            made = QLatin1String(pair.right ? "right" : "wrong");
    }
    QCOMPARE(made, verdict);
}

QTEST_APPLESS_MAIN(TestJudgingCorpus)
#include "tst_judgingcorpus.moc"
