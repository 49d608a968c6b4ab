// The fill-in judge by its properties, over real answer keys of the subjects
// a medical qualification exam covers (data/judging-keys.tsv): each key typed
// as stored is right, each way of typing it is right, each change of its
// meaning is wrong. A failing row names the key, how the typing was made and
// the typing.
#include "JudgingCorpus.h"
#include "TypedAnswer.h"

#include <QtTest>

class TestJudgingCorpus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typingIsRight_data();
    void typingIsRight();
    void changeIsWrong_data();
    void changeIsWrong();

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

QTEST_APPLESS_MAIN(TestJudgingCorpus)
#include "tst_judgingcorpus.moc"
