// The page's two PioneerRx commands. Each runs as a task of its own, resolves with
// PioneerRx's answer body as text, whatever its status, and rejects with a text.
// Requests go over https only. A failed or unwelcome exchange is logged
// (exchange_log.hpp).
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::pioneer_api {

// {apiKey, privateKey, baseUrl}: a request signed now with the shared key apiKey,
// privateKey as prx-api-key, posted with an empty body to
// {origin of baseUrl}/api/enterprise/IsAuthenticated. The page counts "true" as a
// passed test. Logged unless the status is 2xx and the trimmed answer "true".
commands::CommandResult test_pioneer_connection(const commands::ArgReader& args);

// {requestUrl, payloadString, headers}: posts payloadString unchanged, with the
// page's three prx- headers and Content-Type application/json, to requestUrl,
// which must lie on the origin of the saved PioneerRx API URL. Logged on a
// failure, a status outside 2xx, or a JSON object answer with a non-blank
// "errorMessage" text.
commands::CommandResult handle_pioneer_api_request(const commands::ArgReader& args);

}  // namespace ve::pioneer_api
