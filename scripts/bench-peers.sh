#!/usr/bin/env bash
# Runs the savers beside XScreenSaver's hacks (bench/peers) from a release build and prints one
# line per pairing: processor of the process plus the X server, ours against the peer, resident
# sizes, and the ratios. Needs Debian's xscreensaver-data, -data-extra, -gl and -gl-extra.
# Arguments go to the benchmark (e.g. --benchmark_filter=Peer/Curves); PLURIX_PEER_RUNS and
# PLURIX_PEER_SECONDS set the runs per side and the seconds measured per run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PLURIX_BENCH_BUILD:-build-rel}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLURIX_BENCH=ON -DPLURIX_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target bench_peers >/dev/null
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/bench_peers" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
for b in runs:
    name = b["name"].split("/iterations")[0].split("/manual_time")[0]
    if "error_message" in b:
        print(f"{name:34} skipped: {b['error_message']}")
    elif name.startswith("Peer/"):
        print(f"{name:34} cpu+X ours {b['ours_cpu_pct']:6.2f}+{b['ours_x_pct']:5.2f} %  peer {b['peer_cpu_pct']:6.2f}+{b['peer_x_pct']:5.2f} %"
              f"  ratio {b['cpu_ratio']:5.2f}   rss ours {b['ours_rss_mb']:6.1f} MB peer {b['peer_rss_mb']:6.1f} MB ratio {b['rss_ratio']:5.2f}"
              f"   ({b['iterations']} runs each)")
    elif name.startswith("FirstFrame/"):
        print(f"{name:34} hack {b['ours_hack_ms']:6.1f} ms  /s {b['ours_s_ms']:6.1f} ms  peer {b['peer_ms']:6.1f} ms"
              f"  hack ratio {b['hack_ratio']:5.2f}  (/s - 100 ms) ratio {b['s_minus_pause_ratio']:5.2f}   ({b['iterations']} runs)")
PY
