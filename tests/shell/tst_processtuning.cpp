// The C library's settings the program makes at start: the time zone named
// once (local times read as before), a TZ of the user's own left alone.
#include "ProcessTuning.h"

#include <QDateTime>
#include <QtTest>

#include <cstdlib>

namespace {

// Moments of local times across a year, both sides of any summer time.
QList<qint64> localMoments()
{
    QList<qint64> moments;
    for (int month = 1; month <= 12; ++month) {
        for (const QTime time : {QTime(0, 0), QTime(2, 30), QTime(12, 0), QTime(23, 59, 59)})
            moments << QDateTime(QDate(2026, month, month == 3 || month == 10 ? 29 : 15), time).toMSecsSinceEpoch();
    }
    return moments;
}

} // namespace

class TestProcessTuning : public QObject
{
    Q_OBJECT
private slots:
    void zoneNamedOnceWhereUnset();
    void usersZoneKept();
};

void TestProcessTuning::zoneNamedOnceWhereUnset()
{
    qunsetenv("TZ");
    tzset();
    const QList<qint64> before = localMoments();
    ProcessTuning::apply();
    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    QCOMPARE(localMoments(), before);
}

void TestProcessTuning::usersZoneKept()
{
    for (const QByteArray &zone : {QByteArray("Asia/Shanghai"), QByteArray("")}) {
        qputenv("TZ", zone);
        ProcessTuning::apply();
        QCOMPARE(qgetenv("TZ"), zone);
    }
}

QTEST_GUILESS_MAIN(TestProcessTuning)
#include "tst_processtuning.moc"
