#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address + undefined sanitizers) in a build
# folder of their own and runs each one for a bounded time.
#
#   scripts/fuzz.sh                 every target, FUZZ_SECONDS (default 60) each
#   scripts/fuzz.sh fuzz_gzip ...   only the named targets
#
# Environment: FUZZ_SECONDS, FUZZ_BUILD (default build-fuzz), JOBS, FUZZ_CMAKE_ARGS (extra
# options of the first configure, e.g. -DVERDAN_WERROR=ON).
# Inputs that crash or hang are kept as <build>/fuzz/findings/<target>-crash-* etc.;
# the corpus a run grows stays in <build>/fuzz/work/<target> (not committed).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
FUZZ_BUILD=${FUZZ_BUILD:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
JOBS=${JOBS:-$(nproc)}

if [ ! -f "$FUZZ_BUILD/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERDAN_FUZZ=ON ${FUZZ_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$FUZZ_BUILD" -j "$JOBS" --target fuzz_all fuzz_seed_corpus

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}

out="$FUZZ_BUILD/fuzz"
mkdir -p "$out/findings" "$out/seeds"
"$out/fuzz_seed_corpus" "$out/seeds"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi


failed=()
for t in "${targets[@]}"; do
  work="$out/work/$t"
  mkdir -p "$work" "$out/seeds/$t" "fuzz/corpus/$t"
  echo "fuzz: $t for ${FUZZ_SECONDS}s"
  start=$(date +%s)
  if ! "$out/$t" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
         -artifact_prefix="$out/findings/$t-" "$work" "$out/seeds/$t" "fuzz/corpus/$t" \
         > "$out/$t.log" 2>&1; then
    failed+=("$t")
    tail -n 60 "$out/$t.log"
  fi
  echo "fuzz: $t done in $(( $(date +%s) - start ))s, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$t.log" | grep -o '[0-9]*$' || echo '?') runs"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (inputs under $out/findings/)"
  exit 1
fi
echo "fuzz: no findings"
