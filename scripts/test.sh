#!/usr/bin/env bash
# Installs the dependencies, builds everything with the tests and runs the
# whole test suite through ctest; then runs the same tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the threaded tests under
# ThreadSanitizer, and each fuzz target for a bounded time
# (VELLUMOR_FUZZ_SECONDS, 60 by default; 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
jobs="$(nproc)"

# The framework's LV2 manifest helper opens the editor once while it builds,
# which leaves the editor's settings file in the home folder or, as root, in
# /var: build apart from both.
build_home="$PWD/build/home"
mkdir -p "$build_home"
build() { HOME="$build_home" ./scripts/run-isolated.sh cmake --build "$@"; }

echo "== Release build and tests"
build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELLUMOR_BUILD_TESTS=ON -DVELLUMOR_WARNINGS_AS_ERRORS=ON
build "$build" --parallel "$jobs"
(cd "$build" && ctest --output-on-failure --parallel "$jobs")

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build, tests and fuzz targets"
# clang for libFuzzer; -O1 keeps the instrumented build and its tests quick.
# Warnings are held to errors by the gcc build above.
asan=build/asan
cmake -S . -B "$asan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DVELLUMOR_SANITIZERS=address,undefined -DVELLUMOR_BUILD_FUZZERS=ON
build "$asan" --parallel "$jobs"
# The tests labelled `sanitizer`: all but the ten-minute soaks and the jalv
# runs, which stay with the Release build (cmake/VellumorTestLabels.cmake).
# The framework's bundled LV2 host library (lilv, used by the host tests to
# scan the plug-in) keeps what it loads until the program ends.
printf 'leak:LV2_SDK/lilv/\n' > "$asan/leak-suppressions.txt"
(cd "$asan" && UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS="suppressions=$PWD/leak-suppressions.txt" \
  ctest --output-on-failure --parallel "$jobs" -L sanitizer)

echo "== ThreadSanitizer build and the threaded tests"
tsan=build/tsan
cmake -S . -B "$tsan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DVELLUMOR_SANITIZERS=thread
# Here the tests labelled `sanitizer` are the threaded ones, all in VellumorTests.
build "$tsan" --parallel "$jobs" --target VellumorTests
(cd "$tsan" && ctest --output-on-failure --parallel "$jobs" -L sanitizer)

seconds="${VELLUMOR_FUZZ_SECONDS:-60}"
if [ "$seconds" -gt 0 ]; then
  echo "== Fuzzing, ${seconds} s per target"
  ./fuzz/run.sh "$asan" "$seconds"
fi
