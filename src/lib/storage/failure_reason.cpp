/*
 * Maps an error code to a short reason text, with files::write_refusal sorting the codes into
 * kinds.
 */
#include "storage/failure_reason.hpp"

#include "files/file_system.hpp"
#include "texts/host_texts.hpp"

namespace sonvale {

std::optional<std::string_view> disk_failure_reason(std::error_code error) {
  switch (files::write_refusal(error)) {
    case files::WriteRefusal::no_permission: return host_text(Text::reason_no_permission);
    case files::WriteRefusal::read_only_disk: return host_text(Text::reason_read_only_disk);
    case files::WriteRefusal::full_disk: return host_text(Text::reason_full_disk);
    // Falls through to the empty answer, so callers add no reason.
    case files::WriteRefusal::other: break;
  }
  return std::nullopt;
}

}  // namespace sonvale
