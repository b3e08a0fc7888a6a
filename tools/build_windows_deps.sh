#!/usr/bin/env bash
# Cross-builds the third-party libraries that the Windows build links, from Debian's own
# sources, into a cache folder outside the checkout. Each library lands in a folder keyed
# by its Debian version, so a cache entry is reused until Debian ships a new version.
#
#   Mbed TLS    from the `mbedtls` source package (apt-get source)
#   GoogleTest  from /usr/src/googletest (package `googletest`), for the test executables
#   Clipper     from the `libpolyclipping` source package (apt-get source), static
#   zlib        needs no build: package libz-mingw-w64-dev installs it for the cross compiler
#
# The cache root is $VEXON_DEPS_CACHE, by default ~/.cache/vexon/deps. Prints nothing
# when every library is already cached.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${VEXON_DEPS_CACHE:-$HOME/.cache/vexon/deps}/x86_64-w64-mingw32"
toolchain="$root/cmake/toolchain-mingw64.cmake"
mkdir -p "$cache"

as_root() {
	if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

deb_version() {
	dpkg-query -W -f='${Version}' "$1"
}

# Configure, build and install one CMake source tree into a cache entry. The entry is
# written under a temporary name and renamed at the end, so an interrupted build never
# leaves a half-filled entry that looks complete.
cmake_install() {
	local name="$1" src="$2" dest="$3"
	shift 3
	local work
	work="$(mktemp -d)"
	echo "deps: building $name for Windows"
	cmake -S "$src" -B "$work/build" -G Ninja \
		-DCMAKE_TOOLCHAIN_FILE="$toolchain" \
		-DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_INSTALL_PREFIX="$dest.partial" \
		"$@" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
	cmake --build "$work/build" >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; exit 1; }
	cmake --install "$work/build" >/dev/null
	rm -rf "$dest"
	mv "$dest.partial" "$dest"
	rm -rf "$work"
}

# Source entries are enabled by copying the machine's own binary entries with the type
# changed, so no archive host is ever written by this project.
enable_source_entries() {
	local deb822=/etc/apt/sources.list.d/vexon-deb-src.sources
	local classic=/etc/apt/sources.list.d/vexon-deb-src.list
	{ [ -f "$deb822" ] || [ -f "$classic" ]; } && return 0
	if [ -f /etc/apt/sources.list.d/debian.sources ]; then
		sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$deb822" >/dev/null
	elif [ -f /etc/apt/sources.list ]; then
		# The one-line format: every binary entry again as a source entry.
		grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee "$classic" >/dev/null
	else
		echo "deps: no apt source entry found to copy for the source packages" >&2
		exit 1
	fi
	as_root apt-get update -qq
}

build_googletest() {
	local version dest
	version="$(deb_version googletest)"
	dest="$cache/googletest-$version"
	[ -f "$dest/.done" ] && return 0
	cmake_install googletest /usr/src/googletest "$dest" -DBUILD_GMOCK=ON -Dgtest_force_shared_crt=OFF
	touch "$dest/.done"
}

build_mbedtls() {
	local version dest work
	version="$(deb_version libmbedtls-dev)"
	dest="$cache/mbedtls-$version"
	[ -f "$dest/.done" ] && return 0
	enable_source_entries
	work="$(mktemp -d)"
	(cd "$work" && apt-get source -qq "mbedtls=$version" >/dev/null 2>&1) || {
		echo "deps: could not fetch the mbedtls $version source package" >&2
		exit 1
	}
	local src
	src="$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'mbedtls-*' | head -1)"
	cmake_install mbedtls "$src" "$dest" \
		-DENABLE_TESTING=OFF -DENABLE_PROGRAMS=OFF -DMBEDTLS_FATAL_WARNINGS=OFF \
		-DUSE_SHARED_MBEDTLS_LIBRARY=OFF -DUSE_STATIC_MBEDTLS_LIBRARY=ON
	touch "$dest/.done"
	rm -rf "$work"
}

# Clipper 1 is one source file whose CMake script installs only a shared library, so it is
# compiled and archived here directly, into the same include/lib layout as the others.
build_polyclipping() {
	local version dest work
	version="$(deb_version libpolyclipping-dev)"
	dest="$cache/polyclipping-$version"
	[ -f "$dest/.done" ] && return 0
	enable_source_entries
	work="$(mktemp -d)"
	(cd "$work" && apt-get source -qq "libpolyclipping=$version" >/dev/null 2>&1) || {
		echo "deps: could not fetch the libpolyclipping $version source package" >&2
		exit 1
	}
	local src
	src="$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'libpolyclipping-*' | head -1)/cpp"
	echo "deps: building polyclipping for Windows"
	rm -rf "$dest.partial"
	mkdir -p "$dest.partial/include/polyclipping" "$dest.partial/lib"
	x86_64-w64-mingw32-g++-posix -O2 -std=c++17 -c "$src/clipper.cpp" -o "$work/clipper.o"
	x86_64-w64-mingw32-ar rcs "$dest.partial/lib/libpolyclipping.a" "$work/clipper.o"
	cp "$src/clipper.hpp" "$dest.partial/include/polyclipping/"
	rm -rf "$dest"
	mv "$dest.partial" "$dest"
	touch "$dest/.done"
	rm -rf "$work"
}

build_googletest
build_mbedtls
build_polyclipping

# Tell the caller where the entries are, for the Windows CMake configuration.
echo "$cache/googletest-$(deb_version googletest);$cache/mbedtls-$(deb_version libmbedtls-dev);$cache/polyclipping-$(deb_version libpolyclipping-dev)" >"$cache/prefix-path"
