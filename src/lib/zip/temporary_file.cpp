#include "temporary_file.hpp"

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "errors.hpp"
#include "files/file_system.hpp"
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
    std::snprintf(middle, sizeof middle, "%ld-%016llx", files::current_process_id(),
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
    int error = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        path_ = directory / random_name();
        // Exclusive, links not followed: never open something that already stands there.
        file_ = std::make_unique<files::FileWriter>(path_, /*exclusive=*/true, /*owner_only=*/false);
        error = file_->open_error();
        if (error == 0) return;
        if (error != files::kErrorAlreadyExists) break;
    }
    file_.reset();
    path_.clear();
    throw os_error(error);
}

TemporaryFile::~TemporaryFile() {
    file_.reset();
    std::error_code ignored;
    if (!committed_ && !path_.empty()) std::filesystem::remove(path_, ignored);
}

void TemporaryFile::write(const std::byte* data, std::size_t size) {
    if (const int error = file_->write(data, size)) throw os_error(error);
}

void TemporaryFile::commit(const std::filesystem::path& target) {
    // On disk before the rename: after a power cut the name never holds a file whose
    // bytes did not make it. Delayed write errors show up as the file closes.
    const int error = file_->flush_and_close();
    file_.reset();
    if (error != 0) throw os_error(error);
    if (const int rename_error = files::replace_file(path_, target)) throw os_error(rename_error);
    committed_ = true;
}

}  // namespace sonvale::zip
