/* Loaded before the C library (LD_PRELOAD) into a program under test, this applies to every flock
 * the rule of a network file system that emulates flock by byte-range locks: an exclusive lock
 * needs a descriptor open for writing, and on one open for reading only it fails with EBADF.
 * Every other call goes to the C library as it is. Each refusal is counted in the file that
 * FEEDMILL_NFS_SHIM_LOG names, when it names one, one line a refusal, so that a test sees the
 * rule was met. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

typedef int (*flock_function)(int, int);

static void tell_refusal(void) {
    const char* log = getenv("FEEDMILL_NFS_SHIM_LOG");
    if (log == NULL || *log == '\0') {
        return;
    }
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        static const char line[] = "EBADF\n";
        ssize_t written = write(fd, line, sizeof line - 1);
        (void)written;
        close(fd);
    }
}

int flock(int fd, int operation) {
    static flock_function next = NULL;
    if (next == NULL) {
        next = (flock_function)dlsym(RTLD_NEXT, "flock");
    }
    if ((operation & LOCK_EX) != 0) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
            tell_refusal();
            errno = EBADF;
            return -1;
        }
    }
    if (next == NULL) {
        errno = ENOSYS;
        return -1;
    }
    return next(fd, operation);
}
