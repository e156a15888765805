// The program's one tray: built by the start-up step and reached by the window events.
#include <atomic>
#include <stdexcept>

#include "serving/document_server.hpp"
#include "serving/embedded_file.hpp"
#include "tray/tray.hpp"
#include "tray/tray_controller.hpp"
#include "tray/tray_texts.hpp"

namespace sonvale {
namespace {

std::atomic<Tray*> the_tray{nullptr};

// The icon is the document's own emblem, the same bytes as "/favicon.png".
TrayIconSpec tray_icon_spec() {
  TrayIconSpec spec;
  spec.id = tray_text::kTrayId;
  const DocumentServer document(embedded_interface(), [](const std::string&) {});
  auto served = document.serve("/favicon.png");
  if (!served || served->path != "favicon.png") throw std::runtime_error("the tray image favicon.png is missing");
  spec.png = std::move(served->body);
  return spec;
}

}  // namespace

void build_tray(Shell& shell) {
  auto backend = shell.create_tray_backend();
  if (!backend) throw std::runtime_error("this desktop offers no tray icon");
  auto tray = std::make_unique<Tray>(shell, std::move(backend));
  tray->build(tray_icon_spec());
  // The tray serves the program until it ends.
  the_tray.store(tray.release(), std::memory_order_release);
}

void refresh_window_item(Shell&) {
  if (Tray* tray = the_tray.load(std::memory_order_acquire)) tray->refresh_window_item();
}

bool tray_holds_icon(Shell&) {
  Tray* tray = the_tray.load(std::memory_order_acquire);
  return tray && tray->icon_held();
}

void choose_tray_item(Shell&, const char* item_id) {
  if (Tray* tray = the_tray.load(std::memory_order_acquire)) tray->handle_menu_choice(item_id);
}

}  // namespace sonvale
