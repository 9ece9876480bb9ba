// The page's HTTP client, "plugin:http|...". A request goes out only when its
// URL lies in the scope the access list gives the service.
//   fetch {clientConfig: {method, url, headers: [[name, value]...], data: [bytes] | null,
//          connectTimeout?: ms}}                 -> rid (the request is under way)
//   fetch_send {rid}                              -> {status, statusText, headers, url, rid}
//   fetch_read_body {rid}                         -> [bytes]; the request is then forgotten
//   fetch_cancel {rid}                            -> null
// Every failure rejects with a plain text, but one after which the server may have
// the request (sent, then no complete answer): {message, sent: true}.
#pragma once
#include <memory>

#include "config/access_list.hpp"
#include "src/platform/shell.hpp"

namespace ve::platform {

std::unique_ptr<PageService> make_http_service(config::Scope scope);

}  // namespace ve::platform
