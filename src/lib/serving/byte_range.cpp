/*
 * Turns a Range header into an inclusive byte range that fits the file. Syntax it does not accept
 * falls back to the whole file, while a well-formed range that starts past the end, or asks for no
 * bytes, is Unsatisfiable.
 */
#include "serving/byte_range.hpp"

#include <charconv>

namespace sonvale {
namespace {

std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing text such as "12x"; a sign or a number beyond 64 bits fails in
  // `from_chars`.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

RangeAnswer interpret_range(std::optional<std::string_view> header, std::uint64_t size) {
  const RangeAnswer whole{RangeKind::Whole, {0, size ? size - 1 : 0}};
  if (!header) return whole;
  std::string_view spec = trim(*header);
  constexpr std::string_view kPrefix = "bytes=";
  if (spec.substr(0, kPrefix.size()) != kPrefix) return whole;
  spec = trim(spec.substr(kPrefix.size()));
  if (spec.find(',') != std::string_view::npos) return whole;  // multipart ranges are not offered
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  const std::string_view a = trim(spec.substr(0, dash)), b = trim(spec.substr(dash + 1));

  if (a.empty()) {  // suffix range: the last n bytes
    const auto n = parse_number(b);
    if (!n) return whole;
    if (*n == 0 || size == 0) return {RangeKind::Unsatisfiable, {}};
    // For 1000 bytes, "bytes=-300" gives 700-999 and "bytes=-5000" gives 0-999.
    const std::uint64_t count = *n < size ? *n : size;
    return {RangeKind::Partial, {size - count, size - 1}};
  }
  const auto first = parse_number(a);
  if (!first) return whole;
  // This also catches an empty file, so `size - 1` below cannot wrap around.
  if (*first >= size) return {RangeKind::Unsatisfiable, {}};
  std::uint64_t last = size - 1;
  if (!b.empty()) {
    const auto requested = parse_number(b);
    if (!requested || *requested < *first) return whole;
    // For 1000 bytes, "bytes=900-5000" gives 900-999.
    if (*requested < last) last = *requested;
  }
  return {RangeKind::Partial, {*first, last}};
}

}  // namespace sonvale
