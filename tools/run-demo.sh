#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the demo subject,
# with the local web service serving the demo package in place of the real one.
# Without a display it runs under a virtual X server. It prints the program's
# pid and display, and ends at once where a program runs in that build's
# folder already. VELMORA_BUILD_DIR names an already configured build to use
# instead of build-release;
# VELMORA_SERVICE_PORT a port for the web service (else a free one);
# CMAKE_BUILD_PARALLEL_LEVEL the number of build jobs (else one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

build_dir=${VELMORA_BUILD_DIR:-build-release}
[ -n "${VELMORA_BUILD_DIR:-}" ] || cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=OFF
cmake --build "$build_dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target velmora demo_subject webservice
cd "$build_dir"

# One program per folder: a second one would say so in a message box, which
# nobody sees on a virtual screen, and wait there. Told here instead, with
# the pid of the one that runs (the holder of its lock).
lock=shell/velmora.lock
if [ -f "$lock" ] && [ ! -L "$lock" ] && ! flock -n "$lock" true; then
  holder=$(awk -v inode=":$(stat -c %i "$lock")\$" '$2 == "FLOCK" && $6 ~ inode { print " (pid " $5 ")"; exit }' /proc/locks)
  echo "velmora is already running in $build_dir/shell$holder" >&2
  exit 1
fi

# The service prints its address first; it ends with this script.
service_out=$(mktemp)
# The demo bank's sysTypeGoods "A" and sysTypeISN "1201" name it for a data repair.
tools/webservice ${VELMORA_SERVICE_PORT:+--port "$VELMORA_SERVICE_PORT"} demo/demo-subject.zip,A,20 >"$service_out" &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null || true; rm -f "$service_out"' EXIT
trap 'exit 130' INT TERM HUP
for _ in $(seq 100); do
  [ -s "$service_out" ] && break
  kill -0 "$service_pid" 2>/dev/null || break
  sleep 0.1
done
service_url=$(head -n 1 "$service_out")
case "$service_url" in
  http://127.0.0.1:*) ;;
  *) echo "the local web service did not start" >&2; exit 1 ;;
esac
export VELMORA_SERVICE_HOST=${service_url#http://}
echo "web service: $service_url"

cd shell
# The program runs from its own directory; give it the demo subject once,
# never over a data directory that may hold the user's records.
[ -e data ] || cp -r ../demo/data data
[ -e Config.ini ] || cp ../demo/Config.ini Config.ini
# Its pid and display are told, to end this program alone (kill PID) and to
# look at a virtual screen, which needs its key as well.
tell='echo "velmora: pid $$, display $DISPLAY"'
if [ -n "${DISPLAY:-}" ]; then
  sh -c "$tell; exec ./velmora"
else
  xvfb-run -a sh -c "$tell"'; echo "screenshot: XAUTHORITY=$XAUTHORITY import -window root -display $DISPLAY shot.png"; exec ./velmora'
fi
