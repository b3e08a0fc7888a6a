#!/usr/bin/env bash
# Installs what is missing, builds vexon.exe for Windows and runs it under Wine with the
# given arguments (e.g. tools/run.sh --version).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"
"$root/tools/build.sh" windows vexon >/dev/null
# shellcheck source=tools/wine_env.sh
. "$root/tools/wine_env.sh"
exec wine "$root/build/windows/platform/windows/vexon.exe" "$@"
