/*
 * Checks a server's certificate against the authorities of one PEM file. The constructor decodes
 * the file's certificate blocks into a store in memory and builds a chain engine with that store
 * as its exclusive root; problem_with has the engine build a chain and turns its trust status into
 * a text, or into nothing when the chain holds.
 */
#include "sounds/winhttp_certificates.hpp"

#include <cstddef>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "files/file_system.hpp"

namespace sonvale {

namespace {

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// The DER bytes of each certificate block of a PEM text.
std::vector<std::vector<BYTE>> certificates_of(const std::string& pem) {
  std::vector<std::vector<BYTE>> found;
  for (std::size_t at = pem.find(kBegin); at != std::string::npos; at = pem.find(kBegin, at + 1)) {
    const std::size_t end = pem.find(kEnd, at);
    if (end == std::string::npos) break;
    const std::string block = pem.substr(at, end + kEnd.size() - at);
    // The first call, with no buffer, only asks for the decoded size; the second fills the buffer.
    // A block that does not decode is skipped and the search goes on.
    DWORD size = 0;
    if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr))
      continue;
    std::vector<BYTE> der(size);
    if (CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                             &size, nullptr, nullptr))
      found.push_back(std::move(der));
  }
  return found;
}

}  // namespace

PinnedAuthorities::PinnedAuthorities(const std::string& pem_file) {
  std::ifstream in(files::path_from_utf8(pem_file), std::ios::binary);
  std::stringstream pem;
  pem << in.rdbuf();
  store_ = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (store_ == nullptr) throw std::runtime_error(files::os_error_text(files::last_os_error()));
  int added = 0;
  for (const std::vector<BYTE>& der : certificates_of(pem.str())) {
    added += CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                              CERT_STORE_ADD_REPLACE_EXISTING, nullptr)
                 ? 1
                 : 0;
  }
  // A file that cannot be opened gives an empty text and ends here too. The store is closed by
  // hand because no destructor runs when a constructor throws.
  if (added == 0) {
    CertCloseStore(store_, 0);
    throw std::runtime_error("no certificate authority in " + pem_file);
  }
  // Chains end at these authorities alone. The size is Windows 7's, without the later
  // exclusive flags, which Wine does not accept yet and which are not needed here.
  CERT_CHAIN_ENGINE_CONFIG config{};
  config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, dwExclusiveFlags);
  config.hExclusiveRoot = store_;
  if (!CertCreateCertificateChainEngine(&config, &engine_)) {
    // Read before the store is closed, since that call may change the last error.
    const int error = files::last_os_error();
    CertCloseStore(store_, 0);
    throw std::runtime_error(files::os_error_text(error));
  }
}

PinnedAuthorities::~PinnedAuthorities() {
  CertFreeCertificateChainEngine(engine_);
  CertCloseStore(store_, 0);
}

std::optional<std::string> PinnedAuthorities::problem_with(PCCERT_CONTEXT server) const {
  LPSTR server_auth = const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH);
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = &server_auth;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  // The certificate's own store is passed along so that intermediates found there can link it to a
  // pinned root. The host name plays no part in this check.
  if (!CertGetCertificateChain(engine_, server, nullptr, server->hCertStore, &para, 0, nullptr, &chain))
    return "unable to build the certificate chain";
  const DWORD status = chain->TrustStatus.dwErrorStatus;
  CertFreeCertificateChain(chain);
  if (status == CERT_TRUST_NO_ERROR) return std::nullopt;
  // The status is a set of bits and the first match wins: an expired certificate from an unknown
  // authority (0x01 and 0x20, so 0x21) is reported as an issuer problem.
  if (status & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN))
    return "unable to get local issuer certificate";
  if (status & CERT_TRUST_IS_NOT_TIME_VALID) return "certificate has expired or is not yet valid";
  return "certificate chain is not trusted (status " + std::to_string(status) + ")";
}

}  // namespace sonvale
