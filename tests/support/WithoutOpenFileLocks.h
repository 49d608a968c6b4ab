#pragma once

// A system without locks of the open file (an older kernel, a file system
// without them), for the second program of a test that asks for it: those
// fcntl(2) calls fail there as they do on such a system; every other call
// goes through. It replaces fcntl for the whole process, so it is compiled
// into the test executables that use it, not into the support library.
//
//   if (arguments.value(1) == "--without-locks") {
//       WithoutOpenFileLocks::enable();
//       ... the bank lock is not made, and logged ...
//   }
namespace WithoutOpenFileLocks {

void enable();

} // namespace WithoutOpenFileLocks
