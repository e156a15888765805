// Builders for the reader's error texts, so every failure reads the same way.
#pragma once

#include <string>
#include <system_error>

#include "sonvale/zip/archive.hpp"

namespace sonvale::zip {

inline Error invalid_archive(const std::string& detail) {
    return Error(Error::Kind::invalid_archive, "invalid Zip archive: " + detail);
}

inline Error unsupported_archive(const std::string& detail) {
    return Error(Error::Kind::unsupported_archive, "unsupported Zip archive: " + detail);
}

inline Error io_error(const std::string& detail) {
    return Error(Error::Kind::io, "i/o error: " + detail);
}

inline Error corrupt_data(const std::string& description) {
    return Error(Error::Kind::corrupt_data, description);
}

inline Error checksum_mismatch() {
    return Error(Error::Kind::checksum, "Invalid checksum");
}

// The operating system's message for an error number (files::last_os_error()'s kind)
// or a std::filesystem error, followed by " (os error N)".
Error os_error(int error_number);
Error os_error(const std::error_code& error);

}  // namespace sonvale::zip
