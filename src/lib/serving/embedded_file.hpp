#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace sonvale {

/// One file of the interface document as the build embedded it: Brotli-compressed bytes.
struct EmbeddedFile {
  std::string_view path;  // relative, without a leading "/", e.g. "assets/index-abc.js"
  std::span<const unsigned char> compressed;
};

/// The table the build generates from the interface's output folder.
std::span<const EmbeddedFile> embedded_interface();

}  // namespace sonvale
