/*
 * Maps the refusal kind that files::write_refusal() gives an error code to a fixed Chinese phrase,
 * or to none for the remaining kind.
 */
#include "storage/failure_reason.hpp"

#include "files/file_system.hpp"

namespace sonvale {

std::optional<std::string_view> disk_failure_reason(std::error_code error) {
  switch (files::write_refusal(error)) {
    case files::WriteRefusal::no_permission: return "权限不足";
    case files::WriteRefusal::read_only_disk: return "磁盘为只读";
    case files::WriteRefusal::full_disk: return "磁盘已满";
    case files::WriteRefusal::other: break;
  }
  return std::nullopt;
}

}  // namespace sonvale
