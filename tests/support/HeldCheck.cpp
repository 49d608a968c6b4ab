#include "HeldCheck.h"

#include "SlowDisk.h"

#include <QSemaphore>

#include <atomic>

namespace {

const int holdMs = 20000;

} // namespace

struct HeldCheck::Hold
{
    QSemaphore holding;
    QSemaphore go;
    std::atomic<bool> held{false};
    std::atomic<bool> timedOut{false};
};

HeldCheck::HeldCheck(int holdAt)
    : hold(std::make_shared<Hold>())
{
    const int from = SlowDisk::readOnlyReads();
    SlowDisk::watchReadOnly([hold = hold, from, holdAt] {
        if (SlowDisk::readOnlyReads() - from != holdAt)
            return;
        hold->held = true;
        hold->holding.release();
        hold->timedOut = !hold->go.tryAcquire(1, holdMs);
    });
}

HeldCheck::~HeldCheck()
{
    SlowDisk::watchReadOnly({});
    letGo();
}

bool HeldCheck::isHeld() const
{
    return hold->held;
}

bool HeldCheck::waitUntilHeld()
{
    return hold->holding.tryAcquire(1, holdMs);
}

void HeldCheck::letGo()
{
    hold->go.release();
}

bool HeldCheck::heldUntilLetGo() const
{
    return !hold->timedOut;
}
