/*
 * Exercises download_pack against a local HTTPS server: the bytes it returns, the progress it
 * reports on the way and the texts of its failures. Tests put files on a server shared by the
 * suite, build a PackRequest and pass it to fetch, which turns the call into an Outcome of body,
 * failure text and timed reports. The path and query of the address choose how the server behaves:
 * chunked, redirecting, cut short, slow or stalled. Several tests measure time, so their limits
 * depend on the pace the server keeps.
 */
#include "sounds/pack_download.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "https_test_server.hpp"

namespace sonvale {
namespace {

using namespace std::chrono_literals;
using testing::HttpsTestServer;
using Clock = std::chrono::steady_clock;

// A body in which lost, repeated or swapped pieces show up. i * 131 alone would repeat every 256
// bytes; adding i / 251 shifts the pattern as it goes on, so byte 0 is 0 while byte 256 is 1.
std::string pattern_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return bytes;
}

// A progress report with the moment the test received it, which lets the pace of the reports be
// checked independently of what they say.
struct Report {
  DownloadProgress progress;
  Clock::time_point at;
};

// On failure the body stays empty, but the reports that came before the failure are kept.
struct Outcome {
  std::string body;
  std::string failure;  // empty on success
  std::vector<Report> reports;
};

// The server is started once for the suite, and its files outlive a test. Several tests use the
// name pack.zip with different sizes, so each must put its own file before it fetches.
class PackDownload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<HttpsTestServer>(); }
  static void TearDownTestSuite() { server_.reset(); }

  // Names the server's own authority, without which its certificate would not be accepted; the
  // other fields keep their defaults.
  static PackRequest request_for(std::string_view path) {
    PackRequest request;
    request.url = server_->url(path);
    request.ca_file = server_->ca_file();
    return request;
  }

  // Only a DownloadError becomes a failure text. Another exception type passes through and fails
  // the test.
  static Outcome fetch(const PackRequest& request) {
    Outcome outcome;
    try {
      const PackBuffer body = download_pack(request, [&](const DownloadProgress& progress) {
        outcome.reports.push_back({progress, Clock::now()});
      });
      // The bytes are copied out here because the pack buffer ends with the try block.
      outcome.body.assign(reinterpret_cast<const char*>(body.bytes().data()), body.size());
    } catch (const DownloadError& error) {
      outcome.failure = error.what();
    }
    return outcome;
  }

  static std::unique_ptr<HttpsTestServer> server_;
};

std::unique_ptr<HttpsTestServer> PackDownload::server_;

