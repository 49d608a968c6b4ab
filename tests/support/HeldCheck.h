#pragma once

#include <QByteArray>

#include <memory>

// Holds the whole-bank check in the middle of its reading: before its page
// read number holdAt, counted from now, of a file opened read-only (of the
// file named fileName, in whatever folder, when one is given), until the
// test lets it go or for 20 s. Needs SlowDisk installed.
class HeldCheck
{
public:
    explicit HeldCheck(int holdAt, const QByteArray &fileName = QByteArray());
    // Lets it go.
    ~HeldCheck();
    HeldCheck(const HeldCheck &) = delete;
    HeldCheck &operator=(const HeldCheck &) = delete;

    bool isHeld() const;
    // Waits up to 20 s.
    bool waitUntilHeld();
    void letGo();
    // Not let go yet, or let go by the test, not by the time.
    bool heldUntilLetGo() const;

private:
    struct Hold;
    // Shared with the reading thread, which may still be in it.
    std::shared_ptr<Hold> hold;
};
