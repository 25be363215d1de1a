/*
 * Renames the finished file over the target in one atomic step, then releases the held file and,
 * with Sync::On, flushes the folder, because the new name is an entry of the folder and not part
 * of the file's data.
 */
#include "formats/platform/file_replacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kwx {
namespace {

SystemError lastError() { return SystemError{errno, std::strerror(errno)}; }

// "a.kwx" gives ".", "/a.kwx" gives "/" and "/rec/a.kwx" gives "/rec".
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<SystemError> syncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return lastError();
    std::optional<SystemError> error;
    // An interrupted flush is repeated; another error is kept until the descriptor is closed.
    while (::fsync(descriptor) != 0) {
        if (errno == EINTR) continue;
        error = lastError();
        break;
    }
    ::close(descriptor);
    return error;
}

}  // namespace

std::optional<SystemError> replaceFile(const std::string& temporary, const std::string& target,
                                       SystemFile& held, Sync sync) {
    // The held file stays locked through the rename: no other run opens it
    // between the release and the replacement.
    const bool renamed = std::rename(temporary.c_str(), target.c_str()) == 0;
    // Taken before held.close(), whose own system call could overwrite errno.
    const std::optional<SystemError> renameError =
        renamed ? std::nullopt : std::optional<SystemError>(lastError());
    held.close();
    if (!renamed) return renameError;
    if (sync == Sync::On) return syncFolder(folderOf(target));
    return std::nullopt;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace kwx
