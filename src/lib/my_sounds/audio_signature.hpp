#pragma once
// What kind of audio file a file's first bytes announce, whatever its name says.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace sonvale {

/// How many leading bytes `audio_extension` looks at.
inline constexpr std::size_t kAudioSignatureSize = 12;

/// The file-name extension (with its dot) of the audio format whose signature the file
/// starts with, or none for anything else (text, images, an empty file).
std::optional<std::string_view> audio_extension(std::span<const std::byte> head);

}  // namespace sonvale
