#include "operations/internal/output_guard.h"

#include "formats/platform/file_identity.h"
#include "formats/platform/system_path.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

namespace kwx {

namespace fs = std::filesystem;

namespace {

// What a name reaches: the file it opens now (when it exists), and the place
// it would be created at (in the form in which equal places compare equal).
struct Identity {
    std::optional<FileIdentity> file;
    std::string place;

    bool sameAs(const Identity& other) const {
        if (file && other.file) return *file == *other.file;
        return place == other.place;
    }
};

bool isSeparator(char c) { return c == '/' || c == std::filesystem::path::preferred_separator; }

constexpr int kMaxLinkHops = 40;

// Canonical folders, looked up once per run: a function with many outputs in
// one folder (the channel files) costs one lookup of that folder.
class FolderPlaces {
public:
    std::string placeOf(const fs::path& folder) {
        const std::string key = utf8FromPath(folder);
        const auto found = places_.find(key);
        if (found != places_.end()) return found->second;
        std::error_code error;
        const fs::path canonical = fs::weakly_canonical(folder, error);
        return places_[key] = utf8FromPath((error ? folder : canonical).lexically_normal());
    }

private:
    std::map<std::string, std::string> places_;
};

// Absolute and normal, with links followed: the final name too, even when the
// link points at a file that does not exist yet (creating the output would
// create that file).
std::string placeOf(const std::string& path, FolderPlaces& folders) {
    std::error_code error;
    fs::path place = fs::absolute(pathFromUtf8(path), error);
    if (error) return utf8FromPath(pathFromUtf8(path).lexically_normal());
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (!fs::is_symlink(place, error)) break;
        const fs::path target = fs::read_symlink(place, error);
        if (error) break;
        place = target.is_absolute() ? target : place.parent_path() / target;
    }
    // Only the folder is made canonical: ".." after a linked folder leads
    // where the link leads, not where the spelling suggests.
    const fs::path name = place.filename();
    if (name.empty() || name == "." || name == "..") return folders.placeOf(place);
    return utf8FromPath(pathFromUtf8(folders.placeOf(place.parent_path())) / name);
}

Identity identify(const std::string& path, FolderPlaces& folders) {
    return Identity{identityOf(path), placeKey(placeOf(path, folders))};
}

// The number of a numbered output's file name, when `fileName` is one of them.
std::optional<int64_t> numberOf(const std::string& fileName, const std::string& namePrefix,
                                const NumberedOutputs& outputs) {
    const std::string& suffix = outputs.suffix;
    if (fileName.size() < namePrefix.size() + suffix.size() + 3) return std::nullopt;
    // Compared as places are: ignoring case where the file system does.
    if (placeKey(fileName.substr(0, namePrefix.size())) != placeKey(namePrefix))
        return std::nullopt;
    if (placeKey(fileName.substr(fileName.size() - suffix.size())) != placeKey(suffix)) {
        return std::nullopt;
    }
    const std::string digits =
        fileName.substr(namePrefix.size(), fileName.size() - namePrefix.size() - suffix.size());
    // "%03d" pads to three digits and never writes a leading zero beyond that.
    if (digits.size() > 18 || (digits.size() > 3 && digits[0] == '0')) return std::nullopt;
    int64_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < outputs.first || number > outputs.last) return std::nullopt;
    return number;
}

}  // namespace

bool namesSameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    FolderPlaces folders;
    return identify(a, folders).sameAs(identify(b, folders));
}

OutputGuard::OutputGuard(std::vector<std::string> inputs) : inputs_(std::move(inputs)) {}

std::optional<std::string> OutputGuard::inputNamedBy(const std::string& output) const {
    for (const auto& input : inputs_) {
        if (namesSameFile(output, input)) return input;
    }
    return std::nullopt;
}

std::optional<OutputGuard::Clash> OutputGuard::firstClash(
    const std::vector<std::string>& outputs) const {
    FolderPlaces folders;
    std::vector<Identity> inputIds;
    for (const auto& input : inputs_) inputIds.push_back(identify(input, folders));
    // The outputs seen so far, by file and by place: two names are one file
    // when they reach one existing file, or else one place.
    std::map<std::pair<uint64_t, uint64_t>, size_t> byFile;
    std::map<std::string, size_t> byPlace;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].empty()) continue;  // names nothing; creating it fails on its own
        const Identity id = identify(outputs[i], folders);
        for (size_t k = 0; k < inputs_.size(); ++k) {
            if (!inputs_[k].empty() && id.sameAs(inputIds[k])) {
                return Clash{outputs[i], inputs_[k], true};
            }
        }
        std::optional<size_t> earlier;
        if (id.file) {
            const auto found = byFile.find({id.file->volume, id.file->index});
            if (found != byFile.end()) earlier = found->second;
        }
        if (const auto found = byPlace.find(id.place); !earlier && found != byPlace.end()) {
            earlier = found->second;
        }
        if (earlier) return Clash{outputs[i], outputs[*earlier], false};
        if (id.file) byFile.emplace(std::pair{id.file->volume, id.file->index}, i);
        byPlace.emplace(id.place, i);
    }
    return std::nullopt;
}

std::optional<OutputGuard::Clash> OutputGuard::firstNumberedClash(
    const NumberedOutputs& outputs) const {
    if (outputs.last < outputs.first) return std::nullopt;
    const fs::path prefix = pathFromUtf8(outputs.prefix);
    // "/out/rec_ch" names files "rec_chNNN.ddt" in /out; "/out/" names "_chNNN..." there.
    const bool endsInSeparator = !outputs.prefix.empty() && isSeparator(outputs.prefix.back());
    const std::string namePrefix = endsInSeparator ? "" : utf8FromPath(prefix.filename());
    fs::path folder = endsInSeparator ? prefix : prefix.parent_path();
    if (folder.empty()) folder = ".";

    // An input that does not exist can only be named by its spelling.
    FolderPlaces folders;
    const std::string folderPlace = placeKey(placeOf(utf8FromPath(folder), folders));
    for (const auto& input : inputs_) {
        if (input.empty()) continue;
        const fs::path place = pathFromUtf8(placeOf(input, folders));
        if (placeKey(utf8FromPath(place.parent_path())) != folderPlace) continue;
        if (const auto number = numberOf(utf8FromPath(place.filename()), namePrefix, outputs)) {
            return Clash{outputs.name(*number), input, true};
        }
    }
    // Every name that reaches an input (the file itself, a hard link, a
    // symbolic link, also one to a file not created yet) is an entry of the folder.
    std::vector<Identity> inputIds;
    for (const auto& input : inputs_) inputIds.push_back(identify(input, folders));
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto number = numberOf(utf8FromPath(it->path().filename()), namePrefix, outputs);
        if (!number) continue;
        const Identity entry = identify(utf8FromPath(it->path()), folders);
        for (size_t k = 0; k < inputs_.size(); ++k) {
            if (!inputs_[k].empty() && entry.sameAs(inputIds[k])) {
                return Clash{outputs.name(*number), inputs_[k], true};
            }
        }
    }
    return std::nullopt;
}

}  // namespace kwx
