#!/usr/bin/env bash
# Cross-builds the third-party libraries that the Windows build links, from Debian's own
# sources, into a cache folder outside the checkout. Each library lands in a folder keyed
# by its Debian version, so a cache entry is reused until Debian ships a new version.
#
#   Mbed TLS    from the `mbedtls` source package (apt-get source)
#   Zstandard   from the `libzstd` source package (its CMake build)
#   Brotli      from the `brotli` source package (its CMake build; the engine links the decoder)
#   minizip     from the `minizip` source package (four C files, compiled here directly
#               because its autotools build expects to sit inside a zlib tree)
#   GoogleTest  from /usr/src/googletest (package `googletest`), for the test executables
#   Clipper     from the `libpolyclipping` source package (apt-get source), static
#   libpng      from the `libpng1.6` source package (its CMake build, static, over the zlib below)
#   libwebp     from the `libwebp` source package (its CMake build; the library alone, no tools)
#   libjpeg     from the `libjpeg-turbo` source package (its CMake build, static, no SIMD:
#               its assembly needs nasm, which the rest of the build does without)
#   zlib        needs no build: package libz-mingw-w64-dev installs it for the cross compiler
#   astcenc     is not built: Debian's archive does not serve the astc-encoder source files,
#               so the Windows build leaves the astcenc module out (modules/CMakeLists.txt)
#
# Each cache entry is named after the version of the host's -dev package, so the Windows
# and host builds link the same release.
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

# The source package that built a host -dev package, at the version installed.
source_of() {
	dpkg-query -W -f='${source:Package}=${source:Version}' "$1"
}

