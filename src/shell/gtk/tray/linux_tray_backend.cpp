/*
 * Shows the tray icon in one of two ways: as a StatusNotifierItem on the session bus, or as an
 * XEmbed icon when there is no bus, the item cannot be created or no host shows it. create_icon
 * builds both with their menus, and the item's hosted callback then switches the XEmbed icon on
 * and off. Later changes to menu, tooltip and items are posted to the main loop, where the views
 * are used. Each change in hosting, visibility or embedding passes through report_held, which
 * tells the handlers whether the icon has a place.
 */
#include "linux_tray_backend.hpp"

#include <gtk/gtk.h>

#include <stdexcept>
#include <string>

#include "dbus_menu_view.hpp"
#include "gtk_menu_view.hpp"
#include "main_thread.hpp"
#include "status_notifier_item.hpp"
#include "xembed_tray_icon.hpp"

namespace sonvale::gtk {
namespace {

// Given to both DbusMenuView and StatusNotifierItem; the two must agree, or the item would point
// hosts to a path without a menu.
constexpr const char* kMenuPath = "/MenuBar";

// Returns a reference the caller owns, or throws.
GdkPixbuf* decode_png(const std::vector<unsigned char>& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  GdkPixbuf* pixbuf = nullptr;
  if (loader && gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) &&
      gdk_pixbuf_loader_close(loader, &error)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns the pixbuf it returns, so an extra reference is needed before the loader is
    // released.
    if (pixbuf) g_object_ref(pixbuf);
  }
  // Copied before g_clear_error frees the message. Without a GError the general text stands in.
  std::string reason = error ? error->message : "not an image";
  g_clear_error(&error);
  if (loader) g_object_unref(loader);
  if (!pixbuf) throw std::runtime_error("cannot decode the tray image: " + reason);
  return pixbuf;
}

// Requires exactly four bytes per pixel: a 16 by 16 image must bring 1024. The cast makes the
// product a size_t, so large dimensions do not overflow int. g_bytes_new copies the pixels, so the
// pixbuf does not depend on the image afterwards.
GdkPixbuf* pixbuf_from(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    throw std::runtime_error("cannot decode the tray image: no pixels");
  GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height,
                                                image.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

RgbaImage rgba_of(GdkPixbuf* pixbuf) {
  RgbaImage image{gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), {}};
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Rows may be padded, so the row offset uses the stride and not width times channels. With 3
      // channels, a width of 5 and a stride of 16, the pixel at x 2, y 1 starts at 16 + 6 = 22.
      // Images without alpha become fully opaque.
      const guchar* pixel = data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * channels;
      image.pixels.insert(image.pixels.end(), {pixel[0], pixel[1], pixel[2], channels == 4 ? pixel[3] : guchar(255)});
    }
  }
  return image;
}

class LinuxTrayBackend final : public TrayBackend {
 public:
  ~LinuxTrayBackend() override {
    if (image_) g_object_unref(image_);
  }

