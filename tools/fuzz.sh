#!/usr/bin/env bash
# Fuzzes one target of tests/fuzz with libFuzzer:
#   tools/fuzz.sh NAME [seconds]        e.g. tools/fuzz.sh string_decode 300
# NAME is the part after fuzz_ (fuzz_string_decode.cpp is string_decode); the default run is
# 60 seconds. Without NAME it lists the targets.
#
# The target and the whole engine are built with clang in build/fuzz ($VEXON_BUILD_ROOT/fuzz
# when set), with coverage instrumentation and AddressSanitizer + UndefinedBehaviorSanitizer,
# as a build of its own so that the g++ host build is left alone. The fuzzer starts from a
# fresh scratch copy of the seed corpus (build/fuzz/corpus/NAME), so the corpus in the
# repository is never written; the inputs it finds stay in the scratch copy until the next
# run. Crashes, leaks and timeouts land in build/fuzz/crashes/NAME/; the script lists them
# at the end and exits non-zero when there are any.
#
# Extra libFuzzer options can be given in $VEXON_FUZZ_OPTIONS (e.g. "-max_len=64").
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

list_targets() {
	for source in tests/fuzz/fuzz_*.cpp; do
		[ "$source" = tests/fuzz/fuzz_support.cpp ] && continue
		name="${source#tests/fuzz/fuzz_}"
		echo "  ${name%.cpp}"
	done
}

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
	echo "usage: tools/fuzz.sh NAME [seconds]; targets:" >&2
	list_targets >&2
	exit 2
fi
name="${1#fuzz_}"
seconds="${2:-60}"
if [ ! -f "tests/fuzz/fuzz_$name.cpp" ] || [ ! -d "tests/fuzz/corpus/$name" ]; then
	echo "fuzz: no target $name (tests/fuzz/fuzz_$name.cpp with corpus tests/fuzz/corpus/$name); targets:" >&2
	list_targets >&2
	exit 2
fi
case "$seconds" in
'' | *[!0-9]*)
	echo "fuzz: seconds must be a whole number, not $seconds" >&2
	exit 2
	;;
esac

if ! command -v clang++ >/dev/null ||
	[ -z "$(find /usr/lib/llvm-*/lib/clang -name 'libclang_rt.fuzzer-x86_64.a' 2>/dev/null | head -n 1)" ]; then
	"$root/tools/setup.sh"
fi

# ccache hits across clones, as in tools/build.sh.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_COMPILERCHECK=content

build_root="${VEXON_BUILD_ROOT:-build}"
build="$build_root/fuzz"
# Every engine library is instrumented for coverage; only the fuzz targets link libFuzzer.
# The sanitizers and the development checks come from the project's own VEXON_SANITIZE.
clang_flags="-fsanitize=fuzzer-no-link"
cmake -S . -B "$build" -G Ninja -Wno-dev \
	-DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	-DCMAKE_C_FLAGS="$clang_flags" \
	-DCMAKE_CXX_FLAGS="$clang_flags" \
	-DVEXON_SANITIZE=ON -DVEXON_FUZZ_LIBFUZZER=ON \
	-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" --target "fuzz_$name"

corpus="$build/corpus/$name"
crashes="$build/crashes/$name"
rm -rf "$corpus"
mkdir -p "$corpus" "$crashes"
cp -R "tests/fuzz/corpus/$name/." "$corpus/"
before="$(find "$crashes" -type f | wc -l)"

echo "fuzz: running fuzz_$name for $seconds s over $corpus; crashes land in $crashes/"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
status=0
# shellcheck disable=SC2086 # The extra options are meant to split into words.
"$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
	-artifact_prefix="$crashes/" ${VEXON_FUZZ_OPTIONS:-} "$corpus" || status=$?

found="$(find "$crashes" -type f | wc -l)"
if [ "$found" -gt "$before" ] || [ "$status" -ne 0 ]; then
	echo "fuzz: fuzz_$name failed (exit $status); inputs in $crashes/:"
	ls -1t "$crashes"
	echo "fuzz: replay one with $build/tests/fuzz/fuzz_$name FILE (or build/host/tests/fuzz/fuzz_$name FILE in the host build)"
	exit 1
fi
echo "fuzz: fuzz_$name ran $seconds s without a finding; its corpus grew to $(find "$corpus" -type f | wc -l) inputs in $corpus"
