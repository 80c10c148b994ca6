# Sourced by the Wine scripts: the build's private, headless 32-bit Wine prefix.
ZEB2_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${ZEB2_WINEPREFIX:-$ZEB2_ROOT/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
unset DISPLAY

# Makes the prefix once and applies its settings; a prefix whose ready marker holds an
# older settings version gets them again. Hidden top-level windows need the null
# graphics driver in a headless prefix.
ZEB2_PREFIX_VERSION=2
zeb2_prefix_current() {
  [ "$(cat "$WINEPREFIX/.zeb2-ready" 2>/dev/null)" = "$ZEB2_PREFIX_VERSION" ]
}
zeb2_wine_prefix() {
  zeb2_prefix_current && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  local lock="$WINEPREFIX.lock"
  (
    flock 9
    zeb2_prefix_current && exit 0
    local fresh=0
    [ -f "$WINEPREFIX/system.reg" ] || { fresh=1; wineboot -i >/dev/null 2>&1 || true; }
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    # A crashing program ends at once with its exception code. Auto 1 starts the
    # debugger without asking, and the empty debugger command cannot start; Auto 0
    # would ask the user in a message box that nobody can answer here.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f >/dev/null 2>&1
    # A running server already holds the new values; only a fresh prefix restarts.
    [ "$fresh" = 1 ] && wineserver -w
    echo "$ZEB2_PREFIX_VERSION" >"$WINEPREFIX/.zeb2-ready"
  ) 9>"$lock"
}

# A persistent server so that each program starts in a fraction of a second.
# The prefix's background services and its desktop process are started here too,
# detached from the caller's output: one started by a test program would inherit the
# test runner's pipe and keep it open until the whole prefix goes idle.
# A server that is already running had them started by whoever started it ('wineserver -p'
# exits with 2 then). The lock makes a caller wait until the starter's services are up; the
# processes started hold no copy of it.
zeb2_wine_server() {
  (
    flock 9
    local status=0
    wineserver -p >/dev/null 2>&1 </dev/null 9>&- || status=$?
    [ $status -eq 2 ] && exit 0
    wine cmd /c exit >/dev/null 2>&1 </dev/null 9>&- || true
    wine rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null 9>&- || true
  ) 9>"$WINEPREFIX.server.lock"
}
