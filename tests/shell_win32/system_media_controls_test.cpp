// The system's media controls as Sonvale drives them, against fakes of the Windows Runtime
// interfaces (Wine has no such controls): what the overlay is told to show, and the
// presses of its buttons passed on to the event loop.
#include "system_media_controls.hpp"

#include <gtest/gtest.h>

#include <winstring.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "com_handler.hpp"
#include "main_thread.hpp"
#include "media_keys.hpp"

namespace sonvale::win32 {
namespace {

using namespace winrt;

// Answers the three IInspectable methods that the Windows Runtime interfaces inherit, so that each
// fake has only its own interface left to write. E_NOTIMPL marks a call the tests do not count on:
// should the player start to use one, it gets a failure, not a made-up value.
template <typename Interface>
class Inspectable : public ComObject<Interface> {
 public:
  explicit Inspectable(const IID& iid) : ComObject<Interface>(iid) {}
  HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }
};

// What the overlay was last told.
struct Shown {
  // Starts as closed, so that reading stopped after construction proves the controls set it.
  MediaPlaybackStatus status = MediaPlaybackStatus::closed;
  // Empty until the matching put_ method is called, which lets a test tell a button that was
  // switched off from one that was left alone.
  std::optional<bool> enabled, play, pause, stop;
  MediaPlaybackType type = MediaPlaybackType::unknown;
  std::wstring title;
  // Counts calls of Update, not titles put, so a title that is sent again without need is noticed.
  int updates = 0;
  // Holds a reference, taken by add_ButtonPressed and given back when FakeControls is destroyed.
  IButtonPressedHandler* handler = nullptr;
  std::optional<INT64> removed;
};

// Writes the title into the test's Shown. It holds a plain reference to that struct, as the other
// fakes that record do, so the Shown must be declared before the controls and outlive them.
class FakeMusic final : public Inspectable<IMusicDisplayProperties> {
 public:
  explicit FakeMusic(Shown& shown) : Inspectable(IID_IMusicDisplayProperties), shown_(shown) {}
  HRESULT STDMETHODCALLTYPE get_Title(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Title(HSTRING value) override {
    UINT32 length = 0;
    // The buffer belongs to the HSTRING, so the text is copied before the call returns. An empty
    // title may come as a null HSTRING, for which this function yields an empty text of length 0.
    const wchar_t* text = WindowsGetStringRawBuffer(value, &length);
    shown_.title.assign(text, length);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AlbumArtist(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AlbumArtist(HSTRING) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Artist(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Artist(HSTRING) override { return E_NOTIMPL; }

 private:
  Shown& shown_;
};

class FakeDisplay final : public Inspectable<ISystemMediaTransportControlsDisplayUpdater> {
 public:
  explicit FakeDisplay(Shown& shown) : Inspectable(IID_ISystemMediaTransportControlsDisplayUpdater), shown_(shown) {}
  HRESULT STDMETHODCALLTYPE get_Type(MediaPlaybackType*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Type(MediaPlaybackType value) override {
    shown_.type = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AppMediaId(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AppMediaId(HSTRING) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Thumbnail(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Thumbnail(IUnknown*) override { return E_NOTIMPL; }
  // Each call makes a new object for the caller to release. Nothing is lost between calls, because
  // what is recorded lives in Shown and not in the object.
  HRESULT STDMETHODCALLTYPE get_MusicProperties(IMusicDisplayProperties** value) override {
    *value = new FakeMusic(shown_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VideoProperties(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ImageProperties(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyFromFileAsync(MediaPlaybackType, IUnknown*, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ClearAll() override { return E_NOTIMPL; }
  // The title is already recorded when it is put, so a test has to check this count as well to
  // know that the change was sent.
  HRESULT STDMETHODCALLTYPE Update() override {
    ++shown_.updates;
    return S_OK;
  }

 private:
  Shown& shown_;
};

// The root of the fakes: the display and music objects are reached from here, and they write to
// the same Shown. A test creates it with new, gives it to SystemMediaControls and releases its own
// reference at the end.
class FakeControls final : public Inspectable<ISystemMediaTransportControls> {
 public:
  explicit FakeControls(Shown& shown) : Inspectable(IID_ISystemMediaTransportControls), shown_(shown) {}
  // remove_ButtonPressed leaves the handler's reference in place, so this is where it is given
  // back.
  ~FakeControls() override {
    if (shown_.handler) shown_.handler->Release();
  }
  HRESULT STDMETHODCALLTYPE get_PlaybackStatus(MediaPlaybackStatus*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_PlaybackStatus(MediaPlaybackStatus value) override { return set(shown_.status, value); }
  HRESULT STDMETHODCALLTYPE get_DisplayUpdater(ISystemMediaTransportControlsDisplayUpdater** value) override {
    *value = new FakeDisplay(shown_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_SoundLevel(INT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsEnabled(boolean value) override { return set(shown_.enabled, value != 0); }
  HRESULT STDMETHODCALLTYPE get_IsPlayEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsPlayEnabled(boolean value) override { return set(shown_.play, value != 0); }
  HRESULT STDMETHODCALLTYPE get_IsStopEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsStopEnabled(boolean value) override { return set(shown_.stop, value != 0); }
  HRESULT STDMETHODCALLTYPE get_IsPauseEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsPauseEnabled(boolean value) override { return set(shown_.pause, value != 0); }
  HRESULT STDMETHODCALLTYPE get_IsRecordEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsRecordEnabled(boolean) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsFastForwardEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsFastForwardEnabled(boolean) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsRewindEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsRewindEnabled(boolean) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsPreviousEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsPreviousEnabled(boolean) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsNextEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsNextEnabled(boolean) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsChannelUpEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsChannelUpEnabled(boolean) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsChannelDownEnabled(boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsChannelDownEnabled(boolean) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ButtonPressed(IButtonPressedHandler* handler, EventRegistrationToken* token) override {
    // As the Windows Runtime does: the handler is taken as the delegate it must be.
    void* as_delegate = nullptr;
    // A successful QueryInterface adds a reference, and that is the one kept in Shown; no further
    // AddRef is needed.
    if (FAILED(handler->QueryInterface(IID_ButtonPressedHandler, &as_delegate))) return E_INVALIDARG;
    shown_.handler = static_cast<IButtonPressedHandler*>(as_delegate);
    // An arbitrary mark, which the button test expects to see again in remove_ButtonPressed.
    token->value = 42;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_ButtonPressed(EventRegistrationToken token) override {
    shown_.removed = token.value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_PropertyChanged(IUnknown*, EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_PropertyChanged(EventRegistrationToken) override { return E_NOTIMPL; }

 private:
  // Field and value have separate types because a bool may be stored into an optional<bool>.
  template <typename Field, typename Value>
  static HRESULT set(Field& field, Value value) {
    field = value;
    return S_OK;
  }
  Shown& shown_;
};

// The event's arguments, carrying nothing but the button that was pressed.
class FakePress final : public Inspectable<ISystemMediaTransportControlsButtonPressedEventArgs> {
 public:
  explicit FakePress(MediaButton button)
      : Inspectable(IID_ISystemMediaTransportControlsButtonPressedEventArgs), button_(button) {}
  HRESULT STDMETHODCALLTYPE get_Button(MediaButton* value) override {
    *value = button_;
    return S_OK;
  }

 private:
  MediaButton button_;
};

// Presses `button` as the system does, from a thread of its own.
void press(IButtonPressedHandler* handler, MediaButton button) {
  // The join makes Invoke finish before press returns, so presses are handed over in the order the
  // test makes them. The sender is null, so the handler must work from the arguments alone.
  std::thread([handler, button] {
    auto* args = new FakePress(button);
    handler->Invoke(nullptr, args);
    args->Release();
  }).join();
}

TEST(SystemMediaControls, TheOverlayShowsThePlayersStateAndTitle) {
  Shown shown;
  auto* fake = new FakeControls(shown);
  // No command callback is given, since this test presses nothing.
  SystemMediaControls controls(fake, {});
  // Offered as a player at once, with nothing to play yet.
  EXPECT_EQ(shown.enabled, true);
  EXPECT_EQ(shown.pause, true);
  EXPECT_EQ(shown.play, false);
  EXPECT_EQ(shown.stop, false);
  EXPECT_EQ(shown.status, MediaPlaybackStatus::stopped);

  struct Case {
    MediaView view;
    MediaPlaybackStatus status;
    std::wstring title;
    // The three cases run in sequence on the same controls, so the count adds up: the first title
    // makes it 1, the same title again leaves it at 1, and the new title makes it 2.
    int updates;  // the title is sent only when it changes
  };
  const Case cases[] = {
      {{PlaybackStatus::Playing, "雨夜", 0.6, true}, MediaPlaybackStatus::playing, L"雨夜", 1},
      {{PlaybackStatus::Paused, "雨夜", 0.6, true}, MediaPlaybackStatus::paused, L"雨夜", 1},
      {{PlaybackStatus::Stopped, "Sonvale 环境音", 0.6, false}, MediaPlaybackStatus::stopped, L"Sonvale 环境音", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view.title + " " + std::to_string(static_cast<int>(c.status)));
    controls.show(c.view);
    EXPECT_EQ(shown.status, c.status);
    EXPECT_EQ(shown.play, c.view.can_play);
    EXPECT_EQ(shown.type, MediaPlaybackType::music);
    EXPECT_EQ(shown.title, c.title);
    EXPECT_EQ(shown.updates, c.updates);
  }
  // The controls are destroyed after this, at the end of the scope, so they need a reference of
  // their own to the fake.
  fake->Release();
}

TEST(SystemMediaControls, ButtonPressesReachTheLoopUntilTheControlsGo) {
  init_main_thread();
  Shown shown;
  auto* fake = new FakeControls(shown);
  std::vector<MediaCommand> received;
  std::vector<bool> on_loop;
  // Held by pointer so that the test can end the controls halfway, while the fake and Shown live
  // on to be examined.
  auto controls = std::make_unique<SystemMediaControls>(fake, [&](MediaCommand command) {
    received.push_back(command);
    on_loop.push_back(on_main_thread());
  });
  ASSERT_NE(shown.handler, nullptr);
  void* agile = nullptr;
  ASSERT_EQ(shown.handler->QueryInterface(IID_AgileObject, &agile), S_OK) << "called from any thread";
  static_cast<IUnknown*>(agile)->Release();

  // Six presses give three commands: next, record and previous have no counterpart in the player
  // and are passed over, while the order of the others is kept.
  for (MediaButton button : {MediaButton::play, MediaButton::next, MediaButton::pause, MediaButton::record,
                             MediaButton::stop, MediaButton::previous})
    press(shown.handler, button);
  drain_main_loop();
  EXPECT_EQ(received, (std::vector<MediaCommand>{MediaCommand::Play, MediaCommand::Pause, MediaCommand::Stop}));
  EXPECT_EQ(on_loop, std::vector<bool>(received.size(), true));

  // A press still on its way when the controls go is dropped; the overlay is left closed.
  press(shown.handler, MediaButton::play);
  // The controls go before the loop is drained, so the press above is still waiting when its
  // receiver disappears; the count must stay at 3.
  controls.reset();
  drain_main_loop();
  EXPECT_EQ(received.size(), 3u);
  // The token returned is the one that add_ButtonPressed gave out.
  EXPECT_EQ(shown.removed, 42);
  EXPECT_EQ(shown.status, MediaPlaybackStatus::closed);
  EXPECT_EQ(shown.enabled, false);
  fake->Release();
}

// Where the system has no such controls (Wine), the window's media keys still work.
TEST(SystemMediaControls, WithoutTheSystemsControlsTheKeysStillReachThePlayer) {
  init_main_thread();
  // A message-only window: the tests run without a display.
  HWND window = CreateWindowExW(0, L"STATIC", L"media", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  auto keys = std::make_shared<MediaKeys>();
  std::vector<MediaCommand> received;
  auto backend = make_media_keys_backend(keys, [window] { return window; });
  // The command handler is published before the view is shown, and the loop is drained before a
  // key is tried.
  backend->publish(MediaView{}, MediaControlsHandlers{[&](MediaCommand command) { received.push_back(command); }, {}});
  backend->show(MediaView{PlaybackStatus::Playing, "雨夜", 0.6, true});
  drain_main_loop();
  // The key is given to handle() directly, without a window message; true means that the key was
  // taken.
  EXPECT_TRUE(keys->handle(APPCOMMAND_MEDIA_PLAY_PAUSE));
  EXPECT_EQ(received, std::vector<MediaCommand>{MediaCommand::PlayPause});
  // The backend's callable returns the window, so the backend goes first.
  backend.reset();
  DestroyWindow(window);
}

}  // namespace
}  // namespace sonvale::win32
