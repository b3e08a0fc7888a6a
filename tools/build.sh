#!/usr/bin/env bash
# Configures and builds one of the two builds of the engine:
#   tools/build.sh windows [targets...]   vexon.exe and the test executables, cross-compiled
#   tools/build.sh host [targets...]      the engine and tests natively, with the sanitizers
# Build folders are build/windows and build/host in the checkout ($VEXON_BUILD_ROOT/windows
# and /host when that is set, so that several builds of one checkout do not collide). The host build's CTest
# also runs the Windows test executables under Wine, so build windows first.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# ccache must hit in a fresh clone in another folder: hash paths relative to the checkout.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_COMPILERCHECK=content

build_root="${VEXON_BUILD_ROOT:-build}"
mkdir -p "$build_root"
deps_cache="${VEXON_DEPS_CACHE:-$HOME/.cache/vexon/deps}/x86_64-w64-mingw32"

which="${1:?usage: tools/build.sh windows|host [targets...]}"
shift
targets=()
for target in "$@"; do
	targets+=(--target "$target")
done

case "$which" in
windows)
	cmake -S . -B "$build_root/windows" -G Ninja -Wno-dev \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
		-DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_PREFIX_PATH="$(cat "$deps_cache/prefix-path")" \
		-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
	cmake --build "$build_root/windows" "${targets[@]}"
	;;
host)
	cmake -S . -B "$build_root/host" -G Ninja -Wno-dev \
		-DCMAKE_BUILD_TYPE=Debug \
		-DVEXON_WINDOWS_BUILD_DIR="$(cd "$build_root" && pwd)/windows" \
		-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
	cmake --build "$build_root/host" "${targets[@]}"
	;;
*)
	echo "usage: tools/build.sh windows|host [targets...]" >&2
	exit 2
	;;
esac
