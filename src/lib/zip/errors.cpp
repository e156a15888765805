/*
 * Builds file-system errors that pair the system's message with its code, treating a bare number
 * as a system-category code.
 */
#include "errors.hpp"

#include "files/file_system.hpp"

namespace sonvale::zip {

Error os_error(int error_number) {
    return Error(Error::Kind::file_system, files::os_error_text(error_number),
                 std::error_code(error_number, std::system_category()));
}

Error os_error(const std::error_code& error) {
    return Error(Error::Kind::file_system, files::os_error_text(error), error);
}

}  // namespace sonvale::zip
