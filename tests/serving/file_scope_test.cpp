/*
 * Asks the resolver whether a percent-encoded path names a regular file inside a permitted
 * directory, using real files, folders and links in a temporary tree. The first fixture builds one
 * scope with tempting neighbours around it, and the second extends it with a shipped library as
 * another scope. Each table pairs an encoded path with the expected answer, and a loop compares
 * that with whether the resolver returned a value. Most refused targets outside a scope really
 * exist, so that absence does not explain the refusal. Where links cannot be made, the tests that
 * depend on them are skipped.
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

// Percent-encodes each byte outside the unreserved URL characters, separators included: "/"
// becomes "%2F" and 雨 becomes "%E9%9B%A8". Rows that need a raw separator or an escape of their
// own add it outside this call.
std::string encode(const std::string& path) {
  std::string out;
  // The bytes are read as unsigned because std::isalnum is undefined for negative values, which a
  // plain char may give for UTF-8 bytes.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      // Room for the percent sign, two hex digits and the terminating NUL.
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
  // Declared first because the paths below are initialised from it.
  TempDir tmp;
  fs::path data = tmp.path() / "org.sonvale.Sonvale";
  fs::path outside = tmp.path() / "secret.txt";
  // True only when all three links were made. A test with link rows has to check it before using
  // them.
  bool linked = false;

  void SetUp() override {
    fs::create_directories(data / "sounds" / "rain");
    std::ofstream(data / "sounds" / "rain" / "light-rain.mp3") << "mp3";
    // The u8 literal gives the path its name as UTF-8, whatever the narrow character encoding of
    // the system.
    std::ofstream(data / "sounds" / fs::path(u8"雨.mp3")) << "mp3";
    std::ofstream(outside) << "secret";
    // A sibling whose name begins with the scope's whole name. Comparing paths as plain text
    // prefixes would let its x.mp3 through.
    fs::create_directories(tmp.path() / "org.sonvale.Sonvale-evil");
    std::ofstream(tmp.path() / "org.sonvale.Sonvale-evil" / "x.mp3") << "x";
    // Two links lead out, to a file and to the whole temporary tree, and one stays inside. The
    // last has to be admitted, so links are judged by where they end and not refused as such.
    linked = sonvale::testing::make_link(outside, data / "sounds" / "link-out.mp3") &&
             sonvale::testing::make_link(tmp.path(), data / "sounds" / "dir-out") &&
             sonvale::testing::make_link(data / "sounds" / "rain" / "light-rain.mp3", data / "sounds" / "link-in.mp3");
  }
};

TEST_F(FileScopeTest, AdmitsOnlyFilesThatReallyLieInside) {
  if (!linked) GTEST_SKIP() << sonvale::testing::kNoLinksHere;
  const std::string d = files::path_to_utf8(data);
  // Both ".." rows reach a real file: from sounds, one step up is the data directory and two are
  // the temporary root, where secret.txt lies.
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
// No row here goes through a link, so this test runs even where links cannot be made.
TEST_F(FileScopeTest, WindowsPathFormsAreJudgedAsWindowsJudgesThem) {
  const std::string d = files::path_to_utf8(data);  // "C:\\...\\org.sonvale.Sonvale"
  // generic_u8string returns char8_t text, which is copied byte by byte because encode takes a
  // std::string.
  const std::u8string generic_u8 = data.generic_u8string();
  const std::string generic(generic_u8.begin(), generic_u8.end());  // "C:/.../org.sonvale.Sonvale"
  // Several refused rows are other spellings of light-rain.mp3, a file that is admitted under its
  // plain name. They show that the spelling itself is refused, even when Windows would open the
  // same file.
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

// The library shipped beside the program is a second scope, read by the same rules: its
// files are served with the data directory's, and nothing around it is.
class ShippedScopeTest : public FileScopeTest {
 protected:
  // Lies beside the data directory under the same temporary root, so neither scope contains the
  // other.
  fs::path prefix = tmp.path() / "prefix";
  fs::path shipped = prefix / "share" / "sonvale" / "sounds";
  bool shipped_linked = false;

  // The base set-up has to run first: it fills the data directory and writes secret.txt, the
  // target of a link made below.
  void SetUp() override {
    FileScopeTest::SetUp();
    fs::create_directories(shipped / "nature");
    std::ofstream(shipped / "silence.wav") << "RIFF";
    std::ofstream(shipped / "nature" / "river.mp3") << "mp3";
    // A real file one level above the shipped sounds, which the rows with a single ".." try to
    // reach.
    std::ofstream(prefix / "share" / "sonvale" / "beside.txt") << "beside";
    fs::create_directories(prefix / "share" / "sonvale" / "sounds-other");
    std::ofstream(prefix / "share" / "sonvale" / "sounds-other" / "x.mp3") << "x";
    shipped_linked = sonvale::testing::make_link(outside, shipped / "link-out.mp3") &&
                     sonvale::testing::make_link(prefix, shipped / "dir-out");
  }
};

TEST_F(ShippedScopeTest, ServesTheShippedLibraryAndNothingAroundIt) {
  // Both flags are needed, since each fixture makes its own links and either set may fail.
  if (!linked || !shipped_linked) GTEST_SKIP() << sonvale::testing::kNoLinksHere;
  const std::string s = files::path_to_utf8(shipped);
  const std::string d = files::path_to_utf8(data);
#ifdef _WIN32
  // path_to_utf8 gives native separators, so the rows continue the path in the same style.
  const std::string sep = "\\";
#else
  const std::string sep = "/";
#endif
  // The row with four ".." climbs from sounds through sonvale, share and prefix to the temporary
  // root, where secret.txt really exists.
  const struct {
    std::string encoded;
    bool admitted;
  } cases[] = {
      {encode(s + sep + "nature" + sep + "river.mp3"), true},
      {encode(s + sep + "silence.wav"), true},
      {encode(d + sep + "sounds" + sep + "rain" + sep + "light-rain.mp3"), true},  // the data directory's still
      {encode(s + sep + "nature" + sep + ".." + sep + "nature" + sep + "river.mp3"), true},
      {encode(s + sep + ".." + sep + "beside.txt"), false},                  // ".." out of it
      {encode(s + sep + ".." + sep + ".." + sep + ".." + sep + ".." + sep + "secret.txt"), false},
      {s + "%2F..%2Fbeside.txt", false},                                       // encoded separator
      {s + "%5C..%5Cbeside.txt", false},                                       // encoded backslash
      {encode(s + sep) + "%2e%2e" + encode(sep) + "beside.txt", false},        // encoded dots
      {encode(s + sep + "link-out.mp3"), false},                               // a link leading out
      {encode(s + sep + "dir-out" + sep + "share" + sep + "sonvale" + sep + "beside.txt"), false},
      {encode(s + "-other" + sep + "x.mp3"), false},                           // same prefix, other folder
      {encode(s), false},                                                      // the folder itself
      {encode(s + sep + "nature"), false},                                     // a folder in it
      {encode(s + sep + "nature" + sep + "rain.mp3"), false},                  // missing
      {encode(s + sep + "silence.wav") + "%00", false},                        // NUL
#ifdef _WIN32
      {encode(s + sep + "CON"), false},                                        // devices
      {encode(s + sep + "nature" + sep + "nul.mp3"), false},
      {encode(s + sep + "silence.wav:evil"), false},                           // a stream
      {encode(s + sep + "silence.wav."), false},                               // a name Windows changes
#endif
  };
  // Both directories are passed together, so a file in either one has to be found by the same
  // call.
  const std::vector<fs::path> scopes = {data, shipped};
  for (const auto& c : cases) EXPECT_EQ(resolve_in_scopes(scopes, c.encoded).has_value(), c.admitted) << c.encoded;
  // silence.wav was admitted above with the scopes given, so here only the empty list can account
  // for the refusal.
  EXPECT_FALSE(resolve_in_scopes({}, encode(s + sep + "silence.wav")).has_value()) << "no scope, nothing served";
}

TEST_F(FileScopeTest, NothingIsServedWhenTheScopeDoesNotExist) {
  // The requested file exists and only the scope is absent. A scope that cannot be resolved has to
  // refuse, not fall back to admitting what is asked for.
  EXPECT_FALSE(resolve_in_scope(tmp.path() / "absent", encode(files::path_to_utf8(outside))).has_value());
}
