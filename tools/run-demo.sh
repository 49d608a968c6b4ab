#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the demo subject,
# with the local web service serving the demo package in place of the real one.
# Without a display it runs on a virtual X server. It prints the program's
# pid and display, and ends at once where another demo or a program runs in
# that build's folder already. Ended in any way (Ctrl+C, kill, the program's
# end), it ends what it started and leaves no file behind; its status is the
# program's when the program ends, 130 when it is interrupted.
# VELMORA_BUILD_DIR names an already configured build to use
# instead of build-release;
# VELMORA_SERVICE_PORT a port for the web service (else a free one);
# CMAKE_BUILD_PARALLEL_LEVEL the number of build jobs (else one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

# Whole, so that what is told names it from whatever folder the demo runs in.
build_dir=$(realpath -ms "${VELMORA_BUILD_DIR:-build-release}")

# One demo per build at a time, from its very start: a second one started
# while the first installs or builds would start a second program after it,
# which refuses the folder in a message box nobody sees on a virtual screen
# and waits there. The lock is this script's flock on a file of the build,
# which the system drops when the script ends, however it ends. What the
# script starts gets no copy of it (9>&-): a program or server left running
# by a killed script must not keep later demos out. The file names the
# holder, written just after the lock is taken.
take_demo_lock() {
  local lock=$build_dir/velmora-demo.lock holder=
  mkdir -p "$build_dir"
  exec 9<>"$lock"
  if ! flock -n 9; then
    for _ in $(seq 20); do
      holder=$(cat "$lock")
      [ -z "$holder" ] || break
      sleep 0.05
    done
    echo "the velmora demo is already running in $build_dir/shell${holder:+ (pid $holder)}" >&2
    exit 1
  fi
  echo "$$" >"$lock"
}

# One program per folder, a demo's or not. Told here as well, with the pid
# of the one that runs (the holder of its lock): before anything is
# installed or built, and again after the build for one started meanwhile.
# The lock is the program's flock(2) on the file, which the system drops
# when its holder ends: a file left behind keeps no one out.
refuse_if_running() {
  local lock=$build_dir/shell/velmora.lock holder
  if [ -f "$lock" ] && [ ! -L "$lock" ] && ! flock -n "$lock" true; then
    holder=$(awk -v inode=":$(stat -c %i "$lock")\$" '$2 == "FLOCK" && $6 ~ inode { print " (pid " $5 ")"; exit }' /proc/locks)
    echo "velmora is already running in $build_dir/shell$holder" >&2
    exit 1
  fi
}
take_demo_lock
refuse_if_running

bash tools/install-deps.sh 9>&-

[ -n "${VELMORA_BUILD_DIR:-}" ] || cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=OFF 9>&-
cmake --build "$build_dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target velmora demo_subject webservice 9>&-
refuse_if_running
cd "$build_dir"

# Everything started below ends with this script, and the folder of this
# run's files goes with it. The program first, by the signal kill PID sends
# it, not by its screen or service going away under it. A second signal
# does not cut that short.
program= work=
cleanup() {
  trap '' INT TERM HUP
  if [ -n "$program" ]; then
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  kill $(jobs -p) 2>/dev/null || true
  wait
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
work=$(mktemp -d -t velmora-demo.XXXXXX)

# Waits for the first line a process just started writes to a file: true
# once there is one, false when the process ends first or takes over 30 s.
await_line() {
  for _ in $(seq 300); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$1" ]
}

# A virtual screen with a key, as xvfb-run makes one. The server takes the
# keys of its own file whatever display they name, and picks a free display
# itself; the key file its clients get names that display.
start_virtual_screen() {
  local key
  key=$(mcookie)
  # Made empty first: xauth warns of a file it is to make.
  : >"$work/server-key"
  : >"$work/Xauthority"
  xauth -q -f "$work/server-key" add :0 . "$key"
  Xvfb -displayfd 3 -auth "$work/server-key" -screen 0 1280x1024x24 -nolisten tcp \
    3>"$work/display" >/dev/null 2>&1 9>&- &
  if ! await_line "$work/display" $!; then
    echo "the virtual X server did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(cat "$work/display")" XAUTHORITY=$work/Xauthority
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$key"
}

# The service prints its address first.
# The demo bank's sysTypeGoods "A" and sysTypeISN "1201" name it for a data repair.
tools/webservice ${VELMORA_SERVICE_PORT:+--port "$VELMORA_SERVICE_PORT"} demo/demo-subject.zip,A,20 >"$work/service" 9>&- &
await_line "$work/service" $! || true
service_url=$(head -n 1 "$work/service")
case "$service_url" in
  http://127.0.0.1:*) ;;
  *) echo "the local web service did not start" >&2; exit 1 ;;
esac
export VELMORA_SERVICE_HOST=${service_url#http://}
echo "web service: $service_url"

virtual=
if [ -z "${DISPLAY:-}" ]; then
  start_virtual_screen
  virtual=1
fi

# Where the session has no runtime folder, Qt makes one in the temporary
# folder ("runtime-USER") and leaves it there: the program gets one in this
# run's folder instead.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR=$work/runtime
fi

cd shell
# The program runs from its own directory; give it the demo subject once,
# never over a data directory that may hold the user's records.
[ -e data ] || cp -r ../demo/data data
[ -e Config.ini ] || cp ../demo/Config.ini Config.ini
./velmora 9>&- &
program=$!
# Its pid and display are told, to end this program alone (kill PID) and to
# look at a virtual screen, which needs its key as well.
echo "velmora: pid $program, display $DISPLAY"
[ -z "$virtual" ] || echo "screenshot: XAUTHORITY=$XAUTHORITY import -window root -display $DISPLAY shot.png"
# Its status is this script's; once it has ended, its pid may be another's.
status=0
wait "$program" || status=$?
program=
exit "$status"
