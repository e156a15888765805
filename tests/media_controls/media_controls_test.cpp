// What the desktop's media controls show of the interface state, and what their
// requests send to the interface.
#include "media_controls/media_controls.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "bridge/tray_contract.hpp"
#include "fake_media_controls.hpp"
#include "fake_shell.hpp"
#include "speaking.hpp"

namespace sonvale::testing {
namespace {

const std::vector<PresetItem> kPresets = {{"a", "晨雾"}, {"b", "雨夜"}};

struct ViewCase {
  const char* name;
  bool mix_empty;
  bool playing;
  std::optional<std::string> mix_preset;
  PlaybackStatus status;
  const char* title;
};

class MediaViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(MediaViewTest, MapsTheMixAndTheSelection) {
  const ViewCase& c = GetParam();
  MediaState state{c.mix_empty, c.playing, 0.35, kPresets, c.mix_preset};
  const MediaView view = media_view(state);
  EXPECT_EQ(view.status, c.status);
  EXPECT_EQ(view.title, c.title);
  EXPECT_EQ(view.can_play, !c.mix_empty);
  EXPECT_EQ(view.volume, 0.35);
}

// An empty mix is stopped even while the interface still counts it as playing; a
// preset the list no longer holds (a deleted one) falls back to the default title.
INSTANTIATE_TEST_SUITE_P(
    Table, MediaViewTest,
    ::testing::Values(ViewCase{"EmptyPaused", true, false, std::nullopt, PlaybackStatus::Stopped, "Sonvale 环境音"},
                      ViewCase{"EmptyPlaying", true, true, std::nullopt, PlaybackStatus::Stopped, "Sonvale 环境音"},
                      ViewCase{"EmptyWithPreset", true, false, "b", PlaybackStatus::Stopped, "雨夜"},
                      ViewCase{"Paused", false, false, std::nullopt, PlaybackStatus::Paused, "Sonvale 环境音"},
                      ViewCase{"PausedWithPreset", false, false, "a", PlaybackStatus::Paused, "晨雾"},
                      ViewCase{"Playing", false, true, std::nullopt, PlaybackStatus::Playing, "Sonvale 环境音"},
                      ViewCase{"PlayingWithPreset", false, true, "b", PlaybackStatus::Playing, "雨夜"},
                      ViewCase{"PlayingDeletedPreset", false, true, "gone", PlaybackStatus::Playing,
                               "Sonvale 环境音"}),
    [](const auto& info) { return std::string(info.param.name); });

class MediaControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controls_ = std::make_unique<MediaControls>(shell_, std::make_unique<FakeMediaBackend>(record_),
                                                [this] { ++raised_; }, [this] { ++toggled_; });
    controls_->publish();
  }
  MediaView last_shown() {
    std::lock_guard lock(record_->mutex);
    return record_->shown.back();
  }
  std::size_t views_shown() {
    std::lock_guard lock(record_->mutex);
    return record_->shown.size();
  }
  void command(MediaCommand c) { record_->handlers.on_command(c); }

  FakeShell shell_;
  std::shared_ptr<FakeMediaBackend::Record> record_ = std::make_shared<FakeMediaBackend::Record>();
  int raised_ = 0;
  int toggled_ = 0;
  std::unique_ptr<MediaControls> controls_;  // last: it goes before the shell whose bus it listens on
};

TEST_F(MediaControlsTest, FollowsTheInterfaceReportsAndShowsOnlyChanges) {
  EXPECT_EQ(last_shown(), (MediaView{PlaybackStatus::Stopped, "Sonvale 环境音", 0.6, false}));
  shell_.from_interface(kUiMixEmpty, "false");
  shell_.from_interface(kUiPlaying, "true");
  shell_.from_interface(kUiVolume, "1.5");
  shell_.from_interface(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"}],"selectedId":"a"})");
  shell_.from_interface(kUiMixPreset, R"("a")");
  EXPECT_EQ(last_shown(), (MediaView{PlaybackStatus::Playing, "晨雾", 1.0, true}));
  const std::size_t shown = views_shown();

  // Nothing new, an invalid list, and a list with a null selection change nothing shown.
  shell_.from_interface(kUiPlaying, "true");
  shell_.from_interface(kUiPresets, R"({"presets":"broken","selectedId":"x"})");
  shell_.from_interface(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"}],"selectedId":null})");
  EXPECT_EQ(views_shown(), shown);

  shell_.from_interface(kUiPresets, R"({"presets":[]})");
  EXPECT_EQ(last_shown().title, "Sonvale 环境音");
}

