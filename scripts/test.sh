#!/usr/bin/env bash
# Installs the dependencies, builds everything with the tests and runs the
# whole test suite through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELLUMOR_BUILD_TESTS=ON -DVELLUMOR_WARNINGS_AS_ERRORS=ON
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)"
