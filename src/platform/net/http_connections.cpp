#include "src/platform/net/http_connections.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <array>
#include <cstdlib>
#include <mutex>

namespace ve::platform {
namespace {

// The bundle or folder a lone request would trust: the variable's, else libcurl's built-in one.
const char* trust_location(CURL* easy, const char* variable, CURLINFO built_in) {
  if (const char* named = std::getenv(variable); named && *named) return named;
  char* path = nullptr;
  if (curl_easy_getinfo(easy, built_in, &path) != CURLE_OK) return nullptr;
  return path && *path ? path : nullptr;
}

}  // namespace

struct HttpConnections::Shared {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex store_lock;
  X509_STORE* store = nullptr;

  ~Shared() {
    curl_share_cleanup(share);
    X509_STORE_free(store);
  }

  // Read once; a failed read is tried again by the next connection.
  X509_STORE* trust_store(CURL* easy) {
    const std::lock_guard held(store_lock);
    if (store) return store;
    X509_STORE* fresh = X509_STORE_new();
    if (!fresh) return nullptr;
    const char* file = trust_location(easy, "SSL_CERT_FILE", CURLINFO_CAINFO);
    const char* folder = trust_location(easy, "SSL_CERT_DIR", CURLINFO_CAPATH);
    if ((file && !X509_STORE_load_file(fresh, file)) || (folder && !X509_STORE_load_path(fresh, folder))) {
      X509_STORE_free(fresh);
      return nullptr;
    }
    // As libcurl sets up its own store: chains may end at any trusted certificate.
    X509_STORE_set_flags(fresh, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    store = fresh;
    return store;
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Shared*>(self)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<Shared*>(self)->locks[data].unlock(); }

  static CURLcode use_store(CURL* easy, void* ssl_context, void* self) {
    X509_STORE* trusted = static_cast<Shared*>(self)->trust_store(easy);
    if (!trusted) return CURLE_SSL_CACERT_BADFILE;
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context), trusted);
    return CURLE_OK;
  }
};

HttpConnections::HttpConnections() : shared_(std::make_unique<Shared>()) {}

HttpConnections::~HttpConnections() = default;

void HttpConnections::attach(void* handle) {
  CURL* easy = static_cast<CURL*>(handle);
  // Made at the first request, once the HTTP client has set libcurl up.
  if (!shared_->share && (shared_->share = curl_share_init())) {
    CURLSH* share = shared_->share;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Shared::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, shared_.get());
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  if (shared_->share) curl_easy_setopt(easy, CURLOPT_SHARE, shared_->share);
  // Only where the TLS library takes a store of ours does libcurl stop reading its own.
  if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &Shared::use_store) != CURLE_OK) return;
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, shared_.get());
  curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
}

}  // namespace ve::platform
