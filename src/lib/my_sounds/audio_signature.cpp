#include "my_sounds/audio_signature.hpp"

#include <cstring>

namespace sonvale {

namespace {

bool starts_with(std::span<const std::byte> head, std::size_t offset, const char* text) {
  const std::size_t size = std::strlen(text);
  return head.size() >= offset + size && std::memcmp(head.data() + offset, text, size) == 0;
}

unsigned byte_at(std::span<const std::byte> head, std::size_t index) {
  return index < head.size() ? std::to_integer<unsigned>(head[index]) : 0;
}

// An MPEG audio frame header: eleven set sync bits, a known version, a layer, and a
// bit rate and sample rate that are not reserved. ADTS (AAC) frames share the sync bits
// and have layer 0.
bool is_mpeg_frame(std::span<const std::byte> head) {
  if (head.size() < 4 || byte_at(head, 0) != 0xFF || (byte_at(head, 1) & 0xE0) != 0xE0) return false;
  const unsigned version = (byte_at(head, 1) >> 3) & 3;
  const unsigned layer = (byte_at(head, 1) >> 1) & 3;
  if (layer == 0) return (byte_at(head, 1) & 0xF6) == 0xF0;
  const unsigned bitrate = byte_at(head, 2) >> 4;
  const unsigned rate = (byte_at(head, 2) >> 2) & 3;
  return version != 1 && bitrate != 0xF && rate != 3;
}

}  // namespace

std::optional<std::string_view> audio_extension(std::span<const std::byte> head) {
  if (starts_with(head, 0, "ID3")) return ".mp3";
  if (starts_with(head, 0, "OggS")) return ".ogg";
  if (starts_with(head, 0, "fLaC")) return ".flac";
  if (starts_with(head, 0, "RIFF") && starts_with(head, 8, "WAVE")) return ".wav";
  if (starts_with(head, 0, "FORM") && (starts_with(head, 8, "AIFF") || starts_with(head, 8, "AIFC"))) return ".aiff";
  if (starts_with(head, 4, "ftyp")) return ".m4a";
  if (starts_with(head, 0, "\x1A\x45\xDF\xA3")) return ".webm";
  if (is_mpeg_frame(head)) return (byte_at(head, 1) & 0x06) == 0 ? ".aac" : ".mp3";
  return std::nullopt;
}

}  // namespace sonvale
