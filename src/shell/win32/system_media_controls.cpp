/*
 * Connects one window to the system's media overlay in both directions. A button press arrives in
 * the handler, is turned into a command and posted to the main thread, where the sink runs if the
 * controls still live. Playback state and title go the other way, straight from the caller to the
 * overlay. The two directions share no data: presses depend only on a listener held jointly by the
 * controls and the handler, which is why a late press finds valid memory. The runtime's functions
 * must have been found before a string or factory can be made, so creation checks for them first.
 */
#include "system_media_controls.hpp"

#include <roapi.h>
#include <winstring.h>

#include <atomic>
#include <utility>

#include "com_handler.hpp"
#include "main_thread.hpp"
#include "wide_text.hpp"

namespace sonvale::win32 {

// What the button handler passes presses to; cut off when the controls go.
struct SystemMediaControls::Listener {
  // Read when the posted press runs, not when the button is pressed, so a press still queued as
  // the controls end is dropped too.
  std::atomic<bool> alive{true};
  CommandSink on_command;
};

namespace {

winrt::MediaPlaybackStatus status_for(PlaybackStatus status) {
  switch (status) {
    case PlaybackStatus::Playing: return winrt::MediaPlaybackStatus::playing;
    case PlaybackStatus::Paused: return winrt::MediaPlaybackStatus::paused;
    case PlaybackStatus::Stopped: break;
  }
  return winrt::MediaPlaybackStatus::stopped;
}

// The buttons' handler. The controls call it on a thread of their own, and may keep it
// past the controls' end: it holds the listener, not the controls.
class ButtonHandler final : public ComObject<winrt::IButtonPressedHandler, IAgileObject> {
 public:
  explicit ButtonHandler(std::shared_ptr<SystemMediaControls::Listener> listener)
      : ComObject(winrt::IID_ButtonPressedHandler, winrt::IID_AgileObject), listener_(std::move(listener)) {}

  HRESULT STDMETHODCALLTYPE Invoke(winrt::ISystemMediaTransportControls*,
                                   winrt::ISystemMediaTransportControlsButtonPressedEventArgs* args) override {
    winrt::MediaButton button{};
    if (!args || FAILED(args->get_Button(&button))) return S_OK;
    const std::optional<MediaCommand> command = command_for_button(button);
    if (!command) return S_OK;
    // The job holds its own share of the listener, so it may outlive both this handler and the
    // controls.
    post_to_main([listener = listener_, command = *command] {
      if (listener->alive && listener->on_command) listener->on_command(command);
    });
    return S_OK;
  }

 private:
  std::shared_ptr<SystemMediaControls::Listener> listener_;
};

// The Windows Runtime's functions, taken from combase.dll as the program runs, so that
// the program needs no library that Windows before 8 lacks.
struct Runtime {
  decltype(&RoGetActivationFactory) get_factory = nullptr;
  decltype(&WindowsCreateString) create_string = nullptr;
  decltype(&WindowsDeleteString) delete_string = nullptr;

  // Looked up once, on the first call. The library is never freed, as the pointers must stay valid
  // until the program ends; if it or a function is not found, the pointer stays null and usable()
  // is false.
  static const Runtime& get() {
    static const Runtime runtime = [] {
      Runtime found;
      if (HMODULE library = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        found.get_factory = entry<decltype(&RoGetActivationFactory)>(library, "RoGetActivationFactory");
        found.create_string = entry<decltype(&WindowsCreateString)>(library, "WindowsCreateString");
        found.delete_string = entry<decltype(&WindowsDeleteString)>(library, "WindowsDeleteString");
      }
      return found;
    }();
    return runtime;
  }
  bool usable() const { return get_factory && create_string && delete_string; }

