/*
 * Checks which percent-encoded paths resolve_in_scope admits as files inside a data folder. The
 * fixture builds that folder with sounds in it, a secret file and a similarly named folder beside
 * it, and links that lead both in and out. Each table row gives an encoded path and whether it
 * must resolve, so path text, decoding and links are all judged by where the file really lies. A
 * second table covers path forms peculiar to Windows.
 */
#include "serving/file_scope.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "files/file_system.hpp"
#include "links.hpp"
#include "temp_dir.hpp"

using namespace sonvale;
using sonvale::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Escapes every byte that is not a letter, digit or one of "-_.~", slashes included, so "/a b"
// becomes "%2Fa%20b" and a whole path travels as one segment.
std::string encode(const std::string& path) {
  std::string out;
  // unsigned char keeps the bytes of a name such as 雨 from being negative, which isalnum does not
  // allow and "%02X" would print too long.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      // Room for "%", two hex digits and the terminating NUL.
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

}  // namespace

class FileScopeTest : public ::testing::Test {
 protected:
  TempDir tmp;
  // Built from tmp, so tmp must stay declared before it.
  fs::path data = tmp.path() / "org.sonvale.Sonvale";
  fs::path outside = tmp.path() / "secret.txt";
  bool linked = false;

  void SetUp() override {
    fs::create_directories(data / "sounds" / "rain");
    std::ofstream(data / "sounds" / "rain" / "light-rain.mp3") << "mp3";
    std::ofstream(data / "sounds" / fs::path(u8"雨.mp3")) << "mp3";
    std::ofstream(outside) << "secret";
    // This folder's path begins with the full text of the data folder's path, so a check that only
    // compares prefixes would admit the file in it.
    fs::create_directories(tmp.path() / "org.sonvale.Sonvale-evil");
    std::ofstream(tmp.path() / "org.sonvale.Sonvale-evil" / "x.mp3") << "x";
    // Stays false as soon as one link cannot be made, as on systems that do not let the user
    // create them; the test that needs links is then skipped.
    linked = sonvale::testing::make_link(outside, data / "sounds" / "link-out.mp3") &&
             sonvale::testing::make_link(tmp.path(), data / "sounds" / "dir-out") &&
             sonvale::testing::make_link(data / "sounds" / "rain" / "light-rain.mp3", data / "sounds" / "link-in.mp3");
  }
};

TEST_F(FileScopeTest, AdmitsOnlyFilesThatReallyLieInside) {
  if (!linked) GTEST_SKIP() << sonvale::testing::kNoLinksHere;
  const std::string d = files::path_to_utf8(data);
  // The rows that climb or follow a link out end at files that exist. "sounds/../../secret.txt",
  // for one, is the secret file beside the data folder, so it has to be refused for its place and
  // not because nothing is there.
  const struct {
    std::string encoded;
    bool admitted;
  } cases[] = {
      {encode(d + "/sounds/rain/light-rain.mp3"), true},
      {encode(d + "/sounds/雨.mp3"), true},
      {encode(d + "/sounds/link-in.mp3"), true},                       // a link that stays inside
      {encode(d + "/sounds/rain/../rain/light-rain.mp3"), true},
      {encode(files::path_to_utf8(outside)), false},                   // elsewhere on the disk
      {encode(d + "/sounds/../../secret.txt"), false},                 // ".." out of the scope
      {d + "%2Fsounds%2F..%2F..%2Fsecret.txt", false},                 // encoded separators
      {d + "/sounds/%2e%2e/%2e%2e/secret.txt", false},                 // encoded dots
      {encode(d + "/sounds/link-out.mp3"), false},                     // a link leading out
      {encode(d + "/sounds/dir-out/secret.txt"), false},               // a directory link leading out
      {encode(files::path_to_utf8(tmp.path()) + "/org.sonvale.Sonvale-evil/x.mp3"), false},  // same prefix, other folder
      {encode(d), false},                                              // the scope itself
      {encode(d + "/sounds"), false},                                  // a directory
      {encode(d + "/sounds/missing.mp3"), false},
      {"sounds%2Frain%2Flight-rain.mp3", false},                       // relative
      {encode(d + "/sounds/rain/light-rain.mp3") + "%00.txt", false},  // NUL
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolve_in_scope(data, c.encoded).has_value(), c.admitted) << c.encoded;
}

#ifdef _WIN32
TEST_F(FileScopeTest, WindowsPathFormsAreJudgedAsWindowsJudgesThem) {
  const std::string d = files::path_to_utf8(data);  // "C:\\...\\org.sonvale.Sonvale"
  // generic_u8string returns char8_t text, so it is copied into a std::string by its bytes. It has
  // forward slashes, where d has backslashes.
  const std::u8string generic_u8 = data.generic_u8string();
  const std::string generic(generic_u8.begin(), generic_u8.end());  // "C:/.../org.sonvale.Sonvale"
  // Most refused names here lead Windows to the real song or to a device although their text
  // differs from a plain file name. substr(2) cuts off "C:", which leaves a path with a root but
  // no drive.
  const struct {
    std::string encoded;
    bool admitted;
  } cases[] = {
      {encode(d + "\\sounds\\rain\\light-rain.mp3"), true},
      {"/" + encode(generic) + "/sounds/rain/light-rain.mp3", true},        // "/C:/...", as URLs write it
      {encode(d + "\\sounds\\rain\\light-rain.mp3."), false},         // trailing dot: Windows drops it
      {encode(d + "\\sounds\\rain\\light-rain.mp3 "), false},         // so a trailing space
      {encode(d + "\\sounds\\rain\\light-rain.mp3:evil"), false},     // an alternate stream
      {encode(d + "\\sounds\\rain\\light-rain.mp3::$DATA"), false},   // the file's own stream, named
      {encode(d + "\\sounds\\CON"), false},                             // devices, in any folder
      {encode(d + "\\sounds\\nul.mp3"), false},
      {encode(d + "\\sounds\\..\\..\\secret.txt"), false},
      {encode(d.substr(2) + "\\sounds\\rain\\light-rain.mp3"), false},  // no drive: relative to the current one
      {encode("\\\\?\\" + d + "\\sounds\\rain\\light-rain.mp3"), false},  // long form: skips the name rules
      {encode("\\\\localhost\\secret\\x.mp3"), false},              // another machine's share
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolve_in_scope(data, c.encoded).has_value(), c.admitted) << c.encoded;
}
#endif

TEST_F(FileScopeTest, NothingIsServedWhenTheScopeDoesNotExist) {
  // The requested file exists, so the refusal does not come from a missing file.
  EXPECT_FALSE(resolve_in_scope(tmp.path() / "absent", encode(files::path_to_utf8(outside))).has_value());
}
