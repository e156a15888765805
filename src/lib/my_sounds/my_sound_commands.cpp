/*
 * Registers the commands that add, import and remove the user's own sounds. Both ways of adding
 * end in import_files, which gets its paths from the shell, not from the command's arguments, and
 * returns the import's result as JSON. Failures handled here come back as a CommandFailure with a
 * text.
 */
#include "my_sounds/my_sound_commands.hpp"

#include <future>

#include "bridge/command_dispatcher.hpp"
#include "my_sounds/my_sound_import.hpp"
#include "my_sounds/my_sounds_config.hpp"
#include "shell.hpp"
#include "texts/host_texts.hpp"

namespace sonvale {

namespace {

CommandResult import_files(Shell& shell, const std::vector<std::filesystem::path>& files) {
  const auto data_dir = shell.app_data_dir();
  if (!data_dir) return CommandFailure{std::string(host_text(Text::unknown_data_dir))};
  return to_json(import_my_sounds(*data_dir, files, config::kMySoundMaxSize));
}

}  // namespace

void register_my_sound_commands(CommandDispatcher& commands) {
  commands.add("add_my_sounds", [](Shell& shell) -> CommandResult {
    // Commands run on a worker; the dialog runs on the event loop, and this worker waits
    // for the user's choice.
    std::promise<Shell::ChosenFiles> chosen;
    auto answer = chosen.get_future();
    // chosen is captured by reference, which holds because get() below keeps this frame alive
    // until a value is set. The callback has to run exactly once: a second set_value would throw,
    // and without the first this worker would keep waiting.
    shell.choose_audio_files([&chosen](Shell::ChosenFiles files) { chosen.set_value(std::move(files)); });
    const Shell::ChosenFiles files = answer.get();
    if (!files) return CommandFailure{std::string(host_text(Text::no_file_dialog))};
    return import_files(shell, *files);
  });
  commands.add("import_dropped_sounds", [](Shell& shell) -> CommandResult {
    return import_files(shell, shell.take_dropped_files());
  });
  commands.add("remove_my_sound", [](Shell& shell, const nlohmann::ordered_json& args) -> CommandResult {
    const auto file = args.find("file");
    if (file == args.end() || !file->is_string()) return CommandFailure{"missing argument file"};
    const auto data_dir = shell.app_data_dir();
    if (!data_dir) return CommandFailure{std::string(host_text(Text::unknown_data_dir))};
    if (auto error = remove_my_sound(*data_dir, file->get<std::string>())) return CommandFailure{*error};
    return nullptr;
  });
}

}  // namespace sonvale
