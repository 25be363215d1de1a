/* Loaded into a kwxutil-cli under test (LD_PRELOAD): kills the process with
 * SIGKILL once it has written KWX_KILL_AFTER_BYTES bytes to regular files
 * (the last write landing in part, as a write cut by a power loss does), or
 * just before its KWX_KILL_AT_RENAME-th rename. With KWX_WRITE_LOG set it
 * writes "<bytes> <renames>" there at the end of a run that was not killed,
 * so that a test can pick its kill points from a clean run. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static long long bytesLeft = -1; /* -1: no kill by bytes */
static long long renamesLeft = -1;
static long long bytesWritten = 0;
static long long renames = 0;

__attribute__((constructor)) static void arm(void) {
    const char* bytes = getenv("KWX_KILL_AFTER_BYTES");
    const char* rename = getenv("KWX_KILL_AT_RENAME");
    if (bytes != NULL) bytesLeft = atoll(bytes);
    if (rename != NULL) renamesLeft = atoll(rename);
}

__attribute__((destructor)) static void report(void) {
    const char* log = getenv("KWX_WRITE_LOG");
    if (log == NULL) return;
    FILE* file = fopen(log, "w");
    if (file == NULL) return;
    fprintf(file, "%lld %lld\n", bytesWritten, renames);
    fclose(file);
}

static int isRegularFile(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

/* How many of n bytes may go to fd before the kill. */
static size_t allowed(int fd, size_t n) {
    if (!isRegularFile(fd)) return n;
    if (bytesLeft < 0 || (long long)n <= bytesLeft) {
        if (bytesLeft >= 0) bytesLeft -= (long long)n;
        bytesWritten += (long long)n;
        return n;
    }
    return (size_t)bytesLeft;
}

/* The system's own function of that name (read through an object pointer:
 * ISO C has no cast from one to a function pointer). */
#define REAL(name) (*(__typeof__(&name)*)&(void*){dlsym(RTLD_NEXT, #name)})

ssize_t pwrite(int fd, const void* data, size_t n, off_t offset) {
    const size_t part = allowed(fd, n);
    if (part < n) {
        if (part > 0) REAL(pwrite)(fd, data, part, offset);
        kill(getpid(), SIGKILL);
    }
    return REAL(pwrite)(fd, data, n, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t n, off_t offset) {
    return pwrite(fd, data, n, offset);
}

ssize_t write(int fd, const void* data, size_t n) {
    const size_t part = allowed(fd, n);
    if (part < n) {
        if (part > 0) REAL(write)(fd, data, part);
        kill(getpid(), SIGKILL);
    }
    return REAL(write)(fd, data, n);
}

ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, size_t n,
                        unsigned int flags) {
    const size_t part = allowed(out, n);
    if (part < n) {
        if (part > 0) REAL(copy_file_range)(in, inOffset, out, outOffset, part, flags);
        kill(getpid(), SIGKILL);
    }
    return REAL(copy_file_range)(in, inOffset, out, outOffset, n, flags);
}

int rename(const char* from, const char* to) {
    ++renames;
    if (renamesLeft >= 0 && --renamesLeft < 0) kill(getpid(), SIGKILL);
    return REAL(rename)(from, to);
}
