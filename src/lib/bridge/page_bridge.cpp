/*
 * Answers the page's JSON messages, sorted by their kind: emit goes to the event bus, invoke to
 * the command dispatcher, facility to stores, paths and the link opener. Replies carry the
 * message's id, so the page can match answers that arrive out of order: commands that are found
 * answer from the worker pool and store.save from the stores' writer thread, while the other
 * facilities answer before handle returns. An emit gets no reply, nor does a message of an unknown
 * kind.
 */
#include "bridge/page_bridge.hpp"

#include <stdexcept>
#include <variant>

#include "bridge/command_dispatcher.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/link_opener.hpp"
#include "files/file_system.hpp"
#include "shell.hpp"
#include "storage/json_store.hpp"

namespace sonvale {

using Json = nlohmann::ordered_json;

namespace {

std::string reply_ok(const Json& id, Json value) {
  Json message{{"kind", "reply"}, {"id", id}, {"ok", true}, {"value", std::move(value)}};
  // Invalid UTF-8 in the value, for instance from a file name, is replaced; dump would throw on it
  // by default.
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string reply_error(const Json& id, const std::string& text) {
  Json message{{"kind", "reply"}, {"id", id}, {"ok", false}, {"error", text}};
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The returned reference points into args, so it lives only as long as they do.
const std::string& string_arg(const Json& args, const char* name) {
  const auto it = args.find(name);
  if (it == args.end() || !it->is_string()) throw std::runtime_error(std::string("missing argument ") + name);
  return it->get_ref<const std::string&>();
}

}  // namespace

PageBridge::PageBridge(Shell& shell, CommandDispatcher& commands, StoreRegistry& stores, OpenLink open_link)
    : shell_(shell), commands_(commands), stores_(stores), open_link_(std::move(open_link)) {}

std::string PageBridge::event_message(const std::string& event, const std::string& payload_json) {
  // The payload is spliced in as it stands: it is already JSON text.
  return "{\"kind\":\"event\",\"event\":" + Json(event).dump(-1, ' ', false, Json::error_handler_t::replace) +
         ",\"payload\":" + payload_json + "}";
}

void PageBridge::handle(std::string_view message_json, SendToPage send) {
  // Text that is not JSON comes back as a discarded value instead of an exception, and is dropped
  // without a reply.
  const Json message = Json::parse(message_json, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded() || !message.is_object()) return;
  const auto kind = message.find("kind");
  if (kind == message.end() || !kind->is_string()) return;
  // Null when the page sent none; a reply then carries a null id.
  const Json id = message.value("id", Json());

  if (*kind == "emit") {
    const auto event = message.find("event");
    if (event == message.end() || !event->is_string()) return;
    const auto payload = message.find("payload");
    shell_.events().emit(event->get<std::string>(), payload == message.end() ? "null" : payload->dump());
  } else if (*kind == "invoke") {
    const auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) {
      send(reply_error(id, "invalid command"));
      return;
    }
    Json args = message.value("args", Json::object());
    if (!args.is_object()) args = Json::object();
    // The callback can run after this call has returned, so it holds its own copies of id and
    // send.
    commands_.dispatch(cmd->get<std::string>(), shell_, std::move(args), [id, send](CommandResult result) {
      if (auto* value = std::get_if<Json>(&result))
        send(reply_ok(id, std::move(*value)));
      else
        send(reply_error(id, std::get<CommandFailure>(result).text));
    });
  } else if (*kind == "facility") {
    const auto op = message.find("op");
    const Json args = message.value("args", Json::object());
    // Whatever string_arg or facility throws becomes the error text of the reply.
    try {
      if (op == message.end() || !op->is_string() || !args.is_object()) throw std::runtime_error("invalid request");
      if (*op == "store.save") {
        // The disk work happens on the stores' writer thread, which answers.
        stores_.save_later(string_arg(args, "name"), [id, send](std::optional<std::string> error) {
          send(error ? reply_error(id, *error) : reply_ok(id, nullptr));
        });
        return;
      }
      send(reply_ok(id, facility(op->get<std::string>(), args)));
    } catch (const std::exception& error) {
      send(reply_error(id, error.what()));
    }
  }
}

Json PageBridge::facility(const std::string& op, const Json& args) {
  if (op == "store.load") {
    // A file that could not be read was kept aside; the page says so, once.
    const auto store = stores_.open(string_arg(args, "name"));
    if (auto aside = store->take_kept_aside()) return Json{{"kept_aside", files::path_to_utf8(*aside)}};
    return nullptr;
  }
  if (op == "store.get" || op == "store.set") {
    const std::string& name = string_arg(args, "name");
    // Only looks for a store that is already open, so store.load has to come first.
    const auto store = stores_.find(name);
    if (!store) throw std::runtime_error("store not loaded: " + name);
    if (op == "store.get") {
      auto value = store->get(string_arg(args, "key"));
      // The exists flag tells a stored null from a missing key.
      return value ? Json{{"exists", true}, {"value", std::move(*value)}} : Json{{"exists", false}};
    }
    const auto value = args.find("value");
    // A request without a value stores null under the key.
    store->set(string_arg(args, "key"), value == args.end() ? Json() : *value);
    return nullptr;
  }
  if (op == "path.appDataDir") {
    const auto dir = shell_.app_data_dir();
    if (!dir) throw std::runtime_error("unknown path");
    return files::path_to_utf8(*dir);
  }
  if (op == "path.join") {
    const auto parts = args.find("parts");
    if (parts == args.end() || !parts->is_array()) throw std::runtime_error("missing argument parts");
    std::filesystem::path joined;
    for (const auto& part : *parts) {
      if (!part.is_string()) throw std::runtime_error("path parts must be text");
      joined /= files::path_from_utf8(part.get<std::string>());
    }
    // Works on the text alone: on Linux the parts "/data", "a", "..", "b" give "/data/b", whether
    // or not those folders exist.
    return files::path_to_utf8(joined.lexically_normal());
  }
  if (op == "opener.open") {
    const std::string& url = string_arg(args, "url");
    if (!is_openable_link(url)) throw std::runtime_error("only http and https links can be opened");
    open_link_(url);
    return nullptr;
  }
  throw std::runtime_error("unknown operation " + op);
}

}  // namespace sonvale