  void create_icon(const TrayIconSpec& spec, std::shared_ptr<const TrayMenu> menu, TrayHandlers handlers) override {
    // PNG data takes precedence; the raw pixels count only when there is none. Either way image_
    // holds a reference that the destructor drops.
    image_ = spec.png.empty() ? pixbuf_from(spec.image) : decode_png(spec.png);
    handlers_ = std::move(handlers);
    auto choose = [this](const std::string& id) { handlers_.on_menu_choice(id); };
    auto click = [this](const TrayClick& event) { handlers_.on_click(event); };

    // The GTK menu comes first because the XEmbed icon is given its GtkMenu pointer.
    gtk_menu_ = std::make_unique<GtkMenuView>(choose);
    xembed_ = std::make_unique<XembedTrayIcon>(image_, spec.id.c_str(), g_get_application_name(), gtk_menu_->menu(),
                                               click, [this](bool embedded) {
                                                 xembed_embedded_ = embedded;
                                                 report_held();
                                               });
    // dbus_menu_ does not exist yet, so this fills only the GTK menu and stores shown_, from which
    // the D-Bus menu is filled further down.
    show_menu(std::move(menu));
    xembed_->set_tooltip(spec.tooltip);

    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
      // No session bus: the old-style tray is all there is.
      g_clear_error(&error);
      show_xembed(true);
      return;
    }
    // Filled before the StatusNotifierItem is created, so a host that learns of the item finds a
    // menu at its path.
    dbus_menu_ = std::make_unique<DbusMenuView>(kMenuPath, choose);
    dbus_menu_->show(shown_);
    try {
      // The hosted callback uses xembed_, which therefore has to exist by now. If the constructor
      // throws, sni_ stays null and the XEmbed icon takes over.
      sni_ = std::make_unique<StatusNotifierItem>(
          bus, spec.id, rgba_of(image_), spec.tooltip, kMenuPath,
          StatusNotifierItem::Callbacks{click, [this] { popup_menu(); },
                                        [this](bool hosted) {
                                          sni_hosted_ = hosted;
                                          show_xembed(!hosted);
                                        }});
    } catch (const std::exception&) {
      show_xembed(true);
    }
    // Drops the reference from g_bus_get_sync; reached after a caught exception as well.
    g_object_unref(bus);
  }

  // The posted work captures this, so the backend must still exist when the loop runs it. The
  // lambda is mutable because the captured menu is moved out of it.
  void set_menu(std::shared_ptr<const TrayMenu> menu) override {
    post_to_main([this, menu = std::move(menu)]() mutable { show_menu(std::move(menu)); });
  }

  void set_tooltip(TrayTooltip tooltip) override {
    post_to_main([this, tooltip = std::move(tooltip)] {
      if (xembed_) xembed_->set_tooltip(tooltip);
      if (sni_) sni_->set_tooltip(tooltip);
    });
  }

  void item_changed(const TrayMenuItem& item) override {
    // Only the address travels: the item is looked up among the shown ones on the
    // loop, where it is alive for as long as its menu is shown, and read afresh there.
    post_to_main([this, key = &item] {
      // The views are null until create_icon has made them, and dbus_menu_ stays null without a
      // session bus.
      if (gtk_menu_) gtk_menu_->update(key);
      if (dbus_menu_) dbus_menu_->update(key);
    });
  }

 private:
  void show_menu(std::shared_ptr<const TrayMenu> menu) {
    shown_ = std::move(menu);
    if (gtk_menu_) gtk_menu_->show(shown_);
    if (dbus_menu_) dbus_menu_->show(shown_);
  }

  void show_xembed(bool visible) {
    // Set before the call, so an embedding callback that arrives during set_visible already sees
    // the new value.
    xembed_visible_ = visible;
    xembed_->set_visible(visible);
    report_held();
  }

  // Held by a watcher that registered the item, or by an old-style tray that embedded
  // the shown fallback icon.
  void report_held() {
    // If the host goes away while nothing embeds the icon, this turns false and is reported; a
    // later embedding turns it true again. If an embedded icon gives way to a host, it stays true
    // and nothing is reported. As held_ starts out false, a tray that was not held from the start
    // is not announced either.
    const bool held = sni_hosted_ || (xembed_visible_ && xembed_embedded_);
    if (held == held_) return;
    held_ = held;
    if (handlers_.on_held) handlers_.on_held(held);
  }

  // Without a position function GTK opens the menu at the pointer. Button 0 means that no mouse
  // button press is named as the cause.
  void popup_menu() {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_menu_popup(gtk_menu_->menu(), nullptr, nullptr, nullptr, nullptr, 0, gtk_get_current_event_time());
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  TrayHandlers handlers_;
  GdkPixbuf* image_ = nullptr;
  std::shared_ptr<const TrayMenu> shown_;
  // Members are destroyed in reverse order, so the XEmbed icon goes before the menu whose pointer
  // it was given, and sni_ goes before both menus.
  std::unique_ptr<GtkMenuView> gtk_menu_;
  std::unique_ptr<DbusMenuView> dbus_menu_;
  std::unique_ptr<XembedTrayIcon> xembed_;
  std::unique_ptr<StatusNotifierItem> sni_;
  bool sni_hosted_ = false;
  bool xembed_visible_ = false;
  bool xembed_embedded_ = false;
  bool held_ = false;
};

}  // namespace

std::unique_ptr<TrayBackend> make_linux_tray_backend() { return std::make_unique<LinuxTrayBackend>(); }

}  // namespace sonvale::gtk
