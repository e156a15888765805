// The tray's product logic against a fake backend: menu texts, the host's copy of the
// interface state, what each choice sends to the interface, and the window item.
#include "tray/tray_controller.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "fake_shell.hpp"
#include "fake_tray.hpp"
#include "speaking.hpp"
#include "tray/tray_texts.hpp"

namespace sonvale::testing {
namespace {

using Lines = std::vector<std::string>;

// Two presets with a null selectedId, so reporting this list also clears the mark. "a" and "b" are
// the ids sent to the interface; the menu's own ids are positions, preset_0 and preset_1.
const char* kTwoPresets = R"({"presets":[{"id":"a","name":"晨雾"},{"id":"b","name":"雨夜"}],"selectedId":null})";

// Puts a real Tray between two fakes. report() plays the interface by sending events over the
// shell's bus, choose() and click() play the desktop through the handlers the Tray gave its
// backend, and menu() and sent() read back what reached either side. build() has to come first:
// before it, shell_ and tray_ are null and the record holds no menu.
class TrayTest : public ::testing::Test {
 protected:
  // Called by each test and not from SetUp(), so that a test can first make the icon fail or
  // change the host's language. The window gets its answers before the Tray is built, because the
  // start menu already depends on them.
  void build(bool with_window = true) {
    shell_ = std::make_unique<FakeShell>(std::nullopt, with_window);
    configure_window(shell_->main_window);
    // The fake backend shares the record with the fixture, which can therefore still read the menu
    // and call the handlers after the backend itself has gone to the Tray.
    tray_ = std::make_unique<Tray>(*shell_, std::make_unique<FakeTrayBackend>(record_));
    // One pixel is enough for the icon: the fake backend keeps the spec and draws nothing.
    tray_->build(TrayIconSpec{tray_text::kTrayId, {}, RgbaImage{1, 1, {0, 0, 0, 0}}, {}});
  }
  // Lets a derived fixture set the window's answers. It runs from build() and not from a
  // constructor, where the override would not be reached.
  virtual void configure_window(FakeWindow&) {}

  // Holds the record's lock while rendering, since a listener on the bus's thread may be giving
  // the backend another menu.
  Lines menu() {
    std::lock_guard lock(record_->mutex);
    return render(record_->menu->entries);
  }
  std::string line(std::size_t index) { return menu().at(index); }
  Lines toggles() { return {line(0), line(1), line(2)}; }
  // Calls the handler without the record's lock: a choice that led to set_menu() would otherwise
  // lock the same mutex twice on one thread.
  void choose(const std::string& id) { record_->handlers.on_menu_choice(id); }
  void click(MouseButton button, ClickPhase phase) { record_->handlers.on_click({button, phase}); }
  // from_interface() flushes the bus, so the listeners have run by the time this returns and a
  // test can check the menu on its next line.
  void report(const std::string& event, const std::string& payload) { shell_->from_interface(event, payload); }
  std::vector<SentEvent> sent() { return shell_->sent_to_page(); }

