/*
 * Sets TZ while the object lives, then restores or unsets it; tzset makes the C runtime reread it.
 */
#include "LocalZone.h"

#include <QtGlobal>

#include <ctime>

LocalZone::LocalZone(const QByteArray &zone)
    : wasSet(qEnvironmentVariableIsSet("TZ")), previous(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

LocalZone::~LocalZone()
{
    if (wasSet)
        qputenv("TZ", previous);
    else
        qunsetenv("TZ");
    tzset();
}
