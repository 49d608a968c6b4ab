/*
 * Replaces fcntl for the whole process: after enable() sets the flag, the three open-file-lock
 * commands fail with EINVAL, and every other call goes on to the next fcntl the dynamic linker
 * finds.
 */
#include "WithoutOpenFileLocks.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

std::atomic<bool> withoutOpenFileLocks{false};

} // namespace

void WithoutOpenFileLocks::enable()
{
    withoutOpenFileLocks = true;
}

extern "C" int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    if (withoutOpenFileLocks && (command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK)) {
        errno = EINVAL;
        return -1;
    }
    using Fcntl = int (*)(int, int, ...);
    // Looked up once, on the first call that gets through.
    static const auto next = reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, "fcntl"));
    return next(fd, command, argument);
}
