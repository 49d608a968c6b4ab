#pragma once

// Settings of the C library for this process, where the C library is glibc.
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
};
