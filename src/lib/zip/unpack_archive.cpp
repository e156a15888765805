// Unpacking an archive into the data directory, entry by entry.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "entry_path.hpp"
#include "errors.hpp"
#include "sonvale/zip/unpack.hpp"
#include "temporary_file.hpp"

namespace sonvale::zip {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBufferSize = 64 * 1024;

Error unsafe_path() { return Error(Error::Kind::unsafe_path, "压缩包路径非法"); }

fs::path real_path(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    if (error) throw os_error(error.value());
    return resolved;
}

// Both paths are canonical, so a component-wise prefix test is exact.
bool is_within(const fs::path& path, const fs::path& root) {
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

// Makes each component a directory below root, one level at a time, and
// returns the real path of the last. A symbolic link on the way is followed
// only when it leads to a directory inside root.
fs::path make_directories_within(const fs::path& root, const std::vector<std::string>& components) {
    fs::path current = root;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        const fs::path next = current / components[i];
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0) {
            if (errno != ENOENT) throw os_error(errno);
            if (::mkdir(next.c_str(), 0777) != 0 && errno != EEXIST) throw os_error(errno);
            if (::lstat(next.c_str(), &info) != 0) throw os_error(errno);
        }
        if (S_ISLNK(info.st_mode)) {
            const fs::path target = real_path(next);
            if (!is_within(target, root)) throw unsafe_path();
            if (!fs::is_directory(target)) throw os_error(last ? EEXIST : ENOTDIR);
            current = target;
        } else if (S_ISDIR(info.st_mode)) {
            current = next;
        } else {
            throw os_error(last ? EEXIST : ENOTDIR);
        }
    }
    return current;
}

void write_entry_file(const fs::path& directory, const std::string& leaf, EntryReader& reader,
                      std::vector<std::byte>& buffer) {
    const fs::path target = directory / leaf;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) throw os_error(EISDIR);

    TemporaryFile file(directory);
    while (const std::size_t count = reader.read(buffer.data(), buffer.size())) file.write(buffer.data(), count);
    // read() returned 0: the entry's CRC-32 and size checked out.
    file.commit(target);
}

}  // namespace

void unpack_archive(std::span<const std::byte> archive_bytes, const fs::path& data_dir) {
    std::error_code error;
    fs::create_directories(data_dir, error);
    if (error) throw os_error(error.value());

    const Archive archive(archive_bytes);
    const fs::path root = real_path(data_dir);
    std::vector<std::byte> buffer(kCopyBufferSize);

    for (std::size_t index = 0; index < archive.size(); ++index) {
        EntryReader reader = archive.open(index);
        const Entry& entry = archive.entry(index);
        if (!is_safe_entry_name(entry.name)) throw unsafe_path();

        std::vector<std::string> components = entry_path_components(entry.name);
        if (entry.is_directory) {
            make_directories_within(root, components);
            continue;
        }
        if (components.empty()) throw os_error(EISDIR);  // the name denotes the data directory itself
        const std::string leaf = std::move(components.back());
        components.pop_back();
        write_entry_file(make_directories_within(root, components), leaf, reader, buffer);
    }
}

}  // namespace sonvale::zip
