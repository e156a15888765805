/*
 * Gathers the window's shape, the embedded page, the commands and the handlers into one AppSetup,
 * which the shell then runs. Nothing here touches a window or a thread until the shell calls
 * on_ready; that step then hooks up the page's language, the clean-up of leftovers, the tray and
 * the media controls. The window's title is fixed when the setup is made, and later language
 * events replace it.
 */
#include "app/app_setup.hpp"

#include <thread>

#include "app/app_config.hpp"
#include "app/app_requests.hpp"
#include "app/leftovers.hpp"
#include "app/window_commands.hpp"
#include "app/window_events.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/tray_contract.hpp"
#include "media_controls/media_controls.hpp"
#include "my_sounds/my_sound_commands.hpp"
#include "sounds/sound_commands.hpp"
#include "texts/host_texts.hpp"
#include "tray/tray.hpp"

namespace sonvale {

void follow_page_language(Shell& shell) {
  shell.events().listen(kUiLanguage, [&shell](const std::string& payload) {
    const auto language = parse_language_payload(payload);
    // A payload that names no language leaves both the texts and the title as they were.
    if (!language) return;
    // Set before the title is looked up below, or the window would get its title in the previous
    // language.
    set_host_language(*language);
    if (Window* main = shell.window(config::kMainWindowLabel)) main->set_title(std::string(host_text(Text::window_title)));
  });
}

AppSetup make_app_setup() {
  AppSetup setup;
  setup.app_id = std::string(config::kAppId);
  setup.main_window = {std::string(config::kMainWindowLabel), std::string(host_text(Text::window_title)),
                       config::kMainWindowWidth, config::kMainWindowHeight, true,
                       config::kMainWindowMinWidth, config::kMainWindowMinHeight};
  setup.document = embedded_interface();
  setup.commands = std::make_unique<CommandDispatcher>();
  register_sound_commands(*setup.commands);
  register_window_commands(*setup.commands);
  register_my_sound_commands(*setup.commands);
  // The listener and the media callbacks keep a reference to the shell beyond this call, so it
  // must outlive them.
  setup.on_ready = [](Shell& shell) {
    follow_page_language(shell);
    // Off the window's thread: the data directory may sit on a slow disk.
    if (auto data_dir = shell.app_data_dir()) std::thread([dir = *data_dir] { remove_leftovers(dir); }).detach();
    build_tray(shell);
    // The media player's play-pause is the tray's play item, as the desktop action is.
    start_media_controls(
        shell, [&shell] { bring_back_main_window(shell); },
        [&shell] { handle_app_request(shell, AppRequest::TogglePlay); });
  };
  setup.on_window_event = handle_window_event;
  setup.on_request = handle_app_request;
  return setup;
}

}  // namespace sonvale
