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
expect 'plugin:sql|select' '{"db":"sqlite:verudoraz-evoruduz.db","query":"SELECT count(*) AS n FROM _migrations","values":[]}' 'resolve [{"n":7}]'
# A second start finds every migration applied and the file where the first put it.
[ -f "$home/.local/share/com.rerovezavivu.verudoraz-evoruduz/verudoraz-evoruduz.db" ] || { echo "FAIL no database file"; failures=$((failures + 1)); }
expect 'plugin:sql|select' '{"db":"sqlite:verudoraz-evoruduz.db","query":"SELECT count(*) AS n FROM _migrations","values":[]}' 'resolve [{"n":7}]'

# While another instance holds this HOME, the call is handed to it and the tool ends cleanly.
app_dir="$home/.local/share/com.rerovezavivu.verudoraz-evoruduz"
coproc HOLDER { python3 -u -c '
import fcntl, os, socket, sys
d = sys.argv[1]
lock = open(os.path.join(d, "instance.lock"), "w")
fcntl.flock(lock, fcntl.LOCK_EX)
path = os.path.join(d, "instance.sock")
if os.path.exists(path): os.unlink(path)
server = socket.socket(socket.AF_UNIX)
server.bind(path)
server.listen(1)
server.settimeout(15)
print("holding", flush=True)
conn, _ = server.accept()
while conn.recv(4096): pass
conn.sendall(b"ok")
conn.close()
' "$app_dir"; }
holder_pid=$HOLDER_PID
read -r -t 10 ready <&"${HOLDER[0]}"
if [ "$ready" != "holding" ]; then
  echo "FAIL the stand-in instance did not start"; failures=$((failures + 1))
else
  second="$(HOME="$home" XDG_DATA_HOME= XDG_RUNTIME_DIR= "$invoke" is_dev_mode '{}' 2>&1)"; status=$?
  second="$(printf '%s\n' "$second" | tail -n 1)"
  if [ "$status" -ne 3 ] || [ "$second" != "another instance runs in this HOME" ]; then
    echo "FAIL a second instance"; echo "  wanted: status 3, another instance runs in this HOME"
    echo "  got:    status $status, $second"; failures=$((failures + 1))
  fi
fi
wait "$holder_pid" 2>/dev/null

[ "$failures" -eq 0 ] && echo "invoke: all cases passed"
exit $((failures > 0))
