#include "HeldCheck.h"

#include "SlowDisk.h"

namespace {

const int holdMs = 20000;

} // namespace

HeldCheck::HeldCheck(int holdAt)
{
    const int from = SlowDisk::readOnlyReads();
    SlowDisk::watchReadOnly([this, from, holdAt] {
        if (SlowDisk::readOnlyReads() - from != holdAt)
            return;
        held = true;
        holding.release();
        timedOut = !go.tryAcquire(1, holdMs);
    });
}

HeldCheck::~HeldCheck()
{
    SlowDisk::watchReadOnly({});
    letGo();
}

bool HeldCheck::waitUntilHeld()
{
    return holding.tryAcquire(1, holdMs);
}

void HeldCheck::letGo()
{
    go.release();
}
