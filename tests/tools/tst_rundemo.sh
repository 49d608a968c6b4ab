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
row= dir= at= row_failed=0 failed=0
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
# ended, and whose program makes its runtime folder as Qt does (in the
# temporary folder where the session names none), writes down the display
# and key it got and that folder, and runs until a line comes through its
# pipe "quit", the status to end with, or it is ended.
make_build() {
  local build=$1
  mkdir -p "$build/tools" "$build/shell" "$build/demo/data"
  : >"$build/demo/demo-subject.zip"
  : >"$build/demo/Config.ini"
  printf '#!/bin/sh\necho http://127.0.0.1:9\nexec sleep 600\n' >"$build/tools/webservice"
  printf '%s\n' '#!/bin/sh' \
    'runtime=${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}/runtime-$(id -un)}' \
    'mkdir -p -m 700 "$runtime"' \
    'printf "%s\n" "$DISPLAY ${XAUTHORITY:-}" "$runtime" >got && mv got started' \
    'read -r status <quit' \
    'exit "$status"' >"$build/shell/velmora"
  mkfifo "$build/shell/quit"
  chmod +x "$build/tools/webservice" "$build/shell/velmora"
}

# A fresh folder for the row: the build, the demo's temporary folder, the
# log. A demo's output, errors and the stand-ins' log go into $at: the row's
# folder, or another where a row runs two demos.
begin_row() {
  row=$1 row_failed=0 demo_pid= ran=
  dir=$work/$(echo "$row" | tr -c 'a-zA-Z0-9\n' '-')
  at=$dir
  mkdir -p "$dir/tmp"
  : >"$at/log"
  make_build "$dir/build"
}

# Starts the demo as a terminal starts a command: in a process group of its
# own (the demo's pid), where Ctrl+C is not ignored. Extra VAR=VALUE
# arguments go into its environment.
start_demo() {
  set -m
  env -u DISPLAY -u XAUTHORITY -u XDG_RUNTIME_DIR PATH="$stubs:$PATH" TMPDIR="$dir/tmp" TST_LOG="$at/log" \
    VELMORA_BUILD_DIR="$dir/build" "$@" bash "$demo" </dev/null >"$at/out" 2>"$at/err" &
  demo_pid=$!
  set +m
}

