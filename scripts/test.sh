#!/usr/bin/env bash
# Builds every test under AddressSanitizer and UndefinedBehaviorSanitizer and runs them in
# parallel; builds the benchmarks optimised and runs each once; runs each fuzz target briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Libraries include each other only through umbrella headers, and only downwards.
python3 "$root/scripts/check-includes.py" "$root"
jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/quaverline-ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Paths inside the checkout enter the cache relative to the build folder, so a fresh clone in
# another folder finds what an earlier build there compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQD_SANITIZE=ON
cmake --build "$root/build-test" -j "$jobs"

cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQD_BUILD_TESTS=OFF -DQD_BUILD_BENCH=ON
cmake --build "$root/build-bench" -j "$jobs"

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_BUILD_TESTS=OFF -DQD_BUILD_FUZZ=ON
cmake --build "$root/build-fuzz" -j "$jobs"

# Each benchmark once at its smallest size, so they keep working; figures come from hand runs.
export QD_BENCH_SMALLEST=1
for b in "$root"/build-bench/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0 >/dev/null
done

# Each fuzz target for a short while, several side by side (each uses one core); a failing
# target fails the run once the others have finished.
fuzz_jobs=$(( jobs < 8 ? jobs : 8 ))
find "$root/build-fuzz/fuzz" -maxdepth 1 -name '*_fuzz' -type f -executable -print0 | sort -z |
  xargs -0 -r -n 1 -P "$fuzz_jobs" "$root/scripts/fuzz-one.sh" "$root"

# A locale with a decimal comma, private to the build, so the tests that show number text
# ignores the process locale have one to switch to.
locales="$root/build-test/locales"
mkdir -p "$locales"
[ -d "$locales/de_DE.UTF-8" ] || localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" || true
export LOCPATH="$locales"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root/build-test"
ctest -j "$jobs" --output-on-failure
