// What the requests of one poll pass share: live connections (kept open between
// requests, so each one after the first skips the TCP and TLS handshakes), TLS
// sessions, resolved names, and the trust store, read from disk at the first TLS
// connection instead of once per request. Each request keeps its own handle and
// its own time-outs. The trust is the one a lone request gets: the system's roots,
// or the bundle and folder that SSL_CERT_FILE and SSL_CERT_DIR name, read when the
// first connection needs them.
//
// Use it from one thread at a time and drop it at the end of the pass; requests
// that run concurrently each need their own.
#pragma once
#include <memory>

namespace ve::platform {

class HttpConnections {
 public:
  HttpConnections();
  ~HttpConnections();
  HttpConnections(const HttpConnections&) = delete;
  HttpConnections& operator=(const HttpConnections&) = delete;

  // Puts a request's handle (a libcurl easy handle) on the shared cache and store.
  void attach(void* easy);

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace ve::platform
