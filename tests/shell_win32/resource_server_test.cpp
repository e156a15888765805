/*
 * Drives a ResourceServer through answer() with page URIs and optional range texts, and checks the
 * status, headers and body that come back. A fixture lays out a temporary tree with one file in a
 * data directory, one in a shipped library and one outside both, and the tests ask for paths built
 * from that tree. Helpers turn a path into a URI for the server and drain the answer's stream into
 * a string that can be compared. The page is Brotli-compressed before it enters the document
 * table, and the server is expected to give it back as plain text.
 */
#include "resource_server.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.hpp"
#include "wide_text.hpp"

using namespace sonvale;
using namespace sonvale::win32;

namespace {

std::vector<unsigned char> compress(const std::string& text) {
  size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<unsigned char> out(size);
  // size goes in as the buffer's capacity and comes back as the number of bytes written, so the
  // vector has to be cut to it afterwards.
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

std::string read_all(IStream* stream) {
  std::string bytes;
  char buffer[3];  // small reads: the stream must go on where the last one ended
  for (;;) {
    ULONG got = 0;
    // A failed read ends the text just as the end of the stream does, so a broken stream shows up
    // as a body that is too short.
    if (FAILED(stream->Read(buffer, sizeof buffer, &got)) || got == 0) return bytes;
    bytes.append(buffer, got);
  }
}

std::string header(const ResourceAnswer& answer, const std::string& name) {
  // Names are compared exactly, case included, and the first match wins.
  for (const auto& [key, value] : answer.headers)
    if (key == name) return value;
  return "<none>";
}

// "sonvale-file://localhost/" and the path as the page encodes it (encodeURIComponent).
std::string file_uri(const std::filesystem::path& path) {
  std::string encoded;
  // The unsigned type matters: isalnum needs a value that is not negative, and %02X must print two
  // digits for bytes above 0x7F.
  for (unsigned char c : narrow(path.wstring())) {
    // Separators and the drive's colon are escaped too, so C:\a becomes C%3A%5Ca, a single
    // segment.
    if (std::isalnum(c) || std::strchr("-_.!~*'()", c)) {
      encoded += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the terminating zero.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      encoded += escape;
    }
  }
  return std::string(kFileOrigin) + "/" + encoded;
}

}  // namespace

class ResourceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(data_ / "sounds");
    // Each byte is the digit of its own offset, so a range's expected body can be read off its
    // numbers.
    std::ofstream(data_ / "sounds" / "雨.mp3", std::ios::binary) << "0123456789";
    std::ofstream(dir_.path() / "outside.mp3", std::ios::binary) << "secret";
    std::filesystem::create_directories(shipped_ / "nature");
    std::ofstream(shipped_ / "nature" / "river.mp3", std::ios::binary) << "river";
  }

  // Members are built in the order they stand and several read earlier ones: page feeds table,
  // table feeds document, and dir_ roots data_ and shipped_.
  std::vector<unsigned char> page = compress("<html>home</html>");
  std::vector<EmbeddedFile> table{{"index.html", page}};
  DocumentServer document{table, [](const std::string&) {}};
  sonvale::testing::TempDir dir_;
  std::filesystem::path data_ = dir_.path() / "data";
  // The shipped library, as the program finds it beside itself.
  std::filesystem::path shipped_ = dir_.path() / "Programs" / "Sonvale" / "sounds";
  ResourceServer server{document, [this] { return std::vector{data_, shipped_}; }};
};

TEST_F(ResourceServerTest, ServesTheDocumentOnItsOriginOnly) {
  auto home = server.answer("sonvale://localhost/index.html?x=1#top", std::nullopt);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->status, 200);
  EXPECT_EQ(header(*home, "Content-Type"), "text/html");
  EXPECT_EQ(read_all(home->body), "<html>home</html>");

  // Near misses of the two origins get no answer at all, which differs from the 403 given for a
  // refused file.
  for (const char* foreign : {"https://example.com/index.html", "sonvale://other/index.html",
                              "sonvale://localhostx/index.html", "sonvale-filex://localhost/a"})
    EXPECT_FALSE(server.answer(foreign, std::nullopt)) << foreign;
}

TEST_F(ResourceServerTest, ServesDataFilesWholeOrByRange) {
  const std::string uri = file_uri(data_ / "sounds" / "雨.mp3");
  const struct {
    // No value stands for a request without a range; with ten bytes, an end left open means offset
    // 9.
    std::optional<std::string_view> range;
    int status;
    const char* body;
    const char* content_range;
  } cases[] = {
      {std::nullopt, 200, "0123456789", "<none>"},
      {"bytes=2-5", 206, "2345", "bytes 2-5/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=-3", 206, "789", "bytes 7-9/10"},
      {"bytes=20-30", 416, "", "bytes */10"},
  };
  for (const auto& c : cases) {
    auto answer = server.answer(uri, c.range);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << c.range.value_or("whole");
    EXPECT_EQ(read_all(answer->body), c.body) << c.range.value_or("whole");
    EXPECT_EQ(header(*answer, "Content-Range"), c.content_range);
    EXPECT_EQ(header(*answer, "Access-Control-Allow-Origin"), "sonvale://localhost");
  }
  auto whole = server.answer(uri, std::nullopt);
  EXPECT_EQ(header(*whole, "Content-Type"), "audio/mpeg");
  EXPECT_EQ(header(*whole, "Content-Length"), "10");
  EXPECT_EQ(whole->header_block().find("\r\n") != std::string::npos, true);

  // The engine reads the stream on a thread of its own, without marshalling it.
  IUnknown* agile = nullptr;
  EXPECT_EQ(whole->body->QueryInterface(IID_IAgileObject, reinterpret_cast<void**>(&agile)), S_OK);
  if (agile) agile->Release();

  // Both ends of a range count, so 1-2 of "river" is "iv".
  auto shipped = server.answer(file_uri(shipped_ / "nature" / "river.mp3"), "bytes=1-2");
  ASSERT_TRUE(shipped);
  EXPECT_EQ(shipped->status, 206);
  EXPECT_EQ(read_all(shipped->body), "iv");
}

TEST_F(ResourceServerTest, RefusesWhatIsNotAFileOfTheDataDirectoryOrTheShippedLibrary) {
  // Joining with ".." does not fold the path, so the server receives the dots. CON is a device
  // name to Windows, not a file.
  for (const auto& path : {dir_.path() / "outside.mp3", data_ / "sounds" / ".." / ".." / "outside.mp3",
                           data_ / "sounds" / "missing.mp3", data_ / "sounds",
                           shipped_ / ".." / ".." / ".." / "outside.mp3", shipped_ / "nature" / "CON", shipped_}) {
    auto answer = server.answer(file_uri(path), std::nullopt);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 403) << narrow(path.wstring());
    EXPECT_EQ(read_all(answer->body), "");
  }
}