# Unpacks the source package behind a host -dev package into the folder $2 and prints the
# path of the unpacked tree. The exact version is asked for first; when the archive no
# longer serves it (a security update whose sources were not mirrored), the release's own
# version of the same package is taken, which only differs by that update's patches.
fetch_source() {
	local dev="$1" work="$2" wanted name
	wanted="$(source_of "$dev")"
	name="${wanted%%=*}"
	enable_source_entries
	if ! (cd "$work" && apt-get source -qq "$wanted" >/dev/null 2>&1); then
		local codename
		codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
		rm -rf "${work:?}"/*
		(cd "$work" && apt-get source -qq "$name/$codename" >/dev/null 2>&1) || {
			echo "deps: could not fetch the $wanted source package" >&2
			exit 1
		}
		echo "deps: $wanted is not served; building $name from $codename instead" >&2
	fi
	find "$work" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -1
}

build_mbedtls() {
	local version dest work src
	version="$(deb_version libmbedtls-dev)"
	dest="$cache/mbedtls-$version"
	[ -f "$dest/.done" ] && return 0
	work="$(mktemp -d)"
	src="$(fetch_source libmbedtls-dev "$work")"
	cmake_install mbedtls "$src" "$dest" \
		-DENABLE_TESTING=OFF -DENABLE_PROGRAMS=OFF -DMBEDTLS_FATAL_WARNINGS=OFF \
		-DUSE_SHARED_MBEDTLS_LIBRARY=OFF -DUSE_STATIC_MBEDTLS_LIBRARY=ON
	touch "$dest/.done"
	rm -rf "$work"
}

build_zstd() {
	local version dest work src
	version="$(deb_version libzstd-dev)"
	dest="$cache/zstd-$version"
	[ -f "$dest/.done" ] && return 0
	work="$(mktemp -d)"
	src="$(fetch_source libzstd-dev "$work")"
	cmake_install zstd "$src/build/cmake" "$dest" \
		-DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF -DZSTD_BUILD_CONTRIB=OFF \
		-DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_MULTITHREAD_SUPPORT=OFF
	touch "$dest/.done"
	rm -rf "$work"
}

build_brotli() {
	local version dest work src
	version="$(deb_version libbrotli-dev)"
	dest="$cache/brotli-$version"
	[ -f "$dest/.done" ] && return 0
	work="$(mktemp -d)"
	src="$(fetch_source libbrotli-dev "$work")"
	cmake_install brotli "$src" "$dest" -DBROTLI_DISABLE_TESTS=ON -DBUILD_TESTING=OFF
	touch "$dest/.done"
	rm -rf "$work"
}

# zlib comes from libz-mingw-w64-dev, which the cross compiler finds on its own.
build_minizip() {
	local version dest work src cc=x86_64-w64-mingw32-gcc-posix
	version="$(deb_version libminizip-dev)"
	dest="$cache/minizip-$version"
	[ -f "$dest/.done" ] && return 0
	work="$(mktemp -d)"
	src="$(fetch_source libminizip-dev "$work")"
	echo "deps: building minizip for Windows"
	rm -rf "$dest.partial"
	mkdir -p "$dest.partial/lib" "$dest.partial/include/minizip" "$work/obj"
	local file
	for file in ioapi mztools unzip zip iowin32; do
		"$cc" -O2 -c "$src/$file.c" -o "$work/obj/$file.o" 2>"$work/build.log" || {
			cat "$work/build.log"
			exit 1
		}
	done
	x86_64-w64-mingw32-ar rcs "$dest.partial/lib/libminizip.a" "$work"/obj/*.o
	cp "$src"/{crypt,ioapi,mztools,unzip,zip,iowin32}.h "$dest.partial/include/minizip/"
	rm -rf "$dest"
	mv "$dest.partial" "$dest"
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
	work="$(mktemp -d)"
	local src
	src="$(fetch_source libpolyclipping-dev "$work")/cpp"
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

# --- The image codecs' libraries: PNG, WebP, JPEG ---
build_png() {
	local version dest work src
	version="$(deb_version libpng-dev)"
	dest="$cache/png-$version"
	[ -f "$dest/.done" ] && return 0
	work="$(mktemp -d)"
	src="$(fetch_source libpng-dev "$work")"
	cmake_install libpng "$src" "$dest" \
		-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
		-DPNG_HARDWARE_OPTIMIZATIONS=ON -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
	touch "$dest/.done"
	rm -rf "$work"
}

build_webp() {
	local version dest work src
	version="$(deb_version libwebp-dev)"
	dest="$cache/webp-$version"
	[ -f "$dest/.done" ] && return 0
	work="$(mktemp -d)"
	src="$(fetch_source libwebp-dev "$work")"
	cmake_install libwebp "$src" "$dest" -DBUILD_SHARED_LIBS=OFF \
		-DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
		-DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
		-DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
		-DWEBP_BUILD_LIBWEBPMUX=OFF
	touch "$dest/.done"
	rm -rf "$work"
}

build_jpeg() {
	local version dest work src
	version="$(deb_version libjpeg62-turbo-dev)"
	dest="$cache/jpeg-$version"
	[ -f "$dest/.done" ] && return 0
	work="$(mktemp -d)"
	src="$(fetch_source libjpeg62-turbo-dev "$work")"
	cmake_install libjpeg-turbo "$src" "$dest" \
		-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
		-DWITH_JPEG8=OFF -DWITH_JPEG7=OFF
	touch "$dest/.done"
	rm -rf "$work"
}

build_googletest
build_mbedtls
build_zstd
build_brotli
build_minizip
build_polyclipping
build_png
build_webp
build_jpeg

# Tell the caller where the entries are, for the Windows CMake configuration.
entries=(
	"googletest-$(deb_version googletest)"
	"mbedtls-$(deb_version libmbedtls-dev)"
	"zstd-$(deb_version libzstd-dev)"
	"brotli-$(deb_version libbrotli-dev)"
	"minizip-$(deb_version libminizip-dev)"
	"polyclipping-$(deb_version libpolyclipping-dev)"
	"png-$(deb_version libpng-dev)"
	"webp-$(deb_version libwebp-dev)"
	"jpeg-$(deb_version libjpeg62-turbo-dev)"
)
prefix=""
for entry in "${entries[@]}"; do
	prefix="${prefix:+$prefix;}$cache/$entry"
done
echo "$prefix" >"$cache/prefix-path"