  // Made with the fixture and not in build(), so that fail_icon can be set beforehand.
  std::shared_ptr<FakeTrayBackend::Record> record_ = std::make_shared<FakeTrayBackend::Record>();
  std::unique_ptr<FakeShell> shell_;
  std::unique_ptr<Tray> tray_;  // declared last: it goes before the shell whose bus it listens on
};

// Volumes are compared as numbers, because JSON can write the same value in more than one way,
// such as 0 and 0.0.
double number(const std::string& json_text) { return nlohmann::json::parse(json_text).get<double>(); }

TEST_F(TrayTest, StartMenuHasCombinedTextsAndTheHint) {
  build();
  // Until the interface reports something, the play and mute items name both actions, while the
  // tooltip already says paused. Building the menu sends nothing to the page.
  EXPECT_EQ(menu(), (Lines{
                        "toggle_play: 播放/暂停",
                        "toggle_mute: 静音/取消静音",
                        "toggle_window: 隐藏窗口",
                        "预设 >",
                        "  preset_empty_hint: 请先创建预设 (disabled)",
                        "---",
                        "quit: 退出",
                    }));
  EXPECT_EQ(record_->icon->id, "sonvale_tray");
  EXPECT_EQ(record_->icon->tooltip, (TrayTooltip{"Sonvale", "已暂停"}));
  EXPECT_TRUE(sent().empty());
}

TEST_F(TrayTest, TheTooltipSaysWhetherTheMixPlays) {
  build();
  report("ui://playing", "true");
  report("ui://volume", "0");
  report("ui://volume", "0.4");
  report("ui://playing", "false");
  choose("toggle_play");  // the tray's own copy flips at once
  // Locked only after the last choose(), whose handler may need this mutex itself.
  std::lock_guard lock(record_->mutex);
  std::vector<std::string> texts;
  for (const TrayTooltip& tooltip : record_->tooltips_set) {
    EXPECT_EQ(tooltip.title, "Sonvale");
    texts.push_back(tooltip.text);
  }
  // One tooltip for each of the five steps: playing, muted at volume 0, audible again at 0.4,
  // paused, and playing through the tray's own choice. A step that set none, or set two, would
  // make the list differ.
  EXPECT_EQ(texts, (Lines{"正在播放", "正在播放（已静音）", "正在播放", "已暂停", "正在播放"}));
}

// nullopt stands for a window that cannot answer. at_start is the item's text after build() and
// also after a rebuild; after_refresh is the text once refresh_window_item() has run.
struct WindowCase {
  std::optional<bool> visible, minimised;
  const char* at_start;
  const char* after_refresh;
};

class WindowItemTest : public TrayTest, public ::testing::WithParamInterface<WindowCase> {
  void configure_window(FakeWindow& window) override {
    window.visible = GetParam().visible;
    window.minimised = GetParam().minimised;
  }
};

// At start and on rebuilds a failed visibility question counts as visible; on a window
// event it counts as hidden. A failed minimised question counts as not minimised.
TEST_P(WindowItemTest, FollowsTheWindowAtStartAndOnWindowEvents) {
  build();
  EXPECT_EQ(line(2), std::string("toggle_window: ") + GetParam().at_start);
  // Two presets take the place of the single hint, which makes a new menu. Its window item has to
  // follow the same rule as the one in the start menu.
  report(kUiPresets, kTwoPresets);
  EXPECT_EQ(line(2), std::string("toggle_window: ") + GetParam().at_start);
  tray_->refresh_window_item();
  EXPECT_EQ(line(2), std::string("toggle_window: ") + GetParam().after_refresh);
}

// The fourth case tells the two rules apart: without an answer on visibility the item offers to
// hide at start and to show after a refresh. In the third, a visible but minimised window counts
// as one to be shown.
INSTANTIATE_TEST_SUITE_P(Answers, WindowItemTest,
                         ::testing::Values(WindowCase{true, false, "隐藏窗口", "隐藏窗口"},
                                           WindowCase{false, false, "显示窗口", "显示窗口"},
                                           WindowCase{true, true, "显示窗口", "显示窗口"},
                                           WindowCase{std::nullopt, false, "隐藏窗口", "显示窗口"},
                                           WindowCase{true, std::nullopt, "隐藏窗口", "隐藏窗口"}));

// Here the shell returns a null window, which is not the same as a window that cannot answer: that
// one gives the hide text at start, this one the show text. After a rebuild both say hide, and
// after a refresh both say show.
TEST_F(TrayTest, WithoutAWindowTheItemSaysShowAtStartAndHideOnRebuild) {
  build(/*with_window=*/false);
  EXPECT_EQ(line(2), "toggle_window: 显示窗口");
  report(kUiPresets, kTwoPresets);
  EXPECT_EQ(line(2), "toggle_window: 隐藏窗口");
  tray_->refresh_window_item();
  EXPECT_EQ(line(2), "toggle_window: 显示窗口");
}

TEST_F(TrayTest, MuteRoundTripKeepsTheAudibleVolume) {
  build();
  report(kUiVolume, "0.35");
  EXPECT_EQ(line(1), "toggle_mute: 静音");

  choose("toggle_mute");
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].event, kTraySetVolume);
  EXPECT_EQ(number(sent()[0].payload), 0.0);
  EXPECT_EQ(line(1), "toggle_mute: 静音") << "the text waits for the interface's report";

  report(kUiVolume, "0");
  EXPECT_EQ(line(1), "toggle_mute: 取消静音");
  // The report of 0 must not have replaced 0.35 as the volume to go back to, or this choice would
  // have nothing audible to send.
  choose("toggle_mute");
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(number(sent()[1].payload), 0.35);
}

