// A file written under a temporary name and renamed into place only when
// complete, so a failure never leaves half a file where a whole one belongs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

namespace sonvale::files {
class FileWriter;
}

namespace sonvale::zip {

class TemporaryFile {
public:
    // Creates a new, empty file with a hidden name in directory, made of the
    // process id and a random part (see unpack_leftover_owner).
    explicit TemporaryFile(const std::filesystem::path& directory);
    // Removes the file unless it was renamed into place.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(const std::byte* data, std::size_t size);
    // Syncs the file to disk, closes it and renames it over target; a symbolic
    // link at target is replaced, not followed.
    void commit(const std::filesystem::path& target);

private:
    std::filesystem::path path_;
    std::unique_ptr<files::FileWriter> file_;
    bool committed_ = false;
};

}  // namespace sonvale::zip
