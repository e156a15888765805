#pragma once
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "serving/document_server.hpp"

namespace sonvale::gtk {

/// The scheme of the app's own document and the scheme that serves data-directory files.
inline constexpr const char* kDocumentScheme = "sonvale";
inline constexpr const char* kFileScheme = "sonvale-file";
inline constexpr const char* kDocumentOrigin = "sonvale://localhost";
inline constexpr const char* kDocumentEntry = "sonvale://localhost/index.html";

/// Registers both schemes on the context. The file scheme answers only for regular
/// files inside the directory that `scope_root` names at the time of each request.
void register_schemes(WebKitWebContext* context, const DocumentServer& document,
                      std::function<std::optional<std::filesystem::path>()> scope_root);

/// Whether a URI belongs to the app's own document.
bool is_document_uri(const char* uri);

}  // namespace sonvale::gtk