TEST_F(TrayTest, AVolumeJustAboveZeroCountsAsMuted) {
  build();
  report(kUiVolume, "0.35");
  // Not quite zero, yet too quiet to count as audible, so 0.35 stays the volume to return to. The
  // table in the next test puts 0.0001 on the muted side as well.
  report(kUiVolume, "0.00005");
  EXPECT_EQ(line(1), "toggle_mute: 取消静音");
  choose("toggle_mute");
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(number(sent()[0].payload), 0.35) << "unmutes to the last audible volume instead of muting";
}

TEST_F(TrayTest, VolumeReportsAreClampedAndDefaulted) {
  struct Case {
    const char* payload;
    double stored;
    const char* text;
  };
  build();
  // Numbers are brought into the range 0 to 1: 1.5 is stored as 1.0 and -0.2 as 0.0. Anything that
  // is not a JSON number, the string "0.3" included, is stored as 0.6 and not ignored; that case
  // comes right after -0.2, so its 0.6 cannot be left over from the one before.
  for (const Case& c : {Case{"1.5", 1.0, "静音"}, Case{"-0.2", 0.0, "取消静音"}, Case{R"("0.3")", 0.6, "静音"},
                        Case{"not json", 0.6, "静音"}, Case{"null", 0.6, "静音"}, Case{"1", 1.0, "静音"},
                        Case{"0.0001", 0.0001, "取消静音"}}) {
    report(kUiVolume, c.payload);
    EXPECT_EQ(tray_->audio_state().volume, c.stored) << c.payload;
    EXPECT_EQ(line(1), std::string("toggle_mute: ") + c.text) << c.payload;
  }
}

TEST_F(TrayTest, OnlyTheJsonTextTrueMeansPlaying) {
  build();
  // The payload counts as text, not as a JSON value: "true " with a blank at its end would parse
  // as true and still means not playing. A payload of another form stops the playing state; it
  // does not leave it as it was.
  for (const auto& [payload, playing] : std::vector<std::pair<std::string, bool>>{
           {"true", true}, {"1", false}, {R"("true")", false}, {"true ", false}, {"false", false}}) {
    report(kUiPlaying, "true");  // start from playing, so that each case has to change it
    report(kUiPlaying, payload);
    EXPECT_EQ(tray_->audio_state().playing, playing) << payload;
    EXPECT_EQ(line(0), std::string("toggle_play: ") + (playing ? "暂停" : "播放")) << payload;
  }
}

TEST_F(TrayTest, PlayToggleFlipsAndTellsTheInterface) {
  build();
  // Unlike the mute text, the play text changes at once, without a report from the interface. That
  // is why the second choice sends false although nothing has answered the first.
  choose("toggle_play");
  EXPECT_EQ(line(0), "toggle_play: 暂停");
  choose("toggle_play");
  EXPECT_EQ(line(0), "toggle_play: 播放");
  EXPECT_EQ(sent(), (std::vector<SentEvent>{{kTraySetPlaying, "true"}, {kTraySetPlaying, "false"}}));
}

TEST_F(TrayTest, ChoosingAPresetMarksItAloneAndLoadsIt) {
  build();
  // A field the tray has no use for, such as tracks, does not spoil the list, and without a
  // selectedId no preset is marked.
  report(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"},{"id":"b","name":"雨夜","tracks":[1]},{"id":"c","name":"c"}]})");
  EXPECT_EQ(menu(), (Lines{
                        "toggle_play: 播放",
                        "toggle_mute: 静音",
                        "toggle_window: 隐藏窗口",
                        "预设 >",
                        "  preset_0: [ ] 晨雾",
                        "  preset_1: [ ] 雨夜",
                        "  preset_2: [ ] c",
                        "---",
                        "quit: 退出",
                    }));
  choose("preset_1");
  // The position may carry a plus sign, so this is preset_1 once more: it keeps its mark and is
  // loaded a second time, which is why "b" is sent twice.
  choose("preset_+1");
  EXPECT_EQ(menu().at(5), "  preset_1: [x] 雨夜");
  EXPECT_EQ(menu().at(4), "  preset_0: [ ] 晨雾");
  choose("preset_2");
  EXPECT_EQ(menu().at(5), "  preset_1: [ ] 雨夜");
  EXPECT_EQ(menu().at(6), "  preset_2: [x] c");
  choose("preset_3");  // past the list: nothing
  EXPECT_EQ(sent(), (std::vector<SentEvent>{{kTrayLoadPreset, R"("b")"},
                                            {kTrayLoadPreset, R"("b")"},
                                            {kTrayLoadPreset, R"("c")"}}));
  EXPECT_EQ(tray_->selected_preset(), "c");
}

