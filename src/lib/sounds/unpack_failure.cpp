/*
 * Turns an unpacking error into the text the user reads: the error's kind picks a Chinese
 * sentence, and the error's own text follows on the next line.
 */
#include "sounds/unpack_failure.hpp"

#include "storage/failure_reason.hpp"

namespace sonvale {

std::string unpack_failure_text(const zip::Error& error, const std::filesystem::path& data_dir) {
  std::string sentence;
  switch (error.kind()) {
    case zip::Error::Kind::invalid_archive:
      sentence = "下载的文件不是 ZIP 压缩包，无法安装。";
      break;
    case zip::Error::Kind::unsupported_archive:
      sentence = "声音包使用了不支持的压缩方式，无法安装。";
      break;
    case zip::Error::Kind::io:
    case zip::Error::Kind::corrupt_data:
    case zip::Error::Kind::checksum:
      sentence = "声音包已损坏，请重试。";
      break;
    case zip::Error::Kind::file_system:
      sentence = "无法保存声音包：" + data_dir.string();
      // The reason in brackets appears only when disk_failure_reason has one for the system error;
      // otherwise the sentence ends at the path.
      if (const auto reason = disk_failure_reason(error.system_error())) sentence += "（" + std::string(*reason) + "）";
      break;
    case zip::Error::Kind::unsafe_path:
    case zip::Error::Kind::overlapping_entries:
    case zip::Error::Kind::too_large:
    case zip::Error::Kind::no_space:
      return error.what();
  }
  return sentence + "\n" + error.what();
}

}  // namespace sonvale
