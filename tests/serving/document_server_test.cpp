/*
 * Feeds a DocumentServer a small table of Brotli-compressed files and checks which one each
 * request path yields, in decompressed form and with which content type. The fixture collects the
 * server's log lines, which lets the tests tell a direct hit from a fallback to another entry. A
 * separate test gives the server an entry that cannot be decompressed.
 */
#include "serving/document_server.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sonvale;

namespace {

std::vector<unsigned char> compress(const std::string& text) {
  // size goes in as the room available and comes back as the length written, so the buffer is cut
  // to it afterwards.
  size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<unsigned char> out(size);
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

}  // namespace

class DocumentServerTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the blobs must stay ahead of the
  // table, and the table and log ahead of the server built with them.
  std::vector<std::vector<unsigned char>> blobs{compress("<html>home</html>"), compress("console.log(1)"),
                                                compress("<html>about</html>"), compress("<html>docs</html>"),
                                                compress("\x89PNG")};
  std::vector<EmbeddedFile> table{{"index.html", blobs[0]},
                                  {"assets/index-abc.js", blobs[1]},
                                  {"about.html", blobs[2]},
                                  {"docs/index.html", blobs[3]},
                                  {"favicon.png", blobs[4]}};
  std::vector<std::string> log;
  DocumentServer server{table, [this](const std::string& line) { log.push_back(line); }};

  std::string body_of(std::string_view path) {
    auto served = server.serve(path);
    return served ? std::string(served->body.begin(), served->body.end()) : "<none>";
  }
};

TEST_F(DocumentServerTest, ServesByPathWithFallbacks) {
  const struct {
    const char* request;
    const char* body;
    bool logs_fallback;
  } cases[] = {
      {"", "<html>home</html>", false},
      {"/", "<html>home</html>", false},
      {"/index.html", "<html>home</html>", false},
      {"/assets/index-abc.js", "console.log(1)", false},
      {"/assets/index-abc.js/", "console.log(1)", false},  // one trailing "/" is dropped
      {"/about", "<html>about</html>", true},               // ".html" appended
      {"/docs", "<html>docs</html>", true},                 // "/index.html" appended
      {"/docs/", "<html>docs</html>", true},
      {"/missing/page", "<html>home</html>", true},         // anything else: the document
      {"/%61bout.html", "<html>about</html>", false},       // percent-decoded before the lookup
  };
  for (const auto& c : cases) {
    // All cases share one server and one log; without this, the line logged for "/about" would
    // still count for the cases after it.
    log.clear();
    EXPECT_EQ(body_of(c.request), c.body) << c.request;
    EXPECT_EQ(!log.empty(), c.logs_fallback) << c.request;
  }
}

TEST_F(DocumentServerTest, FallbackLineNamesTheMissingPathAndTheFallback) {
  server.serve("/about");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("about"), std::string::npos);
  EXPECT_NE(log[0].find("about.html"), std::string::npos);
}

TEST_F(DocumentServerTest, ContentTypeFollowsTheServedFile) {
  EXPECT_EQ(server.serve("/")->content_type, "text/html");
  EXPECT_EQ(server.serve("/assets/index-abc.js")->content_type, "text/javascript");
  EXPECT_EQ(server.serve("/favicon.png")->content_type, "image/png");
  // The extension is matched without regard to case.
  EXPECT_EQ(content_type_for("x/Y.CSS"), "text/css");
  // The dot belongs to the folder, not to the file name, so there is no extension and the general
  // binary type is used.
  EXPECT_EQ(content_type_for("assets.d/noext"), "application/octet-stream");
}

TEST(DocumentServer, DamagedEntryIsNotServed) {
  // These five bytes are no Brotli stream. The entry is index.html, the document other paths fall
  // back to, so nothing else is left to serve.
  const std::vector<unsigned char> junk{1, 2, 3, 4, 5};
  const std::vector<EmbeddedFile> table{{"index.html", junk}};
  DocumentServer server(table, nullptr);
  EXPECT_FALSE(server.serve("/").has_value());
}