TEST_F(TrayTest, PlayToggleStillPausesAfterAPresetWasLoaded) {
  build();
  report(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"},{"id":"b","name":"雨夜"}],"selectedId":"b"})");
  report(kUiPlaying, "true");
  EXPECT_EQ(menu().at(5), "  preset_1: [x] 雨夜");
  // A marked preset must not turn the play item into one that loads: the choice sends the playing
  // state alone.
  choose("toggle_play");
  EXPECT_EQ(sent(), (std::vector<SentEvent>{{kTraySetPlaying, "false"}}));
  EXPECT_EQ(line(0), "toggle_play: 播放");
  EXPECT_EQ(menu().at(5), "  preset_1: [x] 雨夜") << "the selection stays marked";

  report(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"}]})");  // the selected preset is gone
  choose("toggle_play");
  EXPECT_EQ(sent().back(), (SentEvent{kTraySetPlaying, "true"}));
}

TEST_F(TrayTest, AnEmptyListBringsBackTheHint) {
  build();
  report(kUiPresets, kTwoPresets);
  choose("preset_1");
  // From two presets to none is a new length, so the check items make way for the disabled hint.
  // The one event counted below is the load sent for preset_1.
  report(kUiPresets, R"({"presets":[]})");
  EXPECT_EQ(menu().at(4), "  preset_empty_hint: 请先创建预设 (disabled)");
  choose("preset_0");  // the old check items are gone with the list
  EXPECT_EQ(sent().size(), 1u);
}

// The interface marks the preset the mix still is; a list without a mark (the mix has
// changed since) clears the tray's, a chosen one included.
TEST_F(TrayTest, EachReportedListSaysWhichPresetIsMarked) {
  build();
  report(kUiPresets, kTwoPresets);
  choose("preset_1");
  EXPECT_EQ(menu().at(5), "  preset_1: [x] 雨夜");
  report(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"},{"id":"b","name":"雨夜"}],"selectedId":"b"})");
  EXPECT_EQ(menu().at(5), "  preset_1: [x] 雨夜");
  // Its null selectedId takes away the mark that both the choice and the last report had put on
  // "b".
  report(kUiPresets, kTwoPresets);
  EXPECT_EQ(menu().at(4), "  preset_0: [ ] 晨雾");
  EXPECT_EQ(menu().at(5), "  preset_1: [ ] 雨夜");
  EXPECT_EQ(tray_->selected_preset(), std::nullopt);
}

TEST_F(TrayTest, AReportedSelectionWinsOverTheStoredOne) {
  build();
  report(kUiPresets, kTwoPresets);
  choose("preset_0");
  // The tray had marked "a" by its own choice. The interface's list names "b", and both the mark
  // and selected_preset() have to follow it.
  report(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"},{"id":"b","name":"雨夜"}],"selectedId":"b"})");
  EXPECT_EQ(menu().at(4), "  preset_0: [ ] 晨雾");
  EXPECT_EQ(menu().at(5), "  preset_1: [x] 雨夜");
  EXPECT_EQ(tray_->selected_preset(), "b");
}

// The interface sends each list a few times over. A new menu would give the desktop new
// item ids and lose a click on the menu open at that moment, so only a new length makes one.
TEST_F(TrayTest, AListOfTheShownLengthChangesTheShownItemsInPlace) {
  build();
  report(kUiPresets, R"({"presets":[]})");
  EXPECT_EQ(record_->menus_set, 0) << "the hint stays";
  report(kUiPresets, kTwoPresets);
  // Kept to compare pointers further down, which tells a menu changed in place from a new one with
  // the same contents.
  const auto shown = record_->menu;
  report(kUiPresets, kTwoPresets);
  // The same length with other contents: position 0 now stands for "b" and position 1 for "c".
  // Choosing preset_0 must therefore load "b", not the "a" that stood there before.
  report(kUiPresets, R"({"presets":[{"id":"b","name":"雨夜"},{"id":"c","name":"海边"}],"selectedId":"c"})");
  EXPECT_EQ(record_->menus_set, 1);
  EXPECT_EQ(record_->menu, shown);
  EXPECT_EQ(menu().at(4), "  preset_0: [ ] 雨夜");
  EXPECT_EQ(menu().at(5), "  preset_1: [x] 海边");
  choose("preset_0");
  EXPECT_EQ(sent(), (std::vector<SentEvent>{{kTrayLoadPreset, R"("b")"}}));

  // One entry instead of two is a new length, hence the second menu.
  report(kUiPresets, R"({"presets":[{"id":"c","name":"海边"}]})");
  EXPECT_EQ(record_->menus_set, 2);
  EXPECT_EQ(menu().at(4), "  preset_0: [ ] 海边");
}

