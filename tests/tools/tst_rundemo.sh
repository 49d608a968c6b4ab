#!/usr/bin/env bash
# The demo command's start and end on a stand-in build: scripts stand for
# the web service and the program, and stand-ins on PATH for the package
# check and the build, so that nothing is installed or built. Its virtual X
# server is real; no display from outside is used.
#
#   bash tst_rundemo.sh SOURCE_DIR/tools/run-demo.sh
set -uo pipefail

demo=$1
work=$(mktemp -d -t tst_rundemo.XXXXXX)
row= dir= row_failed=0 failed=0
demo_pid= ran=

fail() {
  echo "FAIL   $row: $*" >&2
  row_failed=1
}

# The stand-ins record that they ran in the row's log. The package check
# finds every package there (and the locale), never installs; the build
# runs the row's hook, if any.
stubs=$work/bin
mkdir -p "$stubs"
stub() {
  printf '#!/bin/sh\n%s\n' "$2" >"$stubs/$1"
  chmod +x "$stubs/$1"
}
stub dpkg 'echo "dpkg $*" >>"$TST_LOG"'
stub locale 'echo zh_CN.utf8'
stub apt-get 'echo "apt-get $*" >>"$TST_LOG"; exit 1'
stub cmake 'echo "cmake $*" >>"$TST_LOG"; [ -z "${TST_DURING_BUILD:-}" ] || $TST_DURING_BUILD'
# hold-lock LOCK PIDFILE: holds the lock file as a running program does
# (flock(2), by the pid it names), in a session of its own, until killed;
# writes that pid once the lock is held.
stub hold-lock '
setsid flock "$1" sh -c "echo >\"\$1\"; exec sleep 600" sh "$2.held" >/dev/null 2>&1 &
for _ in $(seq 1200); do [ -s "$2.held" ] && break; sleep 0.05; done
echo $! >"$2"'

# A build folder whose web service prints its address and waits to be
# ended, and whose program writes down the display and key it got and runs
# until a line comes through its pipe "quit", or it is ended.
make_build() {
  local build=$1
  mkdir -p "$build/tools" "$build/shell" "$build/demo/data"
  : >"$build/demo/demo-subject.zip"
  : >"$build/demo/Config.ini"
  printf '#!/bin/sh\necho http://127.0.0.1:9\nexec sleep 600\n' >"$build/tools/webservice"
  printf '#!/bin/sh\necho "$DISPLAY ${XAUTHORITY:-}" >got && mv got started\nread -r line <quit\n' >"$build/shell/velmora"
  mkfifo "$build/shell/quit"
  chmod +x "$build/tools/webservice" "$build/shell/velmora"
}

# A fresh folder for the row: the build, the demo's temporary folder, the log.
begin_row() {
  row=$1 row_failed=0 demo_pid= ran=
  dir=$work/$(echo "$row" | tr -c 'a-zA-Z0-9\n' '-')
  mkdir -p "$dir/tmp"
  : >"$dir/log"
  make_build "$dir/build"
}

# Starts the demo as a terminal starts a command: in a process group of its
# own (the demo's pid), where Ctrl+C is not ignored. Extra VAR=VALUE
# arguments go into its environment.
start_demo() {
  set -m
  env -u DISPLAY -u XAUTHORITY PATH="$stubs:$PATH" TMPDIR="$dir/tmp" TST_LOG="$dir/log" \
    VELMORA_BUILD_DIR="$dir/build" "$@" bash "$demo" </dev/null >"$dir/out" 2>"$dir/err" &
  demo_pid=$!
  set +m
}

