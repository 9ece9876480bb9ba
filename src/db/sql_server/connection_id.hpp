// Ids under which db_connect stores settings: random version-4 UUIDs, lower-case
// hyphenated ("0b7e1c9a-5d2f-4c3e-9a41-2f6d8b0c7e15").
#pragma once
#include <string>

namespace ve::db {

// 16 bytes from the system's cryptographic random source with the RFC 9562 version and
// variant bits set. Throws when that source fails, which leaves the call unanswered by
// an envelope rather than storing settings under a guessable id.
std::string new_connection_id();

}  // namespace ve::db
