#include "errors.hpp"

#include <system_error>

namespace sonvale::zip {

Error os_error(int errno_value) {
    return Error(Error::Kind::file_system,
                 std::system_category().message(errno_value) + " (os error " + std::to_string(errno_value) + ")");
}

}  // namespace sonvale::zip
