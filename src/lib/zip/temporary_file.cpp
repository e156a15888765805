#include "temporary_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "errors.hpp"
#include "sonvale/zip/unpack.hpp"

namespace sonvale::zip {
namespace {

constexpr std::string_view kPrefix = ".sonvale-unpack-";
constexpr std::string_view kSuffix = ".part";

// ".sonvale-unpack-<pid>-<16 hex digits>.part": the process id lets a later start tell
// the leftovers of an ended process from the files of one still unpacking.
std::string random_name() {
    std::random_device source;
    const std::uint64_t value = (std::uint64_t{source()} << 32) | source();
    char middle[48];
    std::snprintf(middle, sizeof middle, "%ld-%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(value));
    return std::string(kPrefix) + middle + std::string(kSuffix);
}

}  // namespace

std::optional<long> unpack_leftover_owner(std::string_view name) {
    if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
        name.substr(name.size() - kSuffix.size()) != kSuffix) {
        return std::nullopt;
    }
    const std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const std::size_t dash = middle.find('-');
    // Names from before the process id was part of them had no owner to ask: 0.
    if (dash == std::string_view::npos) return 0;
    long pid = 0;
    const auto [end, error] = std::from_chars(middle.data(), middle.data() + dash, pid);
    if (error != std::errc() || end != middle.data() + dash || pid <= 0) return std::nullopt;
    return pid;
}

TemporaryFile::TemporaryFile(const std::filesystem::path& directory) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        path_ = directory / random_name();
        // O_EXCL with O_NOFOLLOW: never open something that already stands there.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    path_.clear();
    throw os_error(error);
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
}

void TemporaryFile::write(const std::byte* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw os_error(errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void TemporaryFile::commit(const std::filesystem::path& target) {
    const int fd = fd_;
    fd_ = -1;
    // On disk before the rename: after a power cut the name never holds a file whose
    // bytes did not make it.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw os_error(error);
    }
    if (::close(fd) != 0) throw os_error(errno);  // delayed write errors show up here
    if (::rename(path_.c_str(), target.c_str()) != 0) throw os_error(errno);
    committed_ = true;
}

}  // namespace sonvale::zip
