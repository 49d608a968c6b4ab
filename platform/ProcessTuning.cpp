#include "ProcessTuning.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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
