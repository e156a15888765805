#pragma once
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "serving/document_server.hpp"

namespace sonvale::gtk {

/// The scheme of the app's own document and the scheme that serves the files of the data
/// directory and of the shipped sound library.
inline constexpr const char* kDocumentScheme = "sonvale";
inline constexpr const char* kFileScheme = "sonvale-file";
inline constexpr const char* kDocumentOrigin = "sonvale://localhost";
inline constexpr const char* kDocumentEntry = "sonvale://localhost/index.html";

/// Registers both schemes on the context. The file scheme answers only for regular
/// files inside the folders that `scope_roots` names at the time of each request.
void register_schemes(WebKitWebContext* context, const DocumentServer& document,
                      std::function<std::vector<std::filesystem::path>()> scope_roots);

/// Whether a URI belongs to the app's own document.
bool is_document_uri(const char* uri);

}  // namespace sonvale::gtk
