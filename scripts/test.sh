#!/usr/bin/env bash
# Installs, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test;
# the tests that need a display run under Xvfb. Then builds the release package, installs it,
# runs it and removes it again (scripts/package-check.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-ci -DCMAKE_BUILD_TYPE=Debug -DPLURIX_SANITIZE=ON -DPLURIX_BENCH=ON
cmake --build build-ci -j"$(nproc)"
cd build-ci
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --output-on-failure -j"$(nproc)" --timeout 900
cd ..
bash scripts/package-check.sh
