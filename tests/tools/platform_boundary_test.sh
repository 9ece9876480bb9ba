#!/usr/bin/env bash
# The system's code reaches the operating system and outside libraries only through
# src/platform/. Outside it, a file of src/ or of the app's config/ may include the
# project's own headers, the C++ library's (no dot, no slash in the name) and the
# JSON and formatting libraries the whole tree shares; any other header is refused
# unless the layer below is named here as the one that wraps it. The build-time
# tools under config/embed/ and config/icons/ are not part of the app.
# usage: SOURCE_ROOT
set -uo pipefail
cd "$1" || exit 2

# path prefix, then the headers (an extended regex) it wraps for the rest of the tree
allowed='
src/sqlite/sqlite.cpp           ^sqlite3\.h$
src/text/crypto.cpp             ^openssl/
src/sftp/                       ^libssh2(_sftp)?\.h$
src/db/sql_server/              ^(sql|sqlext|odbcss)\.h$
src/json/strict_reader.cpp      ^emmintrin\.h$
config/asset_table.cpp          ^brotli/
config/access_list.cpp          ^fnmatch\.h$
'

found="$(grep -rnE '^\s*#\s*include\s*[<"]' src config --include='*.cpp' --include='*.hpp' --include='*.h' |
  grep -vE '^(src/platform/|config/embed/|config/icons/)' |
  awk -v allowed="$allowed" '
    BEGIN { n = split(allowed, rows, "\n")
            for (i = 1; i <= n; i++) if (split(rows[i], f, " ") == 2) { prefix[++k] = f[1]; wraps[k] = f[2] } }
    { split($0, at, ":"); file = at[1]
      header = $0; sub(/^[^#]*#[ \t]*include[ \t]*[<"]/, "", header); sub(/[>"].*/, "", header)
      quoted = $0 ~ /include[ \t]*"/
      # The project names its headers from the root, or by the generated build settings.
      if (quoted && (header ~ /^(src|config)\// || header == "build_settings.hpp")) next
      if (!quoted && header !~ /[.\/]/) next
      if (header ~ /^(nlohmann|fmt)\//) next
      for (i = 1; i <= k; i++) if (index(file, prefix[i]) == 1 && header ~ wraps[i]) next
      print file ":" at[2] ": <" header "> belongs behind src/platform/" }')"
[ -z "$found" ] || echo "$found"
count=$(grep -c . <<<"$found" || true)
echo "$count headers from outside the project included outside src/platform/"
[ "$count" -eq 0 ]
