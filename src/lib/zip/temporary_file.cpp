#include "temporary_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "errors.hpp"

namespace sonvale::zip {
namespace {

std::string random_name() {
    std::random_device source;
    const std::uint64_t value = (std::uint64_t{source()} << 32) | source();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
    return std::string(".sonvale-unpack-") + hex + ".part";
}

}  // namespace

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
    if (::close(fd) != 0) throw os_error(errno);  // delayed write errors show up here
    if (::rename(path_.c_str(), target.c_str()) != 0) throw os_error(errno);
    committed_ = true;
}

}  // namespace sonvale::zip