TEST_F(TrayTest, InvalidPresetPayloadsChangeNothing) {
  build();
  report(kUiPresets, kTwoPresets);
  const Lines before = menu();
  const int menus_before = record_->menus_set;
  // A list is taken whole or not at all. A preset without a name or an id, a missing presets
  // field, or a selectedId that is a number leaves the old list standing, even where the presets
  // themselves could be read.
  for (const char* payload : {R"({"presets":[{"id":"x"}]})", R"({"presets":[{"name":"x"}]})", R"({"selectedId":"a"})",
                              R"({"presets":[{"id":"x","name":"y"}],"selectedId":5})", "[]", "not json"}) {
    report(kUiPresets, payload);
    EXPECT_EQ(menu(), before) << payload;
    EXPECT_EQ(record_->menus_set, menus_before) << payload;
  }
  EXPECT_EQ(tray_->selected_preset(), std::nullopt);
  choose("preset_0");
  EXPECT_EQ(sent(), (std::vector<SentEvent>{{kTrayLoadPreset, R"("a")"}})) << "the list is the valid one";
}

TEST_F(TrayTest, RebuiltMenuTakesItsTextsFromTheHostState) {
  build();
  report(kUiPlaying, "true");
  report(kUiVolume, "0");
  // Set directly and without a window event, so the rebuilt item can learn of it only by asking
  // the window.
  shell_->main_window.visible = false;
  report(kUiPresets, kTwoPresets);
  EXPECT_EQ(toggles(), (Lines{"toggle_play: 暂停", "toggle_mute: 取消静音", "toggle_window: 显示窗口"}));
  // The listeners and choices reach the new items.
  report(kUiPlaying, "false");
  // The window is hidden at this point, so the choice shows it and the new item then offers to
  // hide it.
  choose("toggle_window");
  EXPECT_EQ(toggles(), (Lines{"toggle_play: 播放", "toggle_mute: 取消静音", "toggle_window: 隐藏窗口"}));
}

TEST_F(TrayTest, WithoutAWindowNothingIsSentButTheStateStillChanges) {
  build(/*with_window=*/false);
  report(kUiPresets, kTwoPresets);
  choose("toggle_play");
  choose("toggle_mute");
  choose("preset_1");
  choose("toggle_window");
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(line(0), "toggle_play: 暂停");
  EXPECT_TRUE(tray_->audio_state().playing);
  // No volume report has arrived, so the choice itself put 0 into the tray's copy. Only the text
  // of the mute item waits for the interface.
  EXPECT_EQ(tray_->audio_state().volume, 0.0);
  EXPECT_EQ(menu().at(5), "  preset_1: [x] 雨夜");
}

TEST_F(TrayTest, LeftReleaseTogglesTheWindowAndNothingElseDoes) {
  build();
  FakeWindow& window = shell_->main_window;
  // A click reaches the tray in several phases. Acting on the release alone keeps one click from
  // toggling the window more than once.
  for (auto [button, phase] : {std::pair{MouseButton::Left, ClickPhase::Press},
                               {MouseButton::Left, ClickPhase::DoublePress},
                               {MouseButton::Left, ClickPhase::Move},
                               {MouseButton::Right, ClickPhase::Release},
                               {MouseButton::Middle, ClickPhase::Release}})
    click(button, phase);
  EXPECT_TRUE(window.requests.empty());

  click(MouseButton::Left, ClickPhase::Release);
  EXPECT_EQ(window.requests, (std::vector<std::string>{"hide"}));
  EXPECT_EQ(line(2), "toggle_window: 显示窗口");

  window.requests.clear();
  click(MouseButton::Left, ClickPhase::Release);
  // The window was hidden but not minimised, and it is asked to unminimise all the same: bringing
  // it back makes the same three requests in the same order whatever it was before.
  EXPECT_EQ(window.requests, (std::vector<std::string>{"show", "unminimise", "focus"}));
  EXPECT_EQ(line(2), "toggle_window: 隐藏窗口");

  // A minimised window is restored and focused, not hidden.
  window.requests.clear();
  window.minimised = true;
  choose("toggle_window");
  EXPECT_EQ(window.requests, (std::vector<std::string>{"show", "unminimise", "focus"}));

  // A window that cannot say whether it is visible gets shown.
  window.requests.clear();
  window.visible = std::nullopt;
  choose("toggle_window");
  EXPECT_EQ(window.requests.front(), "show");
}

