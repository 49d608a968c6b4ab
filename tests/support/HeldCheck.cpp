/*
 * Holds one read of a database file open read-only by hooking SlowDisk's read watch. The callback
 * counts the matching reads, and on the chosen one it signals the test and then blocks until the
 * test lets it go or the time runs out. The test thread and the reading thread share the Hold
 * through a shared pointer.
 */
#include "HeldCheck.h"

#include "SlowDisk.h"

#include <QSemaphore>

#include <atomic>

namespace {

// This is the longest time the reading thread blocks, and also the longest waitUntilHeld waits.
const int holdMs = 20000;

} // namespace

struct HeldCheck::Hold
{
    // This counts matching reads since construction. Once it passes holdAt, later reads are never
    // held again.
    std::atomic<int> reads{0};
    QSemaphore holding;
    QSemaphore go;
    std::atomic<bool> held{false};
    std::atomic<bool> timedOut{false};
};

HeldCheck::HeldCheck(int holdAt, const QByteArray &fileName)
    : hold(std::make_shared<Hold>())
{
    // A leading "/" makes the name match only a whole file name, never the tail of a longer one.
    const QByteArray nameEnd = fileName.isEmpty() ? QByteArray() : '/' + fileName;
    // The lambda keeps its own copy of the shared pointer, so Hold outlives this object while a
    // reader still blocks in it.
    SlowDisk::watchReadOnly([hold = hold, nameEnd, holdAt](const char *file) {
        if (!QByteArray(file).endsWith(nameEnd) || ++hold->reads != holdAt)
            return;
        hold->held = true;
        hold->holding.release();
        // If letGo came first, the permit is already there and the read passes at once.
        hold->timedOut = !hold->go.tryAcquire(1, holdMs);
    });
}

HeldCheck::~HeldCheck()
{
    // The watch is cleared first so that no new hold can start; letGo then frees a reader that is
    // already held.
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
