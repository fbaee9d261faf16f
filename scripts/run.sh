#!/usr/bin/env bash
# Installs, builds a release and runs the saver: full screen when there is a display,
# otherwise frames are rendered to files in ./frames.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPLURIX_TESTS=OFF
cmake --build build -j"$(nproc)"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec ./build/ssPlurix /s "$@"
else
  exec ./build/ssPlurix "-Render=Clock,frames=50,size=640x480,out=frames/clock.png" "$@"
fi