// A tray that lets the icon go while the window is hidden would leave no way back to it.
TEST_F(TrayTest, LosingTheTrayBringsAHiddenWindowBackMinimised) {
  build();
  FakeWindow& window = shell_->main_window;
  // The icon was created without error and still does not count as held: icon_held() follows what
  // the backend reports through on_held().
  EXPECT_FALSE(tray_->icon_held());
  record_->handlers.on_held(true);
  EXPECT_TRUE(tray_->icon_held());
  EXPECT_TRUE(window.requests.empty());

  record_->handlers.on_held(false);
  EXPECT_FALSE(tray_->icon_held());
  EXPECT_TRUE(window.requests.empty()) << "a shown window is left alone";

  record_->handlers.on_held(true);
  window.visible = false;
  record_->handlers.on_held(false);
  // Minimising comes before showing, so that the window returns already minimised and does not
  // first appear open.
  EXPECT_EQ(window.requests, (std::vector<std::string>{"minimise", "show"}));
}

TEST_F(TrayTest, QuitEndsWithZeroAndOtherIdsDoNothing) {
  build();
  // Ids have to match exactly, so a capital letter or a trailing blank is enough to miss. The
  // hint's id also begins with preset_ and must not be read as a position.
  for (const char* id : {"preset_empty_hint", "preset_", "preset_x", "preset_-1", "Quit", "toggle_play ", ""})
    choose(id);
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(shell_->exit_code.has_value());
  choose("quit");
  EXPECT_EQ(shell_->exit_code, 0);
}

TEST_F(TrayTest, AFailedIconFailsTheBuildBeforeAnyListening) {
  record_->fail_icon = true;
  // The fake throws before it stores the menu or the handlers. tray_ is already set by then, so
  // the test can still question it below; a list reported now must change nothing, which shows
  // that no listener was put on the bus.
  EXPECT_THROW(build(), std::runtime_error);
  record_->fail_icon = false;
  report(kUiPresets, kTwoPresets);
  EXPECT_EQ(tray_->selected_preset(), std::nullopt);
  EXPECT_EQ(record_->menus_set, 0);
}

// Listeners run on the bus's thread while choices and window events arrive on another,
// as on the desktop. Whatever the interleaving, nothing deadlocks and, once the
// interface's last reports are in, the menu shows them.
TEST_F(TrayTest, ListenersAndChoicesRacingEndInAConsistentMenu) {
  build();
  std::atomic<bool> done = false;
  std::thread interface([&] {
    for (int i = 0; i < 3000; ++i) {
      auto& bus = shell_->events();
      // Events are emitted without a flush, so the listeners fall behind and run while choices
      // arrive. The three payloads change at different rates and repeat together after 12 rounds;
      // one list in four is empty, which keeps changing the menu's length.
      bus.emit(kUiPlaying, i % 2 ? "true" : "false");
      bus.emit(kUiVolume, i % 3 ? "0.5" : "0");
      bus.emit(kUiPresets, i % 4 ? kTwoPresets : R"({"presets":[],"selectedId":"a"})");
    }
    done = true;
  });
  const char* choices[] = {"toggle_play", "toggle_mute", "preset_0", "preset_1", "toggle_window"};
  // Goes on for as long as the other thread emits, so the choices overlap with the reports. The
  // handlers can be read without the lock because they were set in build(), before that thread
  // began.
  for (int i = 0; !done; ++i) {
    choose(choices[i % 5]);
    tray_->refresh_window_item();
  }
  interface.join();
  // The toggle_window choices may have left the window shown or hidden, so it is put into a known
  // state before the last reports.
  shell_->main_window.visible = true;
  // These reports queue behind whatever the emitting thread left on the bus, and each waits until
  // the listeners ran. They are therefore the last word on the state the menu is checked against.
  report(kUiPlaying, "true");
  report(kUiVolume, "0.25");
  report(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"},{"id":"b","name":"雨夜"}],"selectedId":"b"})");
  EXPECT_EQ(menu(), (Lines{
                        "toggle_play: 暂停",
                        "toggle_mute: 静音",
                        "toggle_window: 隐藏窗口",
                        "预设 >",
                        "  preset_0: [ ] 晨雾",
                        "  preset_1: [x] 雨夜",
                        "---",
                        "quit: 退出",
                    }));
}

