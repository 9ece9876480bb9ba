#!/usr/bin/env bash
# Builds the legacy settings fuzz target with clang and libFuzzer into OUT and runs
# it for SECONDS (default 20). clang 16 has what libstdc++ 12's std::expected needs
# but does not announce it, hence the feature macro.
#   fuzz_legacy_settings.sh OUT [SECONDS]
set -euo pipefail
out="$1"; seconds="${2:-20}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
cxx="${VE_FUZZ_CXX:-clang++-16}"
command -v "$cxx" >/dev/null || { echo "$cxx not found (Debian: clang-16 libclang-rt-16-dev)" >&2; exit 1; }
launcher=""; command -v ccache >/dev/null && launcher=ccache

sources=(
  src/json/strict_reader.cpp src/json/found_text.cpp src/text/utf8.cpp src/text/debug_text.cpp
  src/legacy_settings/value_records.cpp src/legacy_settings/custom_db_mapping.cpp
  src/legacy_settings/database_config.cpp src/legacy_settings/value_tree.cpp
  src/legacy_settings/lenient_values.cpp src/legacy_settings/tray_records.cpp
  src/legacy_settings/old_settings.cpp tests/tools/legacy_settings_fuzz.cpp
)
flags=(-std=c++2b -D__cpp_concepts=202002L -Wno-macro-redefined -g -O1 -I"$root"
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

mkdir -p "$out/obj" "$out/corpus"
objects=()
for s in "${sources[@]}"; do
  o="$out/obj/$(echo "$s" | tr / _).o"
  if [ ! -f "$o" ] || [ -n "$(find "$root/$s" "$root/src/json" "$root/src/text" "$root/src/legacy_settings" -newer "$o" -print -quit)" ]; then
    $launcher "$cxx" "${flags[@]}" -c "$root/$s" -o "$o"
  fi
  objects+=("$o")
done
"$cxx" "${flags[@]}" "${objects[@]}" -o "$out/legacy_settings_fuzz"

# A few well-formed files to start from; the corpus grows across runs.
printf '%s' '{"pharmacySoftware":{"default":1},"db":{"host":"h","port":"1","database":"d","user":"u"},"api":{"url":"u"},"loc":["a","b","c","d","e","f","g","h",null,"i",true,false,true,"j","k","l"],"customDbMapping":[["s","t"]],"qr":{"default":{"zip_pos":"3"}}}' >"$out/corpus/desktop"
printf '%s' '{"softwareTpye":"2","newLine":"TRUE","defaults":{"price":"p","CompRxCron":"15","daysCheck":7,"text":"t"}}' >"$out/corpus/tray"
printf '%s' '{"printerType":"t","printSize":"s","printer":"p","company":"c","zip":"1"}' >"$out/corpus/small"

exec "$out/legacy_settings_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus"
