#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sonvale {

class CommandDispatcher;
class EventBus;
class Shell;
class StoreRegistry;

/// Routes the messages of the app's own document to the host: command invocations,
/// events, and the facilities (store, paths, link opener). Every request is answered
/// with a reply message; events are not answered. The shell calls `handle` only for
/// messages from its own document.
///
/// Messages from the page (JSON texts):
///   {"kind":"invoke","id":N,"cmd":NAME,"args":{...}}
///   {"kind":"emit","event":NAME,"payload":JSON}
///   {"kind":"facility","id":N,"op":OP,"args":{...}}  with OP one of store.load,
///     store.get, store.set, store.save, path.appDataDir, path.join, opener.open;
///     store.load answers {"kept_aside":PATH} the first time it finds that an unreadable
///     store file was renamed aside, null otherwise
/// Messages to the page:
///   {"kind":"reply","id":N,"ok":true,"value":JSON} / {"kind":"reply","id":N,"ok":false,"error":TEXT}
///   {"kind":"event","event":NAME,"payload":JSON}
class PageBridge {
 public:
  using SendToPage = std::function<void(std::string message_json)>;
  using OpenLink = std::function<void(const std::string& url)>;

  PageBridge(Shell& shell, CommandDispatcher& commands, StoreRegistry& stores, OpenLink open_link);

  /// Handles one message; `send` may be called later and from another thread.
  void handle(std::string_view message_json, SendToPage send);

  /// The message that carries an event to the page.
  static std::string event_message(const std::string& event, const std::string& payload_json);

 private:
  nlohmann::ordered_json facility(const std::string& op, const nlohmann::ordered_json& args);
  Shell& shell_;
  CommandDispatcher& commands_;
  StoreRegistry& stores_;
  OpenLink open_link_;
};

}  // namespace sonvale