// The page says which language it speaks; every text of the menu and the tooltip follows
// at once, in place, so the desktop keeps the menu's ids and a click on the open menu counts.
TEST_F(TrayTest, EveryTextFollowsThePagesLanguageInPlace) {
  build();
  // Playing and muted are set before the language changes, so the English texts have to be those
  // of the present state and not the combined ones of the start menu.
  report(kUiPlaying, "true");
  report(kUiVolume, "0");
  report(kUiLanguage, R"("en")");
  EXPECT_EQ(menu(), (Lines{
                        "toggle_play: Pause",
                        "toggle_mute: Unmute",
                        "toggle_window: Hide Window",
                        "Presets >",
                        "  preset_empty_hint: Save a preset first (disabled)",
                        "---",
                        "quit: Quit",
                    }));
  {
    // The block gives the lock back before the next choose(), whose handler may need it.
    std::lock_guard lock(record_->mutex);
    EXPECT_EQ(record_->menus_set, 0);
    EXPECT_EQ(record_->tooltips_set.back(), (TrayTooltip{"Sonvale", "Playing (muted)"}));
  }

  // Texts set later, and menus built later, are in the page's language too.
  choose("toggle_play");
  EXPECT_EQ(line(0), "toggle_play: Play");
  // A new length, so this menu is built after the change of language. The names of the presets
  // come from the interface and are shown as they are in either language.
  report(kUiPresets, kTwoPresets);
  EXPECT_EQ(menu(), (Lines{
                        "toggle_play: Play",
                        "toggle_mute: Unmute",
                        "toggle_window: Hide Window",
                        "Presets >",
                        "  preset_0: [ ] 晨雾",
                        "  preset_1: [ ] 雨夜",
                        "---",
                        "quit: Quit",
                    }));

  // Anything but "zh" or "en" changes nothing; "zh" brings every text back.
  for (const char* other : {R"("fr")", "en", "null", R"(["zh"])"}) report(kUiLanguage, other);
  EXPECT_EQ(line(0), "toggle_play: Play");
  report(kUiLanguage, R"("zh")");
  EXPECT_EQ(menu(), (Lines{
                        "toggle_play: 播放",
                        "toggle_mute: 取消静音",
                        "toggle_window: 隐藏窗口",
                        "预设 >",
                        "  preset_0: [ ] 晨雾",
                        "  preset_1: [ ] 雨夜",
                        "---",
                        "quit: 退出",
                    }));
  std::lock_guard lock(record_->mutex);
  // The volume is still 0, but a paused mix is only said to be paused; the note that it is muted
  // goes with a playing one.
  EXPECT_EQ(record_->tooltips_set.back(), (TrayTooltip{"Sonvale", "已暂停"}));
}

// Before the page has said anything the tray speaks the host's language (the system's),
// and the start menu's combined texts stay combined through a change of language.
TEST_F(TrayTest, StartsInTheHostsLanguageAndKeepsTheStartTexts) {
  {
    // The host goes back to its earlier language when this block ends, so the English texts below
    // show that the menu took its language while it was built.
    Speaking english(Language::en);
    build();
  }
  EXPECT_EQ(menu(), (Lines{
                        "toggle_play: Play/Pause",
                        "toggle_mute: Mute/Unmute",
                        "toggle_window: Hide Window",
                        "Presets >",
                        "  preset_empty_hint: Save a preset first (disabled)",
                        "---",
                        "quit: Quit",
                    }));
  EXPECT_EQ(record_->icon->tooltip, (TrayTooltip{"Sonvale", "Paused"}));
  report(kUiLanguage, R"("zh")");
  // Neither a playing nor a volume report has come in, so both items keep their combined form in
  // the new language. Texts worked out from the tray's state would name a single action here.
  EXPECT_EQ(toggles(), (Lines{"toggle_play: 播放/暂停", "toggle_mute: 静音/取消静音", "toggle_window: 隐藏窗口"}));
  EXPECT_EQ(line(3), "预设 >");
  EXPECT_EQ(line(4), "  preset_empty_hint: 请先创建预设 (disabled)");
}

}  // namespace
}  // namespace sonvale::testing
