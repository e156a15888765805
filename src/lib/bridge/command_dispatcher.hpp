#pragma once
#include <functional>
#include <map>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "threads/worker_pool.hpp"

namespace sonvale {

class Shell;

/// A command's answer: a JSON value, or one plain human-readable failure text.
struct CommandFailure {
  std::string text;
};
using CommandResult = std::variant<nlohmann::ordered_json, CommandFailure>;
/// A command receives the invocation's arguments: the page's "args" object, or an empty
/// object when it sent none.
using CommandHandler = std::function<CommandResult(Shell&, const nlohmann::ordered_json& args)>;
using CommandReply = std::function<void(CommandResult)>;

/// Host commands invoked by the interface by name. Names are compared exactly and
/// case-sensitively; each invocation runs on the worker pool, off the event loop.
class CommandDispatcher {
 public:
  explicit CommandDispatcher(std::size_t threads = 2);

  void add(std::string name, CommandHandler handler);
  /// A command that takes no arguments.
  void add(std::string name, std::function<CommandResult(Shell&)> handler);
  bool has(const std::string& name) const;

  /// Runs the command off the calling thread and passes its answer to `reply` (on a
  /// worker thread). An unknown name is answered at once with a failure.
  void dispatch(const std::string& name, Shell& shell, CommandReply reply);
  void dispatch(const std::string& name, Shell& shell, nlohmann::ordered_json args, CommandReply reply);

 private:
  std::map<std::string, CommandHandler> handlers_;
  WorkerPool pool_;
};

}  // namespace sonvale
