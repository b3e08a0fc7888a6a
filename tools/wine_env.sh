# Sourced by the scripts that run Windows executables: a private Wine prefix, created once
# and quietly (no Mono or Gecko installers, no debug chatter).
export WINEPREFIX="${VEXON_WINEPREFIX:-$HOME/.cache/vexon/wine}"
export WINEDEBUG=-all
# No crash debugger either: death tests stop their child process on purpose, and Wine would
# start its debugger for each, printing a register dump and taking seconds.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
	echo "wine: creating the prefix in $WINEPREFIX"
	mkdir -p "$WINEPREFIX"
	wineboot -i >/dev/null 2>&1 || true
	wineserver -w || true
fi
