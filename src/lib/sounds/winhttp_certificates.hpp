#pragma once
// Trusting the certificate authorities of a PEM file for the pack's server, in place of
// the system's store, where the HTTP client is WinHTTP (which has no such setting).
#include <windows.h>
#include <wincrypt.h>

#include <optional>
#include <string>

namespace sonvale {

class PinnedAuthorities {
 public:
  /// Reads every certificate of the PEM file; throws std::runtime_error with a plain
  /// text when there is none to read.
  explicit PinnedAuthorities(const std::string& pem_file);
  ~PinnedAuthorities();
  PinnedAuthorities(const PinnedAuthorities&) = delete;
  PinnedAuthorities& operator=(const PinnedAuthorities&) = delete;

  /// None when `server` chains up to one of the authorities (and nothing else in the
  /// chain is wrong); otherwise what is wrong with it.
  std::optional<std::string> problem_with(PCCERT_CONTEXT server) const;

 private:
  HCERTSTORE store_ = nullptr;
  HCERTCHAINENGINE engine_ = nullptr;
};

}  // namespace sonvale