# A process's state letter, nothing when it is gone.
state_of() {
  local line
  { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 0
  line=${line##*) }
  echo "${line%% *}"
}

alive() {
  local state
  state=$(state_of "$1")
  [ -n "$state" ] && [ "$state" != Z ]
}

# Waits for the demo to end (60 s at most) and sets status to its status.
await_end() {
  for _ in $(seq 600); do
    alive "$demo_pid" || break
    sleep 0.1
  done
  if alive "$demo_pid"; then
    fail "the demo did not end"
    kill -KILL -- -"$demo_pid" 2>/dev/null
  fi
  wait "$demo_pid"
  status=$?
}

# Waits for the demo's program to start (120 s at most, for a loaded
# machine) and the demo to tell its pid; false when the demo ends first.
await_program() {
  for _ in $(seq 1200); do
    [ -s "$dir/build/shell/started" ] && grep -q '^velmora: pid' "$dir/out" && return 0
    alive "$demo_pid" || break
    sleep 0.1
  done
  fail "the program did not start: $(cat "$dir/err")"
  return 1
}

# Every living process as "pid parent group (name)".
processes() {
  local stat line name fields
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    name=${line#*(}
    # After the name: state, parent, process group.
    read -ra fields <<<"${line##*) }"
    [ "${fields[0]}" = Z ] || echo "${line%% *} ${fields[1]} ${fields[2]} (${name%) *})"
  done
}

# The processes the demo runs, in its process group or not, as "pid (name)".
started_by_demo() {
  processes | awk -v demo="$demo_pid" '
    { parent[$1] = $2; line[$1] = $1 " " $4 }
    END {
      for (pid in parent) {
        for (p = parent[pid]; p in parent && p != demo; p = parent[p]);
        if (p == demo) print line[pid]
      }
    }'
}

# Nothing of the demo is left: none of the processes it ran, no process of
# its group, no file in its temporary folder.
check_nothing_left() {
  local left
  left=$(processes | awk -v group="$demo_pid" -v ran=" $ran " '
    $3 == group || index(ran, " " $1 " ") { print $1, $4 }')
  [ -z "$left" ] || fail "processes left: $left"
  left=$(cd "$dir/tmp" && ls -A)
  [ -z "$left" ] || fail "files left in the temporary folder: $left"
}

# Ends what the row left running: the lock's holder, and after a failure
# the demo and what it ran.
stop_row() {
  [ -n "$dir" ] || return 0
  [ ! -s "$dir/holder" ] || kill -- -"$(cat "$dir/holder")" 2>/dev/null
  [ "$row_failed" = 1 ] || return 0
  [ -z "$demo_pid" ] || kill -KILL -- -"$demo_pid" 2>/dev/null
  local pid
  for pid in $ran; do ! alive "$pid" || kill "$pid"; done
}

end_row() {
  stop_row
  if [ "$row_failed" = 0 ]; then
    echo "PASS   $row"
  else
    failed=1
  fi
  dir=
}

# An interrupted test leaves nothing either.
trap 'row_failed=1; stop_row; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP

# The program's pid and display as the demo told them, and the key its
# screenshot command names: the program got those, and the start has no
# complaint to make.
read_told() {
  program=$(sed -n 's/^velmora: pid \([0-9]*\), display .*/\1/p' "$dir/out")
  display=$(sed -n 's/^velmora: pid [0-9]*, display //p' "$dir/out")
  key=$(sed -n 's/^screenshot: XAUTHORITY=\([^ ]*\) import -window root -display .*/\1/p' "$dir/out")
  local got
  got=$(cat "$dir/build/shell/started")
  [ "$got" = "$display $key" ] || fail "the program got '$got', the demo told '$display $key'"
  [ ! -s "$dir/err" ] || fail "the start said: $(cat "$dir/err")"
}

# The virtual screen the demo made: the key opens it and nothing else does.
check_virtual_screen() {
  [ -n "$key" ] || fail "no screenshot command: $(cat "$dir/out")"
  XAUTHORITY=$key xdpyinfo -display "$display" >/dev/null 2>&1 || fail "the screenshot command's key does not open $display"
  ! XAUTHORITY=$dir/no-key xdpyinfo -display "$display" >/dev/null 2>&1 || fail "$display opens without a key"
}

# Ended in each way a user ends it, the demo leaves nothing behind.
# Rows: name, the display given (none: the demo makes a virtual one), whom
# the signal goes to (group: Ctrl+C in its terminal; script; program: kill
# PID of the program) and the signal, or quit: the program ends by itself,
# and so does the demo, with its status.
ends_leaving_nothing() {
  begin_row "$1"
  local given=$2 target=$3 signal=$4
  start_demo ${given:+DISPLAY=$given}
  if await_program; then
    ran=$(started_by_demo | cut -d' ' -f1 | tr '\n' ' ')
    read_told
    if [ -z "$given" ]; then
      check_virtual_screen
    else
      [ "$display" = "$given" ] || fail "display $display, not the one given"
      [ -z "$key" ] || fail "a screenshot command for a display given"
    fi
    case "$target" in
      group) kill -"$signal" -- -"$demo_pid" ;;
      script) kill -"$signal" "$demo_pid" ;;
      program) kill -"$signal" "$program" ;;
      quit) echo 1<>"$dir/build/shell/quit" ;;
    esac
    await_end
    [ "$target" != quit ] || [ "$status" = 0 ] || fail "status $status"
    check_nothing_left
  fi
  end_row
}

