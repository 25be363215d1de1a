#pragma once
// A failure reported by the operating system while reading or writing a file.
// Short reads at the end of a file are not errors; everything else is.

#include <stdexcept>
#include <string>

namespace kwx {

class FileError : public std::runtime_error {
public:
    FileError(std::string path, const std::string& what, int errorNumber)
        : std::runtime_error(what), path_(std::move(path)), errorNumber_(errorNumber) {}

    const std::string& path() const { return path_; }
    int errorNumber() const { return errorNumber_; }

private:
    std::string path_;
    int errorNumber_;
};

}  // namespace kwx
