#!/usr/bin/env bash
# Installs what is missing, builds both configurations, then runs every test: the host
# executables under the sanitizers and the Windows executables under Wine, in one CTest
# run whose summary closes the output. Exits non-zero on any failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds_since() {
	echo $(($(date +%s) - $1))
}

start=$(date +%s)
tools/setup.sh
setup_time=$(seconds_since "$start")

command -v ccache >/dev/null && ccache --zero-stats >/dev/null

start=$(date +%s)
tools/build.sh windows
windows_time=$(seconds_since "$start")

start=$(date +%s)
tools/build.sh host
host_time=$(seconds_since "$start")

# shellcheck source=tools/wine_env.sh
. tools/wine_env.sh

echo "timing: setup ${setup_time}s, windows build ${windows_time}s, host build ${host_time}s"
command -v ccache >/dev/null && ccache --show-stats 2>/dev/null | grep -Ei "^ *(hits|misses|cache hit|cache miss)" | sed 's/^/ccache: /' || true

ctest --test-dir "${VEXON_BUILD_ROOT:-build}/host" --output-on-failure -j "$(nproc)"
