#!/usr/bin/env bash
# Installs what is missing, builds both configurations, then runs every test: the host
# executables under the sanitizers, the Windows executables under Wine, the fuzz targets
# over their seed corpora and the checks of the sources (layers, formatting), in one CTest
# run whose summary closes the output. Exits non-zero on any failure.
#
# Each phase's wall time is printed before the tests and written, with the tests' own,
# to <build root>/ci_times.txt (tools/ci_times.sh reads it).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build_root="${VEXON_BUILD_ROOT:-build}"
mkdir -p "$build_root"
times_file="$build_root/ci_times.txt"
: >"$times_file"

phase_start=0
begin() {
	phase_start=$(date +%s)
}
end() {
	echo "$1 $(($(date +%s) - phase_start))" >>"$times_file"
}

begin
tools/setup.sh
end setup

command -v ccache >/dev/null && ccache --zero-stats >/dev/null

begin
tools/build.sh windows
end windows_build

begin
tools/build.sh host
end host_build

# shellcheck source=tools/wine_env.sh
. tools/wine_env.sh

echo "timing ($(nproc) cores): $(awk '{printf "%s%s %ss", (NR>1 ? ", " : ""), $1, $2}' "$times_file")"
command -v ccache >/dev/null && ccache --show-stats 2>/dev/null | grep -Ei "^ *(hits|misses|cache hit|cache miss)" | sed 's/^/ccache: /' || true

begin
status=0
ctest --test-dir "$build_root/host" --output-on-failure -j "$(nproc)" || status=$?
end tests
exit "$status"