// The tray keeps marking the preset loaded last; the title names it only while the mix
// still is that preset (its sounds at its volumes), as the interface reports.
TEST_F(MediaControlsTest, TitleNamesThePresetOnlyWhileTheMixIsStillIt) {
  shell_.from_interface(kUiMixEmpty, "false");
  shell_.from_interface(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"},{"id":"b","name":"雨夜"}]})");
  shell_.from_interface(kUiMixPreset, R"("b")");
  shell_.from_interface(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"},{"id":"b","name":"雨夜"}],"selectedId":"b"})");
  EXPECT_EQ(last_shown().title, "雨夜");
  for (const char* other : {"null", "7", R"({"id":"b"})"}) {
    shell_.from_interface(kUiMixPreset, R"("b")");
    shell_.from_interface(kUiMixPreset, other);
    EXPECT_EQ(last_shown().title, "Sonvale 环境音") << other;
  }
}

// Play-pause is the tray's play item (the one toggle of the host, tested with the
// program's start-up): every press is passed on, two in a row before a report too.
TEST_F(MediaControlsTest, RequestsTravelAsTheTrayEvents) {
  shell_.from_interface(kUiPlaying, "false");
  command(MediaCommand::PlayPause);
  command(MediaCommand::PlayPause);
  command(MediaCommand::Play);
  command(MediaCommand::Pause);
  command(MediaCommand::Stop);
  for (double volume : {0.25, 1.7, -3.0, std::nan("")}) record_->handlers.on_set_volume(volume);
  shell_.events().flush();
  EXPECT_EQ(toggled_, 2);
  EXPECT_EQ(shell_.sent_to_page(), (std::vector<SentEvent>{
                                       {kTraySetPlaying, "true"},
                                       {kTraySetPlaying, "false"},
                                       {kTraySetPlaying, "false"},
                                       {kTraySetVolume, "0.25"},
                                       {kTraySetVolume, "1.0"},
                                       {kTraySetVolume, "0.0"},
                                   }));

  command(MediaCommand::Raise);
  EXPECT_EQ(raised_, 1);
  EXPECT_FALSE(shell_.exit_code);
  command(MediaCommand::Quit);
  EXPECT_EQ(shell_.exit_code, 0);
}

TEST(MediaControlsWithoutWindow, SendNothingToTheInterface) {
  FakeShell shell(std::nullopt, /*has_main_window=*/false);
  auto record = std::make_shared<FakeMediaBackend::Record>();
  MediaControls controls(shell, std::make_unique<FakeMediaBackend>(record), nullptr, nullptr);
  controls.publish();
  record->handlers.on_command(MediaCommand::Play);
  record->handlers.on_set_volume(0.5);
  record->handlers.on_command(MediaCommand::Raise);
  shell.events().flush();
  EXPECT_TRUE(shell.sent_to_page().empty());
}

// The title the program gives itself is in the page's language once the page says which,
// in the host's before; a preset's name is the user's and stays as it is.
TEST_F(MediaControlsTest, TheProgramsTitleFollowsThePagesLanguage) {
  shell_.from_interface(kUiLanguage, R"("en")");
  EXPECT_EQ(last_shown(), (MediaView{PlaybackStatus::Stopped, "Sonvale Ambient Sounds", 0.6, false}));
  shell_.from_interface(kUiMixEmpty, "false");
  shell_.from_interface(kUiPresets, R"({"presets":[{"id":"a","name":"晨雾"}],"selectedId":"a"})");
  shell_.from_interface(kUiMixPreset, R"("a")");
  EXPECT_EQ(last_shown().title, "晨雾");
  shell_.from_interface(kUiLanguage, R"("fr")");
  shell_.from_interface(kUiMixPreset, "null");
  EXPECT_EQ(last_shown().title, "Sonvale Ambient Sounds");
  shell_.from_interface(kUiLanguage, R"("zh")");
  EXPECT_EQ(last_shown().title, "Sonvale 环境音");
}

TEST(MediaControlsLanguage, BeforeThePageSpeaksTheTitleIsInTheHostsLanguage) {
  Speaking english(Language::en);
  FakeShell shell;
  auto record = std::make_shared<FakeMediaBackend::Record>();
  MediaControls controls(shell, std::make_unique<FakeMediaBackend>(record), [] {}, [] {});
  controls.publish();
  std::lock_guard lock(record->mutex);
  EXPECT_EQ(record->shown.back().title, "Sonvale Ambient Sounds");
}

}  // namespace
}  // namespace sonvale::testing
