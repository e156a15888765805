/*
 * Copies the user's audio files into the sounds folder under names made from their content, and
 * deletes them again. `import_my_sounds` prepares the folder and hands the files one by one to
 * `import_one`, which checks a file, streams it into a temporary file while hashing it, and
 * commits that under the hash. A `Refusal` carries one file's failure back as the text for
 * `errors`, so the batch goes on.
 */
#include "my_sounds/my_sound_import.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "files/file_system.hpp"
#include "my_sounds/audio_signature.hpp"
#include "texts/host_texts.hpp"
#include "zip/temporary_file.hpp"

namespace sonvale {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunkSize = 1 << 20;

// FNV-1a over the content: enough to name a file, not to trust it. Two different files
// that meet under one name are told apart by comparing their bytes.
class ContentHash {
 public:
  void add(const char* data, std::size_t size) {
    // Without the cast a signed char such as 0xE9 would be sign-extended and change the upper bits
    // too, so names would differ between platforms.
    for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ULL;
  }
  std::string hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
    return text;
  }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

std::string display_name(const fs::path& file) { return files::path_to_utf8(file.filename()); }

// False also when either file cannot be read, which makes the caller try the next name instead of
// taking the files for equal.
bool same_content(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // A failed `file_size` gives the largest value, so one failure shows as unequal sizes; if both
  // fail, `error` is still set.
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  std::vector<char> left(kChunkSize), right(kChunkSize);
  while (first && second) {
    first.read(left.data(), static_cast<std::streamsize>(left.size()));
    second.read(right.data(), static_cast<std::streamsize>(right.size()));
    if (first.gcount() != second.gcount() ||
        !std::equal(left.begin(), left.begin() + first.gcount(), right.begin()))
      return false;
  }
  // A stream that never opened or broke off has no eof flag, so only two files read to their ends
  // count as equal.
  return first.eof() && second.eof();
}

// Thrown with the message the user reads for this file.
struct Refusal {
  std::string message;
};

ImportedSound import_one(const fs::path& folder, const fs::path& source, std::uint64_t max_size) {
  const std::string shown = display_name(source);
  const auto copy_failure = [&](const std::string& reason) {
    return Refusal{host_text(Text::my_sound_cannot_copy, {shown, reason})};
  };
  const auto not_audio = [&] { return Refusal{host_text(Text::my_sound_not_audio, {shown})}; };
  const auto too_large = [&] { return Refusal{host_text(Text::my_sound_too_large, {shown})}; };

  std::error_code error;
  const fs::file_status status = fs::status(source, error);
  if (error && status.type() != fs::file_type::not_found) throw copy_failure(files::os_error_text(error));
  // `status` may report a missing file with or without `error` set, so the reason is made here.
  if (status.type() == fs::file_type::not_found) throw copy_failure(files::os_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
  if (status.type() != fs::file_type::regular) throw not_audio();
  const std::uintmax_t size = fs::file_size(source, error);
  if (error) throw copy_failure(files::os_error_text(error));
  if (size > max_size) throw too_large();

  std::ifstream input(source, std::ios::binary);
  if (!input) throw copy_failure(files::os_error_text(files::last_os_error()));
  std::vector<char> chunk(kChunkSize);
  input.read(chunk.data(), static_cast<std::streamsize>(kAudioSignatureSize));
  // `head` looks into `chunk` itself and is valid only until the copy loop reads over it.
  const auto head = std::as_bytes(std::span(chunk.data(), static_cast<std::size_t>(input.gcount())));
  const std::optional<std::string_view> extension = audio_extension(head);
  if (!extension) throw not_audio();

  try {
    zip::TemporaryFile copy(folder);
    ContentHash hash;
    std::uint64_t copied = 0;
    // The signature bytes are already in `chunk`, so the first pass writes them and later passes
    // read full chunks. A 2.5 MiB file takes the head, two reads of 1 MiB, the rest, then a read
    // of 0 that ends the loop.
    std::streamsize got = input.gcount();
    while (got > 0) {
      copied += static_cast<std::uint64_t>(got);
      // A file that grows while it is read is held to the same limit.
      if (copied > max_size) throw too_large();
      hash.add(chunk.data(), static_cast<std::size_t>(got));
      copy.write(reinterpret_cast<const std::byte*>(chunk.data()), static_cast<std::size_t>(got));
      input.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      got = input.gcount();
    }
    // A read error also ends the loop with 0 bytes; without this check a cut-off copy would be
    // committed.
    if (input.bad()) throw copy_failure(files::os_error_text(files::last_os_error()));
    if (copied == 0) throw not_audio();

    const std::string stem = files::path_to_utf8(source.stem());
    // The names tried are the hash, then the hash with "-1", "-2" and so on, until one is free or
    // holds the same bytes.
    for (int attempt = 0;; ++attempt) {
      const std::string name = hash.hex() + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + std::string(*extension);
      const fs::path target = folder / name;
      if (!fs::exists(target, error)) {
        copy.commit(target);
        return {name, stem};
      }
      // Already here: the same file taken in before is the same sound.
      if (same_content(target, source)) return {name, stem};
    }
  } catch (const Refusal&) {
    throw;
  } catch (const std::exception& failure) {
    // `import_my_sounds` catches only `Refusal`, so any other exception from the copying would end
    // the whole batch.
    throw copy_failure(failure.what());
  }
}

}  // namespace

ImportOutcome import_my_sounds(const fs::path& data_dir, const std::vector<fs::path>& files, std::uint64_t max_size) {
  ImportOutcome outcome;
  if (files.empty()) return outcome;
  const fs::path folder = data_dir / kMySoundsFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  for (const fs::path& file : files) {
    // A folder that could not be made fails every file with the same reason, one message each.
    if (error) {
      outcome.errors.push_back(host_text(Text::my_sound_cannot_copy, {display_name(file), files::os_error_text(error)}));
      continue;
    }
    try {
      outcome.added.push_back(import_one(folder, file, max_size));
    } catch (const Refusal& refusal) {
      outcome.errors.push_back(refusal.message);
    }
  }
  return outcome;
}

std::optional<std::string> remove_my_sound(const fs::path& data_dir, std::string_view file) {
  // Only a plain name of the folder: never a path that leads elsewhere.
  if (file.empty() || file.front() == '.' || file.find_first_of("/\\") != std::string_view::npos ||
      !files::is_plain_file_name(file))
    return std::string(host_text(Text::my_sound_invalid_name));
  std::error_code error;
  fs::remove(data_dir / kMySoundsFolder / files::path_from_utf8(file), error);
  // `fs::remove` sets no error for a file that does not exist.
  if (error) return files::os_error_text(error);
  return std::nullopt;
}

nlohmann::ordered_json to_json(const ImportOutcome& outcome) {
  // Starting from an array gives [] when nothing was added, where a default value would give null.
  nlohmann::ordered_json added = nlohmann::ordered_json::array();
  for (const ImportedSound& sound : outcome.added) added.push_back({{"file", sound.file}, {"name", sound.name}});
  return {{"added", std::move(added)}, {"errors", outcome.errors}};
}

}  // namespace sonvale
