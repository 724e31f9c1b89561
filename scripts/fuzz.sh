#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`, clang) and runs one of them.
#   scripts/fuzz.sh build                 installs clang if needed and builds every target
#   scripts/fuzz.sh run TARGET SECONDS    runs TARGET on its corpus (seeded from the repository)
# Findings (crash-*, timeout-*, leak-*) land in build/fuzz/findings/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

build() {
  # clang 16: clang 14 cannot compile libstdc++ 12's <ranges>, which the code uses.
  if ! command -v clang++-16 >/dev/null || ! ls /usr/lib/llvm-16/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    apt-get install -y clang-16 libclang-rt-16-dev
  fi
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "${JOBS:-3}"
}

# The seeds of a target: the repository's own files of the kind it reads.
seed() {
  local target=$1 corpus=$2
  mkdir -p "$corpus"
  case $target in
    fuzz_level_table) cp assets/LevelTables/*.json "$corpus"/ ;;
    fuzz_template) find assets/Levels assets/Men assets/Test -maxdepth 2 -name '*.json' -exec cp {} "$corpus"/ \; ;;
    fuzz_scripted_input) cp assets/Test/Input/*.json "$corpus"/ ;;
    fuzz_save_data | fuzz_obj_file | fuzz_plane_cut) cp fuzz/corpus/"${target#fuzz_}"/* "$corpus"/ ;;
    *) echo "unknown target $target" >&2; exit 2 ;;
  esac
}

run() {
  local target=$1 seconds=$2
  local corpus=build/fuzz/corpus/$target findings=build/fuzz/findings/$target
  [ -d "$corpus" ] || seed "$target" "$corpus"
  mkdir -p "$findings"
  build/fuzz/fuzz/"$target" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings"/ -close_fd_mask=1
}

case ${1:-} in
  build) build ;;
  run) run "$2" "$3" ;;
  *) sed -n '2,5p' "$0"; exit 2 ;;
esac
