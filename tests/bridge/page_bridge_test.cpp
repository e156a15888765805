/*
 * Sends the page's JSON messages through the bridge and checks the replies and their effects.
 * Invocations go to the command dispatcher, facility requests to the stores, paths and link
 * opener, and emitted events to the shell's bus. Requests are answered under their id with ok and
 * a value or an error; emitted events and malformed messages get no answer. Store requests need a
 * load of the same name first.
 */
#include "bridge/page_bridge.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "bridge/command_dispatcher.hpp"
#include "fake_shell.hpp"
#include "storage/json_store.hpp"
#include "temp_dir.hpp"

using namespace sonvale;
using sonvale::testing::TempDir;
using sonvale::testing::FakeShell;
using Json = nlohmann::ordered_json;

namespace {

// The order of the members matters: the bridge is built from the shell, commands and stores, so it
// comes last and is destroyed first. The temporary folder comes first, so it outlives the stores
// that write into it.
class PageBridgeTest : public ::testing::Test {
 protected:
  TempDir tmp;
  FakeShell shell{tmp.path()};
  CommandDispatcher commands;
  StoreRegistry stores{tmp.path()};
  std::vector<std::string> opened;
  // Links are recorded instead of opened, so a test can see exactly what would have left the
  // program.
  PageBridge bridge{shell, commands, stores, [this](const std::string& url) { opened.push_back(url); }};

  void SetUp() override {
    commands.add("sounds_status", [](Shell&) -> CommandResult { return Json{{"installed", true}}; });
  }

  // Blocks until the bridge replies, on whichever thread that happens. A message that gets no
  // reply would hang here, so tests for those call the bridge directly.
  Json request(const std::string& message) {
    std::promise<std::string> reply;
    bridge.handle(message, [&](std::string text) { reply.set_value(std::move(text)); });
    return Json::parse(reply.get_future().get());
  }
};

}  // namespace

TEST_F(PageBridgeTest, InvocationsAreAnsweredUnderTheirId) {
  // The ordered JSON type keeps the keys as they were sent, so comparing the text also fixes the
  // order of the reply's fields.
  EXPECT_EQ(request(R"({"kind":"invoke","id":7,"cmd":"sounds_status","args":{}})").dump(),
            R"({"kind":"reply","id":7,"ok":true,"value":{"installed":true}})");
  // The capital letter makes the name unknown; the refusal must still carry id 8 so the page can
  // match it to its call.
  const Json refused = request(R"({"kind":"invoke","id":8,"cmd":"Sounds_status"})");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["id"], 8);
}

TEST_F(PageBridgeTest, CommandsReceiveThePagesArgumentsAndAnEmptyObjectForNone) {
  // This command takes the arguments as a second parameter, unlike the one in the fixture, and
  // hands them back unchanged.
  commands.add("echo", [](Shell&, const Json& args) -> CommandResult { return args; });
  // Arguments that are missing or not an object both become an empty object, so a command can
  // count on an object.
  for (const auto& [message, expected] : std::vector<std::pair<std::string, std::string>>{
           {R"({"kind":"invoke","id":1,"cmd":"echo","args":{"file":"a.mp3"}})", R"({"file":"a.mp3"})"},
           {R"({"kind":"invoke","id":2,"cmd":"echo"})", "{}"},
           {R"({"kind":"invoke","id":3,"cmd":"echo","args":["not","an","object"]})", "{}"},
       })
    EXPECT_EQ(request(message)["value"].dump(), expected) << message;
}

TEST_F(PageBridgeTest, StoreOperationsReachTheStoreFile) {
  EXPECT_EQ(request(R"({"kind":"facility","id":1,"op":"store.load","args":{"name":"sonvale.v1.json"}})")["ok"], true);
  // A missing key is a successful answer with exists false, which the page can tell apart from a
  // stored null.
  EXPECT_EQ(request(R"({"kind":"facility","id":2,"op":"store.get","args":{"name":"sonvale.v1.json","key":"state"}})")["value"].dump(),
            R"({"exists":false})");
  EXPECT_EQ(request(R"({"kind":"facility","id":3,"op":"store.set","args":{"name":"sonvale.v1.json","key":"state","value":{"version":1,"globalVolume":0.6}}})")["ok"], true);
  EXPECT_EQ(request(R"({"kind":"facility","id":4,"op":"store.save","args":{"name":"sonvale.v1.json"}})")["ok"], true);
  // Checked straight after the reply, so a save may be answered only once the file is there.
  EXPECT_TRUE(std::filesystem::exists(tmp.path() / "sonvale.v1.json"));
  EXPECT_EQ(request(R"({"kind":"facility","id":5,"op":"store.get","args":{"name":"sonvale.v1.json","key":"state"}})")["value"].dump(),
            R"({"exists":true,"value":{"version":1,"globalVolume":0.6}})");
  // A store that was never loaded, or a name that leaves the data directory, is refused.
  EXPECT_EQ(request(R"({"kind":"facility","id":6,"op":"store.get","args":{"name":"other.json","key":"x"}})")["ok"], false);
  EXPECT_EQ(request(R"({"kind":"facility","id":7,"op":"store.load","args":{"name":"../escape.json"}})")["ok"], false);
  // The error names the store, and a save does not load it on the side.
  EXPECT_EQ(request(R"({"kind":"facility","id":8,"op":"store.save","args":{"name":"other.json"}})")["error"],
            "store not loaded: other.json");
}

