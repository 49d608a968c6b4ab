#include "ProcessTuning.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <QThread>
#endif

namespace {

#ifdef Q_OS_LINUX
// Ten steps nicer than the program: about a tenth of a normal thread's share
// where both want the processor (the idle class gets a third of a hundredth).
// The disk's scheduler ranks its reads by the same value.
const int nicerBy = 10;
#endif

} // namespace

void ProcessTuning::apply()
{
#ifdef __GLIBC__
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
        tzset();
    }
#endif
}

void ProcessTuning::returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void ProcessTuning::putThreadBehind()
{
#ifdef Q_OS_LINUX
    // A normal thread's rank here is its nice value alone (per thread on
    // Linux); Qt's priorities below normal change nothing for it. Past the
    // nicest value the system takes the nicest.
    const auto thread = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, now + nicerBy);
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}
