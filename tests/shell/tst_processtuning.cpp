// The C library's settings the program makes at start: the time zone named
// once (local times read as before), a TZ of the user's own left alone.
#include "ProcessTuning.h"

#include <QDateTime>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

id_t thisThread()
{
    return id_t(::syscall(SYS_gettid));
}

} // namespace

class TestProcessTuning : public QObject
{
    Q_OBJECT
private slots:
    void zoneNamedOnceWhereUnset();
    void usersZoneKept();
    void threadPutBehind_data();
    void threadPutBehind();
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

void TestProcessTuning::threadPutBehind_data()
{
    QTest::addColumn<int>("from"); // the thread's nice value before
    QTest::addColumn<int>("nice"); // after
    QTest::newRow("a thread of a program run as usual") << 0 << 10;
    QTest::newRow("a thread of a program run nicer") << 5 << 15;
    QTest::newRow("a thread nearly the nicest") << 15 << 19;
}

// A thread put behind gives way to the program's others, yet stays in the
// normal class, not the idle one that a busy machine never lets run; the
// other threads stay as they were.
void TestProcessTuning::threadPutBehind()
{
    QFETCH(int, from);
    QFETCH(int, nice);
    const int own = ::getpriority(PRIO_PROCESS, thisThread());
    if (own > from)
        QSKIP("the tests run nicer than the row starts");
    int policy = -1;
    int after = -100;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        if (::setpriority(PRIO_PROCESS, thisThread(), from) != 0)
            return;
        ProcessTuning::putThreadBehind();
        errno = 0;
        after = ::getpriority(PRIO_PROCESS, thisThread());
        policy = errno == 0 ? ::sched_getscheduler(0) : -1;
    }));
    thread->start();
    QVERIFY(thread->wait(20000));
    QCOMPARE(policy, SCHED_OTHER);
    QCOMPARE(after, nice);
    QCOMPARE(::getpriority(PRIO_PROCESS, thisThread()), own);
}

QTEST_GUILESS_MAIN(TestProcessTuning)
#include "tst_processtuning.moc"
