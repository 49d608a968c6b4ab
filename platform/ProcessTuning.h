#pragma once

// Settings of the C library and the scheduler for this process, where the C
// library is glibc.
class ProcessTuning
{
public:
    // Once at start-up, before the application object and any thread: TZ,
    // where unset, names the zone file glibc reads anyway. Without it glibc
    // looks at that file again (a stat) at every conversion of a local date
    // and time, and a list of fifteen thousand answer times spent a third of
    // its reading there.
    static void apply();

    // Gives the pages of freed heap memory back to the system. A long list's
    // records are made on a worker's thread, in that thread's heap arena;
    // freed, they stay there, where the GUI thread's later allocations (an
    // exam, say) do not find them, and the process would keep the size of
    // its longest list for the rest of its life.
    static void returnFreedMemory();

    // Puts the calling thread behind the program's other threads for the
    // rest of its life, for long work in the background that must not slow
    // the window: they come first whenever they want the processor, yet it
    // keeps a share of it on a machine whose every core is busy, so it still
    // ends, and notices a stop, there. Not the idle class, which such a
    // machine never lets run.
    static void putThreadBehind();
};