 private:
  template <typename Function>
  static Function entry(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  }
};

// A string of the Windows Runtime, deleted with its holder.
class Text {
 public:
  // A null value means either that creation failed or that the text is empty, since the runtime
  // represents an empty string as a null handle.
  explicit Text(const std::wstring& text) {
    const Runtime& runtime = Runtime::get();
    if (!runtime.usable() ||
        FAILED(runtime.create_string(text.c_str(), static_cast<UINT32>(text.size()), &value_)))
      value_ = nullptr;
  }
  ~Text() {
    if (value_) Runtime::get().delete_string(value_);
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  HSTRING get() const { return value_; }

 private:
  HSTRING value_ = nullptr;
};

template <typename Interface>
void release(Interface*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

std::optional<MediaCommand> command_for_button(winrt::MediaButton button) {
  switch (button) {
    case winrt::MediaButton::play: return MediaCommand::Play;
    case winrt::MediaButton::pause: return MediaCommand::Pause;
    case winrt::MediaButton::stop: return MediaCommand::Stop;
    default: return std::nullopt;
  }
}

std::unique_ptr<SystemMediaControls> SystemMediaControls::for_window(HWND window, CommandSink on_command) {
  if (!window || !Runtime::get().usable()) return nullptr;
  const Text name(winrt::kControlsClass);
  winrt::ISystemMediaTransportControlsInterop* interop = nullptr;
  if (!name.get() || FAILED(Runtime::get().get_factory(name.get(), winrt::IID_ISystemMediaTransportControlsInterop,
                                                   reinterpret_cast<void**>(&interop))) || !interop)
    return nullptr;
  winrt::ISystemMediaTransportControls* controls = nullptr;
  const HRESULT found =
      interop->GetForWindow(window, winrt::IID_ISystemMediaTransportControls, reinterpret_cast<void**>(&controls));
  release(interop);
  if (FAILED(found) || !controls) return nullptr;
  auto made = std::make_unique<SystemMediaControls>(controls, std::move(on_command));
  // GetForWindow handed over one reference and the constructor added its own; this gives back the
  // first.
  controls->Release();
  return made;
}

SystemMediaControls::SystemMediaControls(winrt::ISystemMediaTransportControls* controls, CommandSink on_command)
    : controls_(controls), listener_(std::make_shared<Listener>()) {
  controls_->AddRef();
  // Set before the handler is registered, because a press may come from another thread as soon as
  // it is.
  listener_->on_command = std::move(on_command);
  controls_->put_IsEnabled(true);
  controls_->put_IsPlayEnabled(false);  // until there is something to play
  controls_->put_IsPauseEnabled(true);
  controls_->put_IsStopEnabled(false);
  controls_->put_PlaybackStatus(winrt::MediaPlaybackStatus::stopped);
  auto* handler = new ButtonHandler(listener_);
  listening_ = SUCCEEDED(controls_->add_ButtonPressed(handler, &token_));
  // The controls hold their own reference once registered; if registering failed, this frees the
  // handler.
  handler->Release();
}

SystemMediaControls::~SystemMediaControls() {
  listener_->alive = false;
  if (listening_) controls_->remove_ButtonPressed(token_);
  // The overlay leaves with the program: nothing is shown as playing once it is gone.
  controls_->put_PlaybackStatus(winrt::MediaPlaybackStatus::closed);
  controls_->put_IsEnabled(false);
  controls_->Release();
}

void SystemMediaControls::show(const MediaView& view) {
  controls_->put_PlaybackStatus(status_for(view.status));
  controls_->put_IsPlayEnabled(view.can_play);
  // The title starts unset, which differs from an empty one: a first view titled "" is still sent,
  // a second returns here.
  if (title_ == view.title) return;
  winrt::ISystemMediaTransportControlsDisplayUpdater* display = nullptr;
  winrt::IMusicDisplayProperties* music = nullptr;
  if (SUCCEEDED(controls_->get_DisplayUpdater(&display)) && display &&
      SUCCEEDED(display->put_Type(winrt::MediaPlaybackType::music)) &&
      SUCCEEDED(display->get_MusicProperties(&music)) && music) {
    const Text title(widen(view.title));
    // A null handle for a title that is not empty means the string could not be made. The title is
    // recorded only after Update succeeds, so after a failure the next call tries again.
    if (title.get() || view.title.empty()) {
      music->put_Title(title.get());
      if (SUCCEEDED(display->Update())) title_ = view.title;
    }
  }
  release(music);
  release(display);
}

}  // namespace sonvale::win32