TEST_F(PageBridgeTest, AStoreFileKeptAsideIsToldToThePageOnce) {
  // The text breaks off in the middle of an object, so it cannot be parsed.
  const std::string damaged = "{\"state\": damaged";
  std::ofstream(tmp.path() / "sonvale.v1.json") << damaged;
  const Json first = request(R"({"kind":"facility","id":1,"op":"store.load","args":{"name":"sonvale.v1.json"}})");
  ASSERT_EQ(first["ok"], true);
  const std::string aside = first["value"]["kept_aside"];
  // The damaged file is moved to another name in the same folder, and its size shows that no byte
  // was lost.
  EXPECT_EQ(std::filesystem::path(aside).parent_path(), tmp.path());
  EXPECT_EQ(std::filesystem::file_size(aside), damaged.size());
  // The store is already loaded, so a second load reports null and the page does not warn the user
  // twice.
  EXPECT_EQ(request(R"({"kind":"facility","id":2,"op":"store.load","args":{"name":"sonvale.v1.json"}})")["value"], nullptr);
}

TEST_F(PageBridgeTest, StoreSavesAreAnsweredFromAnotherThread) {
  // The page's messages arrive on the window's thread; the disk work must not happen there.
  request(R"({"kind":"facility","id":1,"op":"store.load","args":{"name":"sonvale.v1.json"}})");
  // The promise passes the replying thread's id over and also makes the test wait for the save to
  // finish.
  std::promise<std::thread::id> answered_on;
  bridge.handle(R"({"kind":"facility","id":2,"op":"store.save","args":{"name":"sonvale.v1.json"}})",
                [&](std::string reply) {
                  EXPECT_EQ(Json::parse(reply)["ok"], true);
                  answered_on.set_value(std::this_thread::get_id());
                });
  EXPECT_NE(answered_on.get_future().get(), std::this_thread::get_id());
  EXPECT_TRUE(std::filesystem::exists(tmp.path() / "sonvale.v1.json"));
}

TEST_F(PageBridgeTest, PathsAndLinks) {
  EXPECT_EQ(request(R"({"kind":"facility","id":1,"op":"path.appDataDir","args":{}})")["value"], tmp.path().string());
#ifdef _WIN32
  const char* joined = "\\a\\sounds\\rain\\x.mp3";  // in the system's form
#else
  const char* joined = "/a/sounds/rain/x.mp3";
#endif
  // The last part holds a slash of its own, which must also come out in the system's form.
  EXPECT_EQ(request(R"({"kind":"facility","id":2,"op":"path.join","args":{"parts":["/a","sounds","rain/x.mp3"]}})")["value"],
            joined);
  EXPECT_EQ(request(R"({"kind":"facility","id":3,"op":"opener.open","args":{"url":"https://example.org"}})")["ok"], true);
  EXPECT_EQ(request(R"({"kind":"facility","id":4,"op":"opener.open","args":{"url":"file:///etc/passwd"}})")["ok"], false);
  // The refused file address must not have reached the opener, so the list holds only the web
  // link.
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org"});
  // With no data folder known to the shell, the request must fail with a message instead of
  // returning an empty path.
  shell.data_dir.reset();
  EXPECT_EQ(request(R"({"kind":"facility","id":5,"op":"path.appDataDir","args":{}})")["error"], "unknown path");
}

TEST_F(PageBridgeTest, PageEventsReachHostListenersAndMalformedMessagesAreDropped) {
  std::promise<std::string> got;
  shell.events().listen("ui://volume", [&](const std::string& payload) { got.set_value(payload); });
  bool answered = false;
  // The last entry has an id but an unknown kind, and even that gets no reply.
  for (const char* junk : {"", "[]", R"({"kind":5})", R"({"kind":"emit"})", R"({"kind":"other","id":1})"})
    bridge.handle(junk, [&](std::string) { answered = true; });
  bridge.handle(R"({"kind":"emit","event":"ui://volume","payload":0.35})", [&](std::string) { answered = true; });
  // Waiting for the listener shows that the bridge still works after the malformed messages.
  EXPECT_EQ(got.get_future().get(), "0.35");
  EXPECT_FALSE(answered);
  // The payload is already JSON text and is set in as it is: true stays a boolean and is not
  // quoted.
  EXPECT_EQ(PageBridge::event_message("tray://set_playing", "true"),
            R"({"kind":"event","event":"tray://set_playing","payload":true})");
}