# A second demo on a build whose program runs ends at once, before the
# package check and the build, or after the build where the program started
# meanwhile, naming the program's pid; it starts nothing and leaves nothing.
refused_while_one_runs() {
  begin_row "$1"
  local when=$2 lock=$dir/build/shell/velmora.lock
  if [ "$when" = before ]; then
    "$stubs/hold-lock" "$lock" "$dir/holder"
    start_demo
  else
    start_demo TST_DURING_BUILD="$stubs/hold-lock $lock $dir/holder"
  fi
  await_end
  [ "$status" = 1 ] || fail "status $status"
  local holder
  holder=$(cat "$dir/holder" 2>/dev/null)
  [ "$(cat "$dir/err")" = "velmora is already running in $dir/build/shell (pid $holder)" ] \
    || fail "told: $(cat "$dir/err")"
  if [ "$when" = before ]; then
    [ ! -s "$dir/log" ] || fail "ran first: $(cat "$dir/log")"
  else
    grep -q '^cmake --build' "$dir/log" || fail "no build ran: $(cat "$dir/log")"
  fi
  [ ! -e "$dir/build/shell/started" ] || fail "the program started"
  check_nothing_left
  end_row
}

# A web service that ends without an address: the demo says so and ends,
# before the screen and the program, leaving nothing.
service_fails() {
  begin_row "$1"
  printf '#!/bin/sh\nexit 1\n' >"$dir/build/tools/webservice"
  start_demo
  await_end
  [ "$status" = 1 ] || fail "status $status"
  [ "$(cat "$dir/err")" = "the local web service did not start" ] || fail "told: $(cat "$dir/err")"
  [ ! -e "$dir/build/shell/started" ] || fail "the program started"
  check_nothing_left
  end_row
}

# A lock file that no running program holds keeps no one out.
lock_nobody_holds() {
  begin_row "$1"
  local lock=$dir/build/shell/velmora.lock
  case "$2" in
    left-by-a-killed-program)
      "$stubs/hold-lock" "$lock" "$dir/holder"
      kill -KILL -- -"$(cat "$dir/holder")"
      # Dropped when its holder is gone, sleep and all.
      for _ in $(seq 600); do flock -n "$lock" true && break; sleep 0.1; done ;;
    empty) : >"$lock" ;;
  esac
  start_demo
  if await_program; then
    kill -TERM "$demo_pid"
    await_end
    ! grep -q 'already running' "$dir/err" || fail "refused: $(cat "$dir/err")"
    check_nothing_left
  fi
  end_row
}

ends_leaving_nothing "Ctrl+C" "" group INT
ends_leaving_nothing "SIGTERM to the script" "" script TERM
ends_leaving_nothing "SIGHUP to the script" "" script HUP
ends_leaving_nothing "kill PID of the program" "" program TERM
ends_leaving_nothing "the program ends" "" quit ""
ends_leaving_nothing "a display given, SIGTERM to the script" ":57" script TERM
ends_leaving_nothing "a display given, Ctrl+C" ":57" group INT
refused_while_one_runs "refused before the build" before
refused_while_one_runs "refused after the build" after
lock_nobody_holds "a lock file left by a killed program" left-by-a-killed-program
lock_nobody_holds "an empty lock file" empty
service_fails "the web service does not start"

exit "$failed"
