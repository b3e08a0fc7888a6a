#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build and test the engine:
# compilers (host g++ and the mingw-w64 cross compiler), build tools, test libraries,
# Wine for running the Windows executables, and the host -dev libraries. Then it
# cross-builds the Windows third-party libraries into the dependency cache.
#
# Idempotent: when every package is present it asks apt nothing and returns in a
# moment, and the Windows libraries are rebuilt only when their Debian version changes.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

packages=(
	build-essential cmake ninja-build ccache git pkg-config python3 clang-format-16
	googletest libgtest-dev libgmock-dev libbenchmark-dev
	mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
	wine wine64 xvfb dpkg-dev
	zlib1g-dev libzstd-dev libbrotli-dev libminizip-dev libmbedtls-dev
	# The benchmark of block-compressed files times the zstd command beside the engine.
	zstd
	# The image resize benchmark compares against stb's resizer and libswscale (host only).
	libstb-dev libswscale-dev
	# The container and hash map benchmarks compare against absl's flat map, the JSON
	# benchmark against RapidJSON (host only, linked into the benchmarks alone).
	libabsl-dev rapidjson-dev
	# The script VM benchmark runs the same programs in Lua 5.4 and LuaJIT (host only, loaded
	# by the benchmark at run time).
	liblua5.4-dev libluajit-5.1-dev
	# Polygon clipping and offsetting (Clipper 1).
	libpolyclipping-dev
	# The library-backed image codecs: PNG (drivers/png), WebP and JPEG (modules/webp, modules/jpg).
	libpng-dev libwebp-dev libjpeg62-turbo-dev
	# ASTC decompression (modules/astcenc; host only: Debian serves no source to cross-build).
	libastcenc-dev
	# tools/fuzz.sh: clang, its libFuzzer and sanitizer runtimes, and llvm-symbolizer for stacks.
	clang libclang-rt-dev llvm
)

missing=()
for p in "${packages[@]}"; do
	if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
		missing+=("$p")
	fi
done

as_root() {
	if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ "${#missing[@]}" -gt 0 ]; then
	echo "setup: installing ${missing[*]}"
	as_root apt-get update -qq
	as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

"$here/build_windows_deps.sh"