TEST_F(PackDownload, WholeBodyWithAndWithoutAnnouncedLength) {
  const std::string pack = pattern_bytes(300'000);
  server_->put_file("pack.zip", pack);
  struct Case {
    const char* path;
    std::optional<std::uint64_t> total;
  };
  // The announced length decides the expected total: the plain file and the ten redirects to it
  // have one, the chunked answers have none.
  for (const Case& c : {Case{"/files/pack.zip", pack.size()}, Case{"/chunked/pack.zip", std::nullopt},
                        Case{"/redirect/10/pack.zip", pack.size()},
                        Case{"/redirect/2/pack.zip?to=chunked", std::nullopt}}) {
    SCOPED_TRACE(c.path);
    const Outcome outcome = fetch(request_for(c.path));
    ASSERT_EQ(outcome.failure, "");
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 300,000 bytes.
    EXPECT_TRUE(outcome.body == pack);
    ASSERT_FALSE(outcome.reports.empty());
    // The total has to be the same in every report, the final one included.
    for (const Report& report : outcome.reports) EXPECT_EQ(report.progress.total_bytes, c.total);
    EXPECT_TRUE(outcome.reports.back().progress.done);
    EXPECT_EQ(outcome.reports.back().progress.downloaded_bytes, pack.size());
  }
}

// Relies on 50,000 local bytes arriving before a periodic report is due. No rate has been measured
// by then, so the final report carries speed 0.0.
TEST_F(PackDownload, FastBodyGivesExactlyTheFinalReportAtSpeedZero) {
  server_->put_file("small.zip", pattern_bytes(50'000));
  const Outcome outcome = fetch(request_for("/files/small.zip"));
  ASSERT_EQ(outcome.failure, "");
  ASSERT_EQ(outcome.reports.size(), 1u);
  EXPECT_EQ(to_json_text(outcome.reports[0].progress),
            R"({"downloaded_bytes":50000,"total_bytes":50000,"bytes_per_sec":0.0,"done":true})");
}

TEST_F(PackDownload, RefusedStatusesAndAddressesCarryTheirTextAndSendNoReport) {
  struct Case {
    std::string url;
    std::string expected_start;
  };
  // The limit on redirects lies between this list and the first test: ten are followed, eleven
  // fail. Addresses that are not https fail while the request is being built, hence "builder
  // error".
  const std::vector<Case> cases = {
      {server_->url("/status/404"), "下载失败: HTTP 404 Not Found"},
      {server_->url("/status/599"), "下载失败: HTTP 599 <unknown status code>"},
      {server_->url("/status/304"), "下载失败: HTTP 304 Not Modified"},
      // A redirect libcurl does not follow is a failed status, never an empty pack.
      {server_->url("/status/301?location="), "下载失败: HTTP 301 Moved Permanently"},
      {server_->url("/redirect/11/pack.zip"),
       "下载失败。\nerror following redirect for url (" + server_->url("/redirect/11/pack.zip") + "): "},
      {"ftp://127.0.0.1/sounds.zip", "下载失败。\nbuilder error for url (ftp://127.0.0.1/sounds.zip): "},
      {"http://127.0.0.1:1/sounds.zip", "下载失败。\nbuilder error for url (http://127.0.0.1:1/sounds.zip): "},
  };
  server_->put_file("pack.zip", pattern_bytes(1000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    PackRequest request = request_for("/");
    request.url = c.url;
    const Outcome outcome = fetch(request);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(outcome.failure.rfind(c.expected_start, 0), 0u) << outcome.failure;
    // Texts of our own are whole; the client's go on with libcurl's detail.
    if (c.expected_start.back() != ' ') {
      EXPECT_EQ(outcome.failure, c.expected_start);
    }
    EXPECT_TRUE(outcome.reports.empty());
  }
}

TEST_F(PackDownload, TransferFailuresAreToldInChineseWithTheClientsOwnTextBelow) {
  server_->put_file("pack.zip", pattern_bytes(200'000));
  struct Case {
    const char* what;
    PackRequest request;
    std::string sentence;
    std::string detail_start;  // the HTTP client's phrase and address, then libcurl's detail
  };
  // Takes the request by value, so each case changes a copy of its own and can be stored as const.
  const auto with = [](PackRequest request, auto change) {
    change(request);
    return request;
  };
  const PackRequest closed_port = with(request_for("/"), [](PackRequest& r) { r.url = "https://127.0.0.1:1/sounds.zip"; });
  const PackRequest unknown_name = with(request_for("/"), [](PackRequest& r) { r.url = "https://sonvale.invalid/sounds.zip"; });
  // The server stays the same and only the authority it is checked against changes. The next
  // request names no authority file at all, and its case expects the certificate to be refused as
  // well.
  const PackRequest other_authority = with(request_for("/status/200"), [&](PackRequest& r) { r.ca_file = server_->other_ca_file(); });
  const PackRequest system_store = with(request_for("/status/200"), [](PackRequest& r) { r.ca_file.clear(); });
  // No byte is ever sent here; the one-second limit keeps the case short.
  const PackRequest stalled = with(request_for("/stall/pack.zip?after=0"), [](PackRequest& r) { r.stall_limit = 1s; });
  const PackRequest cut = request_for("/short/pack.zip");
#ifdef _WIN32
  // WinHTTP does not tell a refused connection from a server it found no way to.
  const std::string refused_sentence = "无法连接到下载服务器，请检查网络连接。";
#else
  const std::string refused_sentence = "下载服务器拒绝了连接，请稍后重试。";
#endif
  const std::vector<Case> cases = {
      {"refused", closed_port, refused_sentence, "error sending request for url (" + closed_port.url + "): "},
      {"unknown name", unknown_name, "无法连接到下载服务器，请检查网络连接。",
       "error sending request for url (" + unknown_name.url + "): "},
      {"untrusted certificate", other_authority, "无法验证下载服务器的证书，为安全起见已停止下载。",
       "error sending request for url (" + other_authority.url + "): SSL certificate problem"},
      {"certificate of no public authority", system_store, "无法验证下载服务器的证书，为安全起见已停止下载。",
       "error sending request for url (" + system_store.url + "): SSL certificate problem"},
      {"cut", cut, "下载时连接中断，请重试。", "request or response body error for url (" + cut.url + "): "},
      {"stalled", stalled, "下载停滞：服务器长时间没有发来数据，请重试。",
       "request or response body error for url (" + stalled.url + "): Operation too slow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto started = Clock::now();
    const Outcome outcome = fetch(c.request);
    // The failure text has two parts: the sentence for the user up to the first line break, then
    // the client's phrase with the address, followed by libcurl's detail.
    const std::size_t line_end = outcome.failure.find('\n');
    ASSERT_NE(line_end, std::string::npos) << outcome.failure;
    EXPECT_EQ(outcome.failure.substr(0, line_end), c.sentence);
    EXPECT_EQ(outcome.failure.rfind(c.detail_start, line_end + 1), line_end + 1) << outcome.failure;
    EXPECT_GT(outcome.failure.size(), line_end + 1 + c.detail_start.size()) << "libcurl's detail is kept";
    // A broken transfer may have reported progress before it broke, but must not have reported the
    // end.
    for (const Report& report : outcome.reports) EXPECT_FALSE(report.progress.done);
    // Only the stalled case has a lower bound: it must not give up before its limit. The other
    // cases are compared with zero.
    EXPECT_GE(Clock::now() - started, c.request.url == stalled.url ? c.request.stall_limit : 0s);
  }
}

TEST_F(PackDownload, SendsNoHeaderOfItsOwn) {
  const Outcome outcome = fetch(request_for("/headers"));
  ASSERT_EQ(outcome.failure, "");
  // The server answers with the headers it received, as a JSON list of name and value pairs.
  const auto headers = nlohmann::json::parse(outcome.body);
#ifdef _WIN32
  // WinHTTP orders them its own way and asks to keep the connection, as HTTP/1.1 allows.
  std::set<nlohmann::json> sent(headers.begin(), headers.end());
  EXPECT_EQ(sent, (std::set<nlohmann::json>{nlohmann::json::array({"Host", server_->url("").substr(8)}),
                                            nlohmann::json::array({"Accept", "*/*"}),
                                            nlohmann::json::array({"Connection", "Keep-Alive"})}));
#else
  // A JSON array compares in order, so this checks the sequence too, and an extra header would
  // fail it.
  EXPECT_EQ(headers, nlohmann::json::parse(R"([["Host", ")" + server_->url("").substr(8) + R"("], ["Accept", "*/*"]])"));
#endif
}

TEST_F(PackDownload, SlowBodyIsReportedAtMostFiveTimesASecondWithSmoothedSpeed) {
  // 48 pieces of 2 KiB, 40 ms apart: about 50 KB/s over two seconds.
  server_->put_file("slow.zip", pattern_bytes(48 * 2048));
  const Outcome outcome = fetch(request_for("/slow/slow.zip?chunk=2048&interval_ms=40"));
  ASSERT_EQ(outcome.failure, "");
  const auto& reports = outcome.reports;
  ASSERT_GE(reports.size(), 5u);
  ASSERT_TRUE(reports.back().progress.done);
  // The number of reports before the final one, and so also the final one's index. The final
  // report is left out of the loop because it need not keep the interval.
  const std::size_t throttled = reports.size() - 1;

  for (std::size_t i = 1; i < throttled; ++i) {
    SCOPED_TRACE(i);
    const double seconds = std::chrono::duration<double>(reports[i].at - reports[i - 1].at).count();
    // Five a second means 0.2 s apart. The 5 ms of slack allow for the test reading its clock a
    // little later than the downloader.
    EXPECT_GE(seconds, 0.195);
    // Each reported speed blends the rate since the previous report into the speed before.
    const double rate =
        static_cast<double>(reports[i].progress.downloaded_bytes - reports[i - 1].progress.downloaded_bytes) / seconds;
    // With 50,000 before and a rate of 60,000 since, 0.15 * 60,000 + 0.85 * 50,000 gives 51,500.
    // The two percent cover the difference between the two clocks.
    const double expected = 0.15 * rate + 0.85 * reports[i - 1].progress.bytes_per_sec;
    EXPECT_NEAR(reports[i].progress.bytes_per_sec, expected, expected * 0.02);
  }
  // The first rate stands alone: plausible for the pace the server keeps.
  EXPECT_GT(reports[0].progress.bytes_per_sec, 20'000);
  EXPECT_LT(reports[0].progress.bytes_per_sec, 110'000);
  // The final report measures no new rate; it repeats the speed of the last periodic one.
  EXPECT_EQ(reports.back().progress.bytes_per_sec, reports[throttled - 1].progress.bytes_per_sec);
  EXPECT_EQ(reports.back().progress.downloaded_bytes, 48u * 2048u);
}

TEST_F(PackDownload, AStallStillShowsTheBytesReceivedBeforeIt) {
  // The first 100 kB arrive at once, then nothing: they show all the same, while the
  // speed falls.
  server_->put_file("pack.zip", pattern_bytes(300'000));
  // Two seconds without data leave room for several periodic reports before the limit ends the
  // download.
  PackRequest request = request_for("/stall/pack.zip?after=100000");
  request.stall_limit = 2s;
  const Outcome outcome = fetch(request);
  ASSERT_EQ(outcome.failure.rfind("下载停滞", 0), 0u) << outcome.failure;
  ASSERT_GE(outcome.reports.size(), 2u);
  for (const Report& report : outcome.reports) {
    EXPECT_EQ(report.progress.downloaded_bytes, 100'000u);
    EXPECT_EQ(report.progress.total_bytes, 300'000u);
  }
  // By the blend checked in the test above, a report with no new bytes keeps 0.85 of the speed
  // before it, so 100,000 would fall to 85,000.
  EXPECT_LT(outcome.reports.back().progress.bytes_per_sec, outcome.reports.front().progress.bytes_per_sec);
}

TEST_F(PackDownload, ACancelStopsTheDownloadWithinASecond) {
  server_->put_file("pack.zip", pattern_bytes(300'000));
  struct Case {
    const char* what;
    std::string path;
  };
  // Stopped while bytes arrive slowly, and while nothing arrives at all.
  for (const Case& c : {Case{"slow", "/slow/pack.zip?chunk=1000&interval_ms=50"}, Case{"stalled", "/stall/pack.zip?after=1000"}}) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> stop = false;
    PackRequest request = request_for(c.path);
    // The downloader asks this function while it runs. The flag is atomic because another thread
    // sets it.
    request.cancelled = [&] { return stop.load(); };
    // Declared after the flag, so the thread is joined before the flag it writes to goes away.
    std::jthread user([&] {
      std::this_thread::sleep_for(500ms);
      stop = true;
    });
    // Taken before the user's 500 ms wait, so the limit of 1500 ms below leaves one second from
    // the stop to the return.
    const auto started = Clock::now();
    const Outcome outcome = fetch(request);
    EXPECT_EQ(outcome.failure.rfind("下载已取消。", 0), 0u) << outcome.failure;
    // Within a second of the stop: well before the 15 s the slow body takes, and the
    // stall limit of 60 s.
    EXPECT_LT(Clock::now() - started, 1500ms);
  }
}

}  // namespace
}  // namespace sonvale
