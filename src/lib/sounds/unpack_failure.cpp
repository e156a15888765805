/*
 * Turns an unpacking error into the text shown to the user: the error's kind picks the sentence,
 * and the error's own text follows on the next line.
 */
#include "sounds/unpack_failure.hpp"

#include "files/file_system.hpp"
#include "sonvale/zip/size_text.hpp"
#include "storage/failure_reason.hpp"
#include "texts/host_texts.hpp"

namespace sonvale {

std::string unpack_failure_text(const zip::Error& error, const std::filesystem::path& data_dir) {
  std::string sentence;
  switch (error.kind()) {
    case zip::Error::Kind::invalid_archive:
      sentence = host_text(Text::unpack_not_zip);
      break;
    case zip::Error::Kind::unsupported_archive:
      sentence = host_text(Text::unpack_unsupported);
      break;
    case zip::Error::Kind::io:
    case zip::Error::Kind::corrupt_data:
    case zip::Error::Kind::checksum:
      sentence = host_text(Text::unpack_damaged);
      break;
    case zip::Error::Kind::file_system:
      sentence = host_text(Text::unpack_cannot_save, {data_dir.string()});
      // The reason joins the sentence before the line break is added; without one, the second line
      // alone explains the failure.
      if (const auto reason = disk_failure_reason(error.system_error()))
        sentence += host_text(Text::reason_after_sentence, {*reason});
      break;
    case zip::Error::Kind::unsafe_path:
    case zip::Error::Kind::overlapping_entries:
    case zip::Error::Kind::too_large:
    case zip::Error::Kind::no_space:
      // Returning here skips the shared ending, which would add the same text a second time.
      return error.what();
  }
  return sentence + "\n" + error.what();
}

}  // namespace sonvale