# The row's build named as the demo names its own: relative to the
# repository.
build_from_repository() {
  echo "VELMORA_BUILD_DIR=$(realpath -s --relative-to="$(dirname "$demo")/.." "$dir/build")"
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
    [ -s "$dir/build/shell/started" ] && grep -q '^velmora: pid' "$at/out" && return 0
    alive "$demo_pid" || break
    sleep 0.1
  done
  fail "the program did not start: $(cat "$at/err")"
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

# No process of the demo is left: none of the processes it ran, no process
# of its group.
check_no_process_left() {
  local left
  left=$(processes | awk -v group="$demo_pid" -v ran=" $ran " '
    $3 == group || index(ran, " " $1 " ") { print $1, $4 }')
  [ -z "$left" ] || fail "processes left: $left"
}

# Nothing of the demo is left: no process, no file in its temporary folder.
check_nothing_left() {
  local left
  check_no_process_left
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
# complaint to make. runtime is the program's runtime folder.
read_told() {
  program=$(sed -n 's/^velmora: pid \([0-9]*\), display .*/\1/p' "$at/out")
  display=$(sed -n 's/^velmora: pid [0-9]*, display //p' "$at/out")
  key=$(sed -n 's/^screenshot: XAUTHORITY=\([^ ]*\) import -window root -display .*/\1/p' "$at/out")
  local got
  got=$(sed -n 1p "$dir/build/shell/started")
  runtime=$(sed -n 2p "$dir/build/shell/started")
  [ "$got" = "$display $key" ] || fail "the program got '$got', the demo told '$display $key'"
  [ ! -s "$at/err" ] || fail "the start said: $(cat "$at/err")"
}

# The virtual screen the demo made: the key opens it and nothing else does.
check_virtual_screen() {
  [ -n "$key" ] || fail "no screenshot command: $(cat "$at/out")"
  XAUTHORITY=$key xdpyinfo -display "$display" >/dev/null 2>&1 || fail "the screenshot command's key does not open $display"
  ! XAUTHORITY=$dir/no-key xdpyinfo -display "$display" >/dev/null 2>&1 || fail "$display opens without a key"
}

# Ended in each way a user ends it, the demo leaves nothing behind, the
# program's runtime folder included, and ends with the status it promises.
# Rows: name, the display given (none: the demo makes a virtual one, and the
# program gets a runtime folder in the demo's folder; given, as on a
# desktop, with the session's runtime folder, which the program gets), whom
# the signal goes to (group: Ctrl+C in its terminal; script; program: kill
# PID of the program) and the signal, or quit: the program ends by itself
# with the status given, and so does the demo; the demo's status.
ends_leaving_nothing() {
  begin_row "$1"
  local given=$2 target=$3 how=$4 expected=$5 session=
  if [ -n "$given" ]; then
    session=$dir/session-runtime
    mkdir -m 700 "$session"
  fi
  start_demo ${given:+DISPLAY=$given XDG_RUNTIME_DIR=$session}
  if await_program; then
    ran=$(started_by_demo | cut -d' ' -f1 | tr '\n' ' ')
    read_told
    if [ -z "$given" ]; then
      check_virtual_screen
      case "$runtime" in
        "$dir/tmp/"*/*) ;;
        *) fail "the program's runtime folder $runtime is not in the demo's folder" ;;
      esac
      [ "$(stat -c %a "$runtime")" = 700 ] || fail "the runtime folder's mode is $(stat -c %a "$runtime")"
    else
      [ "$display" = "$given" ] || fail "display $display, not the one given"
      [ -z "$key" ] || fail "a screenshot command for a display given"
      [ "$runtime" = "$session" ] || fail "the runtime folder $runtime, not the session's"
    fi
    case "$target" in
      group) kill -"$how" -- -"$demo_pid" ;;
      script) kill -"$how" "$demo_pid" ;;
      program) kill -"$how" "$program" ;;
      quit) echo "$how" 1<>"$dir/build/shell/quit" ;;
    esac
    await_end
    [ "$status" = "$expected" ] || fail "status $status, not $expected"
    check_nothing_left
  fi
  end_row
}

# A second Ctrl+C while the demo ends what it started, its web service slow
# to end, does not cut that short: nothing is left, and the status is 130.
interrupted_twice() {
  begin_row "$1"
  printf '%s\n' '#!/bin/sh' \
    "trap 'touch \"$dir/ending\"; sleep 2; kill \$!; exit 0' TERM" \
    'echo http://127.0.0.1:9' \
    'sleep 600 &' \
    'wait' >"$dir/build/tools/webservice"
  start_demo
  if await_program; then
    ran=$(started_by_demo | cut -d' ' -f1 | tr '\n' ' ')
    kill -INT -- -"$demo_pid"
    for _ in $(seq 600); do [ -e "$dir/ending" ] && break; sleep 0.1; done
    [ -e "$dir/ending" ] || fail "the web service was not ended"
    kill -INT -- -"$demo_pid"
    await_end
    [ "$status" = 130 ] || fail "status $status"
    check_nothing_left
  fi
  end_row
}

# A second demo on a build whose program runs ends at once, before the
# package check and the build, or after the build where the program started
# meanwhile, naming the program's pid and folder (whole, also where the build
# is named relative to the repository); it starts nothing and leaves nothing.
refused_while_one_runs() {
  begin_row "$1"
  local when=$2 lock=$dir/build/shell/velmora.lock named=()
  [ "${3:-}" != from-repository ] || named=("$(build_from_repository)")
  if [ "$when" = before ]; then
    "$stubs/hold-lock" "$lock" "$dir/holder"
    start_demo "${named[@]}"
  else
    start_demo "${named[@]}" TST_DURING_BUILD="$stubs/hold-lock $lock $dir/holder"
  fi
  await_end
  [ "$status" = 1 ] || fail "status $status"
  local holder
  holder=$(cat "$dir/holder" 2>/dev/null)
  [ "$(cat "$at/err")" = "velmora is already running in $dir/build/shell (pid $holder)" ] \
    || fail "told: $(cat "$at/err")"
  if [ "$when" = before ]; then
    [ ! -s "$at/log" ] || fail "ran first: $(cat "$at/log")"
  else
    grep -q '^cmake --build' "$at/log" || fail "no build ran: $(cat "$at/log")"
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
  [ "$(cat "$at/err")" = "the local web service did not start" ] || fail "told: $(cat "$at/err")"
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
    ! grep -q 'already running' "$at/err" || fail "refused: $(cat "$at/err")"
    [ "$status" = 130 ] || fail "status $status"
    check_nothing_left
  fi
  end_row
}

# Two demos on one build, the second started GAP seconds after the first
# (while the first checks packages and builds, or starts its program): one
# ends at once, before the package check, with status 1, naming the
# program's folder whole and the other demo's pid; the other runs its
# program unharmed and ends with it. The one refused is the second, unless a
# loaded machine held the first back that long.
two_demos() {
  begin_row "$1"
  local gap=$2 ats=("$dir/first" "$dir/second") pids=() i
  for i in 0 1; do
    [ "$i" = 0 ] || sleep "$gap"
    at=${ats[$i]}
    mkdir "$at"
    : >"$at/log"
    start_demo "$(build_from_repository)"
    pids+=("$demo_pid")
  done
  # Until one ends, or both have started a program.
  for _ in $(seq 600); do
    alive "${pids[0]}" && alive "${pids[1]}" || break
    grep -q '^velmora: pid' "${ats[0]}/out" && grep -q '^velmora: pid' "${ats[1]}/out" && break
    sleep 0.1
  done
  if alive "${pids[0]}" && alive "${pids[1]}"; then
    fail "both demos run: $(cat "${ats[0]}/out" "${ats[1]}/out")"
    for i in 0 1; do
      demo_pid=${pids[$i]}
      kill -TERM "$demo_pid"
      await_end
    done
    end_row
    return
  fi
  local refused=1
  alive "${pids[0]}" || refused=0
  local going=$((1 - refused))
  demo_pid=${pids[$refused]} at=${ats[$refused]}
  await_end
  [ "$status" = 1 ] || fail "status $status of the demo refused"
  [ "$(cat "$at/err")" = "the velmora demo is already running in $dir/build/shell (pid ${pids[$going]})" ] \
    || fail "told: $(cat "$at/err")"
  [ ! -s "$at/log" ] || fail "ran first: $(cat "$at/log")"
  [ ! -s "$at/out" ] || fail "said: $(cat "$at/out")"
  check_no_process_left

  demo_pid=${pids[$going]} at=${ats[$going]}
  if await_program; then
    ran=$(started_by_demo | cut -d' ' -f1 | tr '\n' ' ')
    read_told
    echo 0 1<>"$dir/build/shell/quit"
    await_end
    [ "$status" = 0 ] || fail "status $status of the demo that ran"
    check_nothing_left
  fi
  end_row
}

# A demo killed at once (SIGKILL) cannot end what it started: its program,
# screen and web service run on. Once its program is gone, ended by the
# user, a later demo on the build runs: nothing the killed one left running
# holds it.
after_a_killed_demo() {
  begin_row "$1"
  at=$dir/killed
  mkdir "$at"
  : >"$at/log"
  start_demo
  await_program || { end_row; return; }
  local killed=$demo_pid killed_files
  read_told
  # Without the shell's line on a job killed.
  { kill -KILL "$killed"; wait "$killed"; } 2>/dev/null
  killed_files=("$dir"/tmp/*)
  kill -TERM "$program"
  for _ in $(seq 600); do alive "$program" || break; sleep 0.1; done
  [ -n "$(processes | awk -v group="$killed" '$3 == group')" ] || fail "nothing of the killed demo runs on"

  at=$dir
  start_demo
  if await_program; then
    ran=$(started_by_demo | cut -d' ' -f1 | tr '\n' ' ')
    read_told
    kill -TERM "$demo_pid"
    await_end
    [ "$status" = 130 ] || fail "status $status"
  fi
  # What the killed demo left, out of the way of the check.
  kill -- -"$killed" 2>/dev/null
  for _ in $(seq 600); do [ -z "$(processes | awk -v group="$killed" '$3 == group')" ] && break; sleep 0.1; done
  rm -rf "${killed_files[@]}"
  check_nothing_left
  end_row
}

ends_leaving_nothing "Ctrl+C" "" group INT 130
ends_leaving_nothing "SIGTERM to the script" "" script TERM 130
ends_leaving_nothing "SIGHUP to the script" "" script HUP 130
ends_leaving_nothing "kill PID of the program" "" program TERM 143
ends_leaving_nothing "the program ends" "" quit 0 0
ends_leaving_nothing "the program ends with status 3" "" quit 3 3
ends_leaving_nothing "a display given, SIGTERM to the script" ":57" script TERM 130
ends_leaving_nothing "a display given, Ctrl+C" ":57" group INT 130
interrupted_twice "Ctrl+C again while the demo ends"
refused_while_one_runs "refused before the build" before
refused_while_one_runs "refused after the build" after
refused_while_one_runs "refused before the build, the build named from the repository" before from-repository
two_demos "a second demo 0.1 s after the first" 0.1
two_demos "a second demo 0.3 s after the first" 0.3
after_a_killed_demo "a demo after one killed with SIGKILL"
lock_nobody_holds "a lock file left by a killed program" left-by-a-killed-program
lock_nobody_holds "an empty lock file" empty
service_fails "the web service does not start"

exit "$failed"
