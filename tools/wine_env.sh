# Sourced by the scripts that run Windows executables: a private Wine prefix, created once
# and quietly (no Mono or Gecko installers, no debug chatter).
export WINEPREFIX="${VEXON_WINEPREFIX:-$HOME/.cache/vexon/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/system.reg" ]; then
	echo "wine: creating the prefix in $WINEPREFIX"
	mkdir -p "$WINEPREFIX"
	wineboot -i >/dev/null 2>&1 || true
	wineserver -w || true
fi
