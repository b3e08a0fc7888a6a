#!/usr/bin/env bash
# Runs the script VM benchmark against Lua 5.4 and LuaJIT (JIT off) on one pinned core and
# prints, per program, the median of the runs of each and the ratios of the script VM's time
# to each peer's (below 1: the script VM is faster). By hand only, never in CI.
#   bench/bench_vxscript_vm.sh [runs=10] [core=2]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
runs="${1:-10}"
core="${2:-2}"

cmake -S . -B build/bench -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DVEXON_BUILD_BENCH=ON -DVEXON_SANITIZE=OFF \
	-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
ninja -C build/bench bench_modules >/dev/null

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
taskset -c "$core" build/bench/bench/bench_modules --benchmark_filter='^VXScriptVM/' \
	--benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
	--benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>&1

python3 - "$out" "$runs" "$core" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
medians, checksums = {}, {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    _, program, engine = b["run_name"].split("/")[:3]
    medians[(program, engine)] = b["real_time"]
    checksums[(program, engine)] = b.get("checksum")
programs = list(dict.fromkeys(p for p, _ in medians))
print(f"median of {sys.argv[2]} runs on core {sys.argv[3]} (ms); ratio = script VM time / peer time")
print(f"{'program':<26}{'vxscript':>10}{'lua5.4':>10}{'luajit -joff':>14}{'vs lua5.4':>11}{'vs luajit':>11}  checksums")
for p in programs:
    vx, lua, jit = (medians.get((p, e)) for e in ("vxscript", "lua5.4", "luajit_interpreter"))
    sums = {checksums.get((p, e)) for e in ("vxscript", "lua5.4", "luajit_interpreter")}
    agree = "agree" if len(sums) == 1 else f"DIFFER {sorted(map(str, sums))}"
    print(f"{p:<26}{vx:>10.1f}{lua:>10.1f}{jit:>14.1f}{vx / lua:>11.2f}{vx / jit:>11.2f}  {agree}")
PY
