// Unpacking an archive into the data directory, entry by entry.
#include <algorithm>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "entry_path.hpp"
#include "errors.hpp"
#include "files/file_system.hpp"
#include "sonvale/zip/unpack.hpp"
#include "temporary_file.hpp"
#include "texts/host_texts.hpp"
#include "unpack_limits.hpp"

namespace sonvale::zip {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBufferSize = 64 * 1024;

Error unsafe_path() { return Error(Error::Kind::unsafe_path, std::string(host_text(Text::archive_unsafe_path))); }

fs::path real_path(const fs::path& path) {
    std::error_code error;
    fs::path resolved = files::real_path(path, error);
    if (error) throw os_error(error);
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
        const fs::path next = current / files::path_from_utf8(components[i]);
        std::error_code error;
        fs::file_status status = fs::symlink_status(next, error);
        if (status.type() == fs::file_type::not_found) {
            // Made here, or by someone else in the meantime: either way a folder now.
            fs::create_directory(next, error);
            if (error) throw os_error(error);
            status = fs::symlink_status(next, error);
        }
        if (error) throw os_error(error);
        if (files::is_link(next)) {
            const fs::path target = real_path(next);
            if (!is_within(target, root)) throw unsafe_path();
            if (!fs::is_directory(target)) throw os_error(last ? files::kErrorAlreadyExists : files::kErrorNotADirectory);
            current = target;
        } else if (fs::is_directory(status)) {
            current = next;
        } else {
            throw os_error(last ? files::kErrorAlreadyExists : files::kErrorNotADirectory);
        }
    }
    return current;
}

void write_entry_file(const fs::path& directory, const std::string& leaf, EntryReader& reader,
                      std::vector<std::byte>& buffer) {
    const fs::path target = directory / files::path_from_utf8(leaf);
    // A link stands in no folder's place: it is replaced, never followed.
    std::error_code ignored;
    if (!files::is_link(target) && fs::is_directory(fs::symlink_status(target, ignored)))
        throw os_error(files::kErrorIsADirectory);

    TemporaryFile file(directory);
    while (const std::size_t count = reader.read(buffer.data(), buffer.size())) file.write(buffer.data(), count);
    // read() returned 0: the entry's CRC-32 and size checked out.
    file.commit(target);
}

// Makes the renames into these directories durable.
void sync_directories(std::set<fs::path>& directories) {
    for (const fs::path& directory : directories) {
        if (const int error = files::sync_directory(directory)) throw os_error(error);
    }
    directories.clear();
}

std::string joined(const std::vector<std::string>& components) {
    std::string path;
    for (const std::string& component : components) path += (path.empty() ? "" : "/") + component;
    return path;
}

class Unpacker {
public:
    Unpacker(const Archive& archive, const fs::path& root, const UnpackOptions& options)
        : archive_(archive), root_(root), options_(options), buffer_(kCopyBufferSize) {}

    void run() {
        std::vector<std::size_t> deferred;
        for (std::size_t index = 0; index < archive_.size(); ++index) {
            if (!unpack(index, /*defer_marker=*/true)) deferred.push_back(index);
        }
        // Everything else is whole on disk before the marker says so.
        sync_directories(written_to_);
        for (const std::size_t index : deferred) unpack(index, /*defer_marker=*/false);
        sync_directories(written_to_);
    }

private:
    // Returns false, writing nothing, for the marker entry while it is deferred.
    bool unpack(std::size_t index, bool defer_marker) {
        EntryReader reader = archive_.open(index);
        const Entry& entry = archive_.entry(index);
        if (!is_safe_entry_name(entry.name)) throw unsafe_path();

        std::vector<std::string> components = entry_path_components(entry.name);
        if (entry.is_directory) {
            make_directories_within(root_, components);
            return true;
        }
        if (components.empty()) throw os_error(files::kErrorIsADirectory);  // the name denotes the data directory itself
        if (defer_marker && !options_.write_last.empty() && joined(components) == options_.write_last) return false;

        const std::string leaf = std::move(components.back());
        components.pop_back();
        const fs::path directory = make_directories_within(root_, components);
        write_entry_file(directory, leaf, reader, buffer_);
        written_to_.insert(directory);
        return true;
    }

    const Archive& archive_;
    const fs::path& root_;
    const UnpackOptions& options_;
    std::vector<std::byte> buffer_;
    std::set<fs::path> written_to_;
};

}  // namespace

void unpack_archive(std::span<const std::byte> archive_bytes, const fs::path& data_dir, const UnpackOptions& options) {
    const Archive archive(archive_bytes);
    // Refusals that concern the archive as a whole come before anything is written.
    check_unpack_limits(archive, options, files::free_space_for(data_dir));

    std::error_code error;
    fs::create_directories(data_dir, error);
    if (error) throw os_error(error);
    const fs::path root = real_path(data_dir);
    Unpacker(archive, root, options).run();
}

}  // namespace sonvale::zip
