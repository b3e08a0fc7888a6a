#!/usr/bin/env bash
# Measures what CI costs: runs tools/test.sh in a fresh clone of HEAD, as CI does, and
# prints the wall time of each phase and of the whole run.
#   tools/ci_times.sh [--cores N] [--cold]
# --cores N  runs on the first N cores only (taskset), as on a smaller CI machine
# --cold     starts from an empty ccache; otherwise the machine's cache is used (warm when
#            these sources were built before)
# The clone is removed afterwards; packages, the Windows dependency cache and the Wine
# prefix are the machine's, as in CI.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cores=""
cold=0
while [ $# -gt 0 ]; do
	case "$1" in
	--cores) cores="$2"; shift 2 ;;
	--cold) cold=1; shift ;;
	*) echo "usage: tools/ci_times.sh [--cores N] [--cold]" >&2; exit 2 ;;
	esac
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone --quiet --no-hardlinks "$root" "$work/clone"
if [ "$cold" = 1 ]; then
	export CCACHE_DIR="$work/ccache"
fi
pin=()
if [ -n "$cores" ]; then
	pin=(taskset -c "0-$((cores - 1))")
fi

start=$(date +%s)
status=0
(cd "$work/clone" && CI=true "${pin[@]}" bash .ci/run >"$work/log" 2>&1) || status=$?
total=$(($(date +%s) - start))

tail -3 "$work/log"
echo "ci_times: ${cores:-$(nproc)} cores, $([ "$cold" = 1 ] && echo cold || echo warm) ccache, exit $status"
awk '{printf "  %-14s %5ss\n", $1, $2}' "$work/clone/build/ci_times.txt"
printf '  %-14s %5ss\n' total "$total"
exit "$status"
