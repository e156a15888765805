#pragma once
// The host's view of the desktop shell: what product logic may ask of the running
// program. Backends (GTK on Linux) implement it; nothing here names a platform.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonvale {

// Only named: the contract does not depend on the parts built on it. The backends that
// implement it, and the callers of the factories below, include their headers.
class EventBus;
class MediaControlsBackend;
class TrayBackend;

/// A top-level window. Questions may be asked from any thread and answer from state the
/// backend keeps current; none means the question failed. Requests may also come from
/// any thread; the backend carries them out on the event loop (at once when made there,
/// so a question asked right after a request sees its effect), and a failed request is
/// ignored.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::optional<bool> is_visible() const = 0;
  virtual std::optional<bool> is_minimised() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void unminimise() = 0;
  /// Minimises the window; it stays listed by the desktop (dock, taskbar, window switcher).
  virtual void minimise() = 0;
  virtual void focus() = 0;
  /// The title the desktop shows for the window (its title bar, the window switcher).
  virtual void set_title(std::string title) = 0;
};

enum class WindowEvent {
  CloseRequested,
  Resized,  // includes minimising and restoring
  Focused,  // gained or lost
  ScaleFactorChanged,
  ThemeChanged,
  Moved,
  Destroyed,
  FileDrop,
  Covered,    // wholly hidden behind other windows (only where the desktop can tell)
  Uncovered,  // partly or wholly in sight again
};

/// What the desktop asks of the running program from outside: starting the program
/// again asks for the window, a desktop-entry action for the window or for play/pause.
enum class AppRequest { ShowWindow, TogglePlay };

/// The running application, as commands, listeners and start-up steps receive it.
class Shell {
 public:
  virtual ~Shell() = default;

  /// The window with this label, or null when none exists.
  virtual Window* window(std::string_view label) = 0;

  /// Events to and from every listener, host-side and page-side.
  virtual EventBus& events() = 0;

  /// The per-user application data directory; none when it cannot be determined.
  virtual std::optional<std::filesystem::path> app_data_dir() const = 0;

  /// Where the sound library shipped with the program lies (read-only, beside the
  /// program); none when the program cannot tell. The folder holds a library only when
  /// the library's marker is in it: a build that carries none has nothing there.
  virtual std::optional<std::filesystem::path> shipped_sounds_dir() const = 0;

  /// Ends the event loop; the process then writes its stores and exits with `code`.
  /// Callable from any thread.
  virtual void exit(int code) = 0;

  /// Runs `task` on the event loop thread (soon, not now). Callable from any thread.
  virtual void run_on_main(std::function<void()> task) = 0;

  /// The desktop's notification-area icon; null where the platform offers none.
  virtual std::unique_ptr<TrayBackend> create_tray_backend() = 0;

  /// Shows the desktop's own dialog for choosing audio files, over the main window, and
  /// passes the chosen files to `done` (none when the user cancels), on the event loop.
  /// Callable from any thread. Where the platform has no such dialog `done` receives
  /// nothing at all, at once.
  using ChosenFiles = std::optional<std::vector<std::filesystem::path>>;
  virtual void choose_audio_files(std::function<void(ChosenFiles)> done) { done(std::nullopt); }

  /// The files of the last drop on the main window, handed over once; none where the
  /// platform does not tell them. Callable from any thread.
  virtual std::vector<std::filesystem::path> take_dropped_files() { return {}; }

  /// The player the desktop's media controls and media keys talk to; null where the
  /// platform offers none.
  virtual std::unique_ptr<MediaControlsBackend> create_media_controls_backend() = 0;
};

}  // namespace sonvale
