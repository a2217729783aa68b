# What the runs of the Windows program under Wine share (sourced by
# smoke-run and msi-run): a Wine prefix and an X display of the run's own, the
# program driven by keys as a user would, and the checks of its protocol.
#
# The caller sets wine (wine64) and work (the run's folder) first.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 5))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

xvfb=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
}

# A copy of the base prefix $1, so that the protocol and the registry start
# empty, and an X display of the run's own: Xvfb picks a free number and
# writes it to fd 3.
start_wine_and_display() {
  local base=$1
  PATH="$(dirname "$wine"):$PATH"
  [ -f "$base/system.reg" ] || fail "no Wine prefix at $base"
  cp -a "$base" "$work/prefix"
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  trap cleanup EXIT
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
}

# A DWORD in the program's settings (HKCU\Software\piececount), as the user
# or an administrator would set it before a start.
set_setting() {
  wine64 reg add 'HKCU\Software\piececount' /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1 ||
    fail "reg add $1 failed"
}

program_window() { xdotool search --onlyvisible --name '^PieceCount$' | head -1 | grep .; }
keys() { xdotool key --delay 150 "$@"; }

# Starts piececount.exe in folder $1 and waits for its window.
start_program() {
  (cd "$1" && exec wine64 piececount.exe >"$work/wine.log" 2>&1) &
  program=$!
  wait_for 120 program_window || fail "the window did not show (wine.log: $(tail -5 "$work/wine.log"))"
  xdotool windowfocus --sync "$(program_window)"
  sleep 1
}

# $1 test pulses (Ctrl+Shift+T).
pulses() {
  for _ in $(seq "$1"); do
    keys ctrl+shift+t
  done
}

# Exit from the popup menu (Ctrl+M), and the program's end.
exit_program() {
  keys ctrl+m
  sleep 0.5
  keys Up Return
  wait_for 30 bash -c "! kill -0 $program" || fail "the program did not end after Exit"
}

# The protocol file $1: CR LF line ends, START at 0 first, a zone line, STOP
# at $2 last. Leaves its lines with LF ends in $work/protocol.lf.
check_protocol() {
  local protocol=$1 count=$2 lines crlf
  [ -f "$protocol" ] || fail "no protocol file at $protocol"
  echo "protocol:"
  cat -A "$protocol"
  lines=$(wc -l <"$protocol")
  crlf=$(grep -c $'\r$' "$protocol" || true)
  [ "$lines" -ge 3 ] || fail "the protocol has $lines lines"
  [ "$crlf" -eq "$lines" ] || fail "$crlf of $lines protocol lines end in CR LF"
  tr -d '\r' <"$protocol" >"$work/protocol.lf"
  head -1 "$work/protocol.lf" | grep -q $'^0\tSTART\t' || fail "the first line is not START at 0"
  grep -qE $'^[0-9]+\t(HIGH|NORMA|LOW)\t' "$work/protocol.lf" || fail "no zone line"
  tail -1 "$work/protocol.lf" | grep -q $'^'"$count"$'\tSTOP\t' || fail "the last line is not STOP at $count"
}

# The count in the registry is $1.
check_counter() {
  local query
  query=$(wine64 reg query 'HKCU\Software\piececount' /v Counter 2>/dev/null | tr -d '\r')
  echo "registry: $query"
  echo "$query" | grep -qE "Counter[[:space:]]+REG_DWORD[[:space:]]+$(printf '0x%x' "$1")\$" ||
    fail "Counter is not $1 in the registry"
}

# A folder of Windows as a Unix path: "%LOCALAPPDATA%" and the like.
unix_folder() {
  local windows
  windows=$(wine64 cmd /c echo "$1" 2>/dev/null | tr -d '\r')
  wine64 winepath -u "$windows" 2>/dev/null | tr -d '\r'
}

# A Unix path as Windows programs name it.
windows_path() {
  wine64 winepath -w "$1" 2>/dev/null | tr -d '\r'
}
