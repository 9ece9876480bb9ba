#!/usr/bin/env bash
# The system's code reaches the operating system and the toolkits only through
# src/platform/. Every header the platform layer takes from the system (all but the
# C++ library's own and the JSON and formatting libraries the whole tree shares) is
# refused in the rest of src/ and in the app's config/; the build-time tools under
# config/embed/ and config/icons/ are not part of the app. usage: SOURCE_ROOT
set -uo pipefail
cd "$1" || exit 2

header_of() { sed -E 's/^[^<]*<([^>]+)>.*/\1/'; }

# The C++ library's headers have neither a dot nor a slash in their names.
wrapped="$(grep -rhE '^\s*#\s*include\s*<' src/platform | header_of | grep -E '[./]' | grep -vE '^(nlohmann|fmt)/' | sort -u)"
[ -n "$wrapped" ] || { echo "no system headers found under src/platform/"; exit 2; }

found="$(grep -rnE '^\s*#\s*include\s*<' src config --include='*.cpp' --include='*.hpp' --include='*.h' |
  grep -vE '^(src/platform/|config/embed/|config/icons/)' |
  awk -v wrapped="$wrapped" '
    BEGIN { n = split(wrapped, list, "\n"); for (i = 1; i <= n; i++) refused[list[i]] = 1 }
    { header = $0; sub(/^[^<]*</, "", header); sub(/>.*/, "", header)
      split($0, at, ":")
      if (header in refused) print at[1] ":" at[2] ": <" header "> belongs behind src/platform/" }')"
[ -z "$found" ] || echo "$found"
count=$(grep -c . <<<"$found" || true)
echo "$(wc -l <<<"$wrapped") system headers kept in src/platform/; $count included elsewhere"
[ "$count" -eq 0 ]
