# Sourced by test.sh and run.sh: the Wine prefix, a virtual X display and a
# CUPS queue.  stop_services ends whatever start_* started.
VYR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=$VYR_ROOT/build/wineprefix
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# A crash ends the process at once instead of waiting in the debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
VYR_STARTED_XVFB=""
VYR_STARTED_CUPSD=""
VYR_PRINTER=VyrPostScript
# A second queue writes each job's PostScript to this worktree's build/, where
# the print tests read it.
VYR_FILE_PRINTER=VyrPostScriptFile
export VYR_PRINT_OUT=$VYR_ROOT/build/print-out

start_display() {
  local n
  for n in $(seq 90 599); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    VYR_STARTED_XVFB=$!
    export DISPLAY=:$n
    for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && return 0; sleep 0.05; done
    echo "env: Xvfb did not start on :$n" >&2
    return 1
  done
  echo "env: no free display number" >&2
  return 1
}

# A private 32-bit prefix under build/; windows live in a virtual desktop, so
# nothing waits for a window manager that Xvfb does not have.
init_prefix() {
  local marker=$WINEPREFIX/.vyr-ready
  if [ ! -f "$marker" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    local reg=$VYR_ROOT/build/vyr-prefix.reg
    printf '%s\n' 'REGEDIT4' '' \
      '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' '' \
      '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' '"Default"="1280x1024"' >"$reg"
    wine regedit "$(winepath -w "$reg")" >/dev/null 2>&1
    wineserver -w
    touch "$marker"
  fi
  # A server already running for this prefix (an earlier run that persists) serves as well.
  wineserver -p 2>/dev/null || true
  # Start Wine's background services now, with no terminal: started by the first
  # test instead, they would inherit and hold open ctest's output pipes.
  wine wineboot </dev/null >/dev/null 2>&1
}

start_cups() {
  command -v cupsd >/dev/null || return 0
  # A cupsd that a previous run is still stopping is not one to use.
  for _ in $(seq 50); do pgrep -x cupsd >/dev/null && ! lpstat -r 2>/dev/null | grep -q 'is running' || break; sleep 0.1; done
  if ! pgrep -x cupsd >/dev/null; then
    local conf=/etc/cups/cups-files.conf
    grep -q '^FileDevice Yes' "$conf" 2>/dev/null || echo 'FileDevice Yes' >>"$conf"
    cupsd
    VYR_STARTED_CUPSD=1
    # lpstat -r answers before the scheduler accepts requests; wait for "is running".
    for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.1; done
  fi
  if ! lpstat -p "$VYR_PRINTER" >/dev/null 2>&1; then
    lpadmin -p "$VYR_PRINTER" -E -v file:///dev/null -m drv:///sample.drv/generic.ppd
  fi
  lpadmin -d "$VYR_PRINTER" >/dev/null 2>&1 || true
  mkdir -p "$VYR_PRINT_OUT"
  # Set every time: the device follows the worktree that runs the tests.
  # The whole path: another clone's ends the same way.
  case "$(lpstat -v "$VYR_FILE_PRINTER" 2>/dev/null)" in
    *": //$VYR_PRINT_OUT/job.ps" | *": file://$VYR_PRINT_OUT/job.ps") ;;
    *) lpadmin -p "$VYR_FILE_PRINTER" -E -v "file://$VYR_PRINT_OUT/job.ps" -m drv:///sample.drv/generic.ppd 2>/dev/null ;;
  esac
}

stop_services() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$VYR_STARTED_XVFB" ] && kill "$VYR_STARTED_XVFB" 2>/dev/null
  if [ -n "$VYR_STARTED_CUPSD" ]; then
    pkill -x cupsd 2>/dev/null
    for _ in $(seq 50); do pgrep -x cupsd >/dev/null || break; sleep 0.1; done
  fi
  VYR_STARTED_XVFB=""
  VYR_STARTED_CUPSD=""
  return 0
}
