#!/usr/bin/env bash
# The headless call path end to end, in a fresh HOME: invoke BINARY
set -uo pipefail
invoke="$1"
home="$(mktemp -d)"; trap 'rm -rf "$home"' EXIT
failures=0

expect() {  # expect NAME ARGS WANTED
  local got
  got="$(HOME="$home" XDG_DATA_HOME= XDG_RUNTIME_DIR= "$invoke" "$1" "$2" | grep -E "^(resolve|reject) " | tail -n 1)"
  if [ "$got" != "$3" ]; then
    echo "FAIL $1 $2"; echo "  wanted: $3"; echo "  got:    $got"; failures=$((failures + 1))
  fi
}

expect is_dev_mode '{"appHandle": 1}' 'resolve false'
expect 'is_dev_mode ' '{}' 'reject "Command is_dev_mode  not found"'
expect 'plugin:window|set_size' '{}' 'reject "Command plugin:window|set_size not allowed by ACL"'
expect 'plugin:app|identifier' '{}' 'resolve "com.rerovezavivu.verudoraz-evoruduz"'
expect 'plugin:sql|select' '{"db":"sqlite:verudoraz-evoruduz.db","query":"SELECT count(*) AS n FROM _migrations","values":[]}' 'resolve [{"n":5}]'
# A second start finds every migration applied and the file where the first put it.
[ -f "$home/.local/share/com.rerovezavivu.verudoraz-evoruduz/verudoraz-evoruduz.db" ] || { echo "FAIL no database file"; failures=$((failures + 1)); }
expect 'plugin:sql|select' '{"db":"sqlite:verudoraz-evoruduz.db","query":"SELECT count(*) AS n FROM _migrations","values":[]}' 'resolve [{"n":5}]'

[ "$failures" -eq 0 ] && echo "invoke: all cases passed"
exit $((failures > 0))
