#!/usr/bin/env bash
# Checks that C++ sources match the root .clang-format, with Debian's clang-format-16 (a
# pinned version: another one formats a few constructs differently).
#   tools/check_format.sh            every tracked source of the checkout (what CI runs)
#   tools/check_format.sh --changed  only the sources changed against HEAD, and new ones
#   tools/check_format.sh --fix ...  rewrites the files instead of reporting them
# Generated tables (*.inc) are data and stay as their generator writes them.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

formatter=clang-format-16
command -v "$formatter" >/dev/null || { echo "check_format: $formatter is missing (run tools/setup.sh)" >&2; exit 2; }

fix=0
changed=0
for argument in "$@"; do
	case "$argument" in
	--fix) fix=1 ;;
	--changed) changed=1 ;;
	*) echo "usage: tools/check_format.sh [--changed] [--fix]" >&2; exit 2 ;;
	esac
done

if [ "$changed" = 1 ]; then
	mapfile -t files < <({ git diff --name-only --diff-filter=d HEAD; git ls-files --others --exclude-standard; } | grep -E '\.(h|cpp)$' | sort -u)
else
	mapfile -t files < <(git ls-files '*.h' '*.cpp')
fi

if [ "${#files[@]}" -eq 0 ]; then
	echo "check_format: no files to check"
	exit 0
fi
if [ "$fix" = 1 ]; then
	printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$(nproc)" "$formatter" -i
	exit 0
fi
# One formatter run per file, in parallel; each prints the name of a file that differs.
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -r -P "$(nproc)" -I{} \
	sh -c '"$0" --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' "$formatter" {} | sort)

if [ "${#bad[@]}" -gt 0 ]; then
	printf 'not formatted: %s\n' "${bad[@]}"
	echo "check_format: ${#bad[@]} of ${#files[@]} files differ from .clang-format; tools/check_format.sh --fix rewrites them"
	exit 1
fi
echo "check_format: ${#files[@]} files checked"
