/*
 * Builds the messages for a store that could not be saved or read: each fills its sentence with
 * the path, and one shared helper adds the reason and the system's text.
 */
#include "storage/store_texts.hpp"

#include "files/file_system.hpp"
#include "storage/failure_reason.hpp"
#include "storage/json_store.hpp"
#include "texts/host_texts.hpp"

namespace sonvale {
namespace {

std::string with_reason_and_detail(std::string sentence, const StoreFailure& failure) {
  // The reason belongs to the first line, so it goes in before the line break.
  if (const auto reason = disk_failure_reason(failure.error)) sentence += host_text(Text::reason_after_sentence, {*reason});
  return sentence + "\n" + failure.text;
}

}  // namespace

std::string save_failed_text(const std::filesystem::path& folder, const StoreFailure& failure) {
  return with_reason_and_detail(host_text(Text::store_save_failed, {files::path_to_utf8(folder)}), failure);
}

std::string load_failed_text(const std::filesystem::path& file, const StoreFailure& failure) {
  return with_reason_and_detail(host_text(Text::store_load_failed, {files::path_to_utf8(file)}), failure);
}

}  // namespace sonvale
