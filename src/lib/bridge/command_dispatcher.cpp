/*
 * Looks up commands by name and runs them on a worker pool, so the answer arrives on a worker
 * thread, except for an unknown name, which is answered on the caller's. The map has no lock: add
 * every command before the first dispatch.
 */
#include "bridge/command_dispatcher.hpp"

#include <exception>

namespace sonvale {

CommandDispatcher::CommandDispatcher(std::size_t threads) : pool_(threads) {}

void CommandDispatcher::add(std::string name, CommandHandler handler) { handlers_[std::move(name)] = std::move(handler); }

void CommandDispatcher::add(std::string name, std::function<CommandResult(Shell&)> handler) {
  add(std::move(name), [handler = std::move(handler)](Shell& shell, const nlohmann::ordered_json&) { return handler(shell); });
}

bool CommandDispatcher::has(const std::string& name) const { return handlers_.count(name) != 0; }

void CommandDispatcher::dispatch(const std::string& name, Shell& shell, CommandReply reply) {
  dispatch(name, shell, nlohmann::ordered_json::object(), std::move(reply));
}

void CommandDispatcher::dispatch(const std::string& name, Shell& shell, nlohmann::ordered_json args, CommandReply reply) {
  auto it = handlers_.find(name);
  if (it == handlers_.end()) {
    reply(CommandFailure{"command " + name + " not found"});
    return;
  }
  // The task owns its handler, arguments and reply but only refers to the shell, which must
  // outlive it.
  pool_.post([handler = it->second, &shell, args = std::move(args), reply = std::move(reply)] {
    try {
      reply(handler(shell, args));
    } catch (const std::exception& error) {
      reply(CommandFailure{error.what()});
    }
  });
}

}  // namespace sonvale
