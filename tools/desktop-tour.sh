#!/usr/bin/env bash
# Runs the program on the demo subject as a user sees it on a Linux desktop:
# a virtual X server with a window manager (and, with --compositor, a
# compositing manager), the window where the window manager puts it. Records
# the start frame by frame, visits every page through the navigation bar, the
# main dialogs and the separate windows (the memorisation listing, the three
# kinds of exam with their dialogs and the close of an answered paper, the
# computer-based exam's screens, a restore over the home page), goes the
# keyboard's ways (a simulated exam, a fill-in and a note, the exit question),
# and writes one screenshot of the whole screen per step into OUTDIR (default
# tour-shots, tour-shots-composited with --compositor). Look at each of them.
#
#   bash tools/desktop-tour.sh [--compositor] [--screen WxH] [--scale FACTOR] [OUTDIR]
#
# --screen sets the virtual screen's size (default 1920x1080), --scale the
# program's scaling (QT_SCALE_FACTOR, as a desktop set to 125 % gives with
# 1.25). Take it at each of these:
#
#   bash tools/desktop-tour.sh
#   bash tools/desktop-tour.sh --screen 1366x768 --scale 1.25
#   bash tools/desktop-tour.sh --screen 2560x1440 --scale 2
#
# OUTDIR/startup holds the frames of the start (OUTDIR/startup.png all
# of them on one sheet); OUTDIR/windows.txt every window's frame at each step,
# marked OUTSIDE where it leaves the screen.
#
# VELMORA_BUILD_DIR names an already configured build (else build-release);
# VELMORA_TOUR_DISPLAY a display number to use (else the server picks a free
# one); VELMORA_SERVICE_PORT the web service's port (else a free one);
# CMAKE_BUILD_PARALLEL_LEVEL the number of build jobs (else one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

compositor=0
screen=1920x1080
scale=1
while [ $# -gt 0 ]; do
  case "$1" in
    --compositor) compositor=1; shift ;;
    --screen) screen=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    *) break ;;
  esac
done
out=${1:-tour-shots$([ "$compositor" = 1 ] && echo -composited || true)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/startup" "$out/windows.txt"

bash tools/install-deps.sh

# Built before the start is recorded, so that the recording sees only the start.
build_dir=${VELMORA_BUILD_DIR:-build-release}
[ -n "${VELMORA_BUILD_DIR:-}" ] || cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=OFF
cmake --build "$build_dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target velmora demo_subject webservice screenframes

# The tour backs the bank up at its start (BKMedicalDB.db beside the bank)
# and restores that backup at its end. A backup of the user's own is kept
# aside (set_backup_aside) and put back when the tour ends in any way, once
# the program has ended; where there was none, the tour's goes.
aside= backup=
set_backup_aside() {
  local dir
  dir=$(sed -n 's/^DBPath=//p' "$build_dir/shell/Config.ini" | tr -d '\r' | tail -n 1)
  dir=${dir:-data}
  [[ $dir = /* ]] || dir=$build_dir/shell/$dir
  backup=$dir/BKMedicalDB.db
  local saved
  saved=$(mktemp -d "$build_dir/tour-aside.XXXXXX")
  if [ -f "$backup" ]; then
    cp -p "$backup" "$saved/"
    echo "your backup $backup is kept in $saved during the tour"
  fi
  aside=$saved
}
put_back_backup() {
  [ -n "$aside" ] || return 0
  if [ -f "$aside/BKMedicalDB.db" ]; then
    mv -f "$aside/BKMedicalDB.db" "$backup"
  else
    rm -f "$backup"
  fi
  rmdir "$aside"
}

pids=()
demo_pid=
cleanup() {
  # The demo first: it ends the program and waits for it, before the X
  # server goes and the backup is put back.
  if [ -n "$demo_pid" ]; then
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  put_back_backup
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# A display nobody uses: unless one is named, the server picks it and writes its number.
display_file=$(mktemp)
if [ -n "${VELMORA_TOUR_DISPLAY:-}" ]; then
  Xvfb ":${VELMORA_TOUR_DISPLAY#:}" -screen 0 "${screen}x24" -nolisten tcp &
  echo "${VELMORA_TOUR_DISPLAY#:}" >"$display_file"
else
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$display_file" &
fi
pids+=($!)
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_file")"
rm -f "$display_file"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
echo "display: $DISPLAY ($screen, scale $scale)"
screen_w=${screen%x*}
screen_h=${screen#*x}

openbox >/dev/null 2>&1 &
wm_pid=$!
pids+=($!)
if [ "$compositor" = 1 ]; then
  xcompmgr >/dev/null 2>&1 &
  pids+=($!)
fi
sleep 1

"$build_dir/tools/screenframes" "$out/startup" 8 &
frames_pid=$!
QT_SCALE_FACTOR=$scale VELMORA_BUILD_DIR=$build_dir bash tools/run-demo.sh >"$out/run-demo.log" 2>&1 &
demo_pid=$!

# Logical pixels of the program to pixels of the screen.
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + (v < 0 ? -0.5 : 0.5) }'; }

# The last visible window whose title matches the pattern, or nothing.
window_named() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true
}

# Waits up to 20 s for a window whose title matches the pattern to show: a
# slow (debug, scaled) build opens the exam's screens seconds later.
await_window() {
  for _ in $(seq 100); do
    [ -n "$(window_named "$1")" ] && return 0
    sleep 0.2
  done
  echo "no window named $1" >&2
  return 1
}

# The inside of a window on the screen: "X Y WIDTH HEIGHT" (xdotool's
# position counts the frame in).
inside_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# The main window: the welcome screen has its title and size, and hides once
# the main window is on screen, which leaves the main window the one visible.
window=
for _ in $(seq 600); do
  if [ "$(xdotool search --name '^Velmora之星$' 2>/dev/null | wc -l)" -ge 2 ] \
    && [ "$(xdotool search --onlyvisible --name '^Velmora之星$' 2>/dev/null | wc -l)" -eq 1 ]; then
    window=$(window_named '^Velmora之星$')
    break
  fi
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "the main window did not open; see $out/run-demo.log" >&2
  exit 1
fi
read -r wx wy WIDTH HEIGHT < <(inside_of "$window")
# The window in logical pixels: smaller than 1024 x 700 on a small screen.
ww=$(awk -v v="$WIDTH" -v s="$scale" 'BEGIN { printf "%d", v / s + 0.5 }')
wh=$(awk -v v="$HEIGHT" -v s="$scale" 'BEGIN { printf "%d", v / s + 0.5 }')
echo "main window at $wx,$wy, ${ww}x${wh} in the program's pixels"
# Only now: the program runs, so no other one in its folder touches the backup.
set_backup_aside

# The frames from just before the first one with anything on it.
wait "$frames_pid"
first=0
frames=("$out"/startup/*.png)
for i in "${!frames[@]}"; do
  if [ "$(convert "${frames[$i]}" -format '%[fx:standard_deviation > 0]' info:)" = 1 ]; then
    first=$((i > 2 ? i - 2 : 0))
    break
  fi
done
montage "${frames[@]:$first:64}" -tile 8x -geometry 240x135+2+2 -background gray30 "$out/startup.png"

# Clicks at a point of a window (its inside, in the program's pixels), of the
# main window when none is named.
click() {
  xdotool mousemove $((wx + $(px "$1"))) $((wy + $(px "$2"))) click 1
}
click_in() {
  local x y w h
  read -r x y w h < <(inside_of "$1")
  xdotool mousemove $((x + $(px "$2"))) $((y + $(px "$3"))) click 1
}
# A point of a window given by its offset from the window's centre, for the
# windows that centre their content in whatever size they get.
click_centred() {
  local x y w h
  read -r x y w h < <(inside_of "$1")
  xdotool mousemove $((x + w / 2 + $(px "$2"))) $((y + h / 2 + $(px "$3"))) click 1
}
# A point of the main window given by its distance from the bottom edge at
# the design height of 700.
from_bottom() { echo $((wh - (700 - $1))); }

# Every visible window's frame (the window manager's frame extents included).
log_windows() {
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    read -r X Y WIDTH HEIGHT < <(inside_of "$id")
    l= r= t= b=
    read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | tr -d ',' | awk '/=/ { print $3, $4, $5, $6; exit }') || true
    l=${l:-0} r=${r:-0} t=${t:-0} b=${b:-0}
    local x=$((X - l)) y=$((Y - t)) w=$((WIDTH + l + r)) h=$((HEIGHT + t + b))
    local where=inside
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$screen_w" ] || [ $((y + h)) -gt "$screen_h" ]; then
      where=OUTSIDE
    fi
    echo "$1: ${w}x${h}+${x}+${y} $where $(xdotool getwindowname "$id")" >>"$out/windows.txt"
  done
}

shot() {
  sleep "${2:-1.5}"
  import -window root "$out/$1.png"
  log_windows "$1"
  echo "$out/$1.png"
}

# Closes the focused window as its frame's close button does.
close_focused() {
  xdotool key alt+F4
  sleep 1
}

shot 00-home 3

# The navigation bar's buttons, top to bottom, with the page each opens. The
# buttons share a window shorter than 661 pixels.
pages=(home bank prediction wrong favourites notes simulated-exam talk-exam search review quick-memory report)
nav_y() {
  if [ "$wh" -ge 661 ]; then
    echo $((73 + 47 * $1))
  else
    awk -v i="$1" -v h="$wh" 'BEGIN { b = (h - 50) / 13; printf "%d", 50 + b * i + b / 2 }'
  fi
}
nav() {
  xdotool mousemove $((wx + $(px 10))) $((wy + $(px 300)))
  sleep 1
  click 100 "$(nav_y "$1")"
  xdotool mousemove $((wx + $(px 700))) $((wy + $(px "$(from_bottom 660)")))
}
for i in "${!pages[@]}"; do
  nav "$i"
  shot "$(printf '%02d' $((i + 1)))-${pages[$i]}" 2
  # The prediction papers may first ask for the paper variant: cancelled.
  if [ "${pages[$i]}" = prediction ] && [ -n "$(window_named '^选择职称$')" ]; then
    click_in "$(window_named '^选择职称$')" 300 206
    shot "$(printf '%02d' $((i + 1)))-${pages[$i]}-after" 1
  fi
done
# The report page slid the bar in: its handle at the window's left edge brings it back.
xdotool mousemove $((wx + $(px 10))) $((wy + $(px $((wh / 2)))))
sleep 1
click 10 $((wh / 2))
sleep 1

# Types text into the focused field. xdotool gives each character the
# keyboard map lacks (every Chinese one) a key of its own and takes it back
# after; the window manager works through every such change of the map before
# it lets a click through (its click bindings hold the pointer meanwhile).
# After a long text a click would reach the program seconds late and land on
# whatever is there by then: wait until the window manager has gone quiet.
# The program reads the map when told of the change: a key taken back before
# it has, types nothing, so the keys go slowly.
type_text() {
  xdotool type --delay 150 "$1"
  local prev=-1 cur
  for _ in $(seq 240); do
    cur=$(awk '{ print $14 + $15 }' "/proc/$wm_pid/stat")
    [ "$cur" = "$prev" ] && break
    prev=$cur
    sleep 0.5
  done
}

# A search for a keyword wider than the list (its header keeps the count in
# view), then a short one and its first hit: the question view beside the
# list.
nav 8
click 572 83
type_text "$(printf '慢性阻塞性肺疾病%.0s' 1 2 3 4 5 6 7 8)"
xdotool key Return
shot 19-search-long-keyword 3
click 572 83
xdotool key ctrl+a
type_text '哮喘'
xdotool key Return
shot 20-search-hits 3
click 400 200
shot 21-search-hit 2

# The skin dialog, below the skin button; closed again by its cross.
click 880 20
shot 22-skin-dialog
click 851 66
xdotool mousemove $((wx + $(px 500))) $((wy + $(px "$(from_bottom 660)")))
sleep 1

# The more-functions panel beside the bar, its bottom level with the button's,
# and the dialogs behind its entries.
more_bottom=$((wh >= 661 ? 661 : wh))
nav 12
shot 23-more-functions
entries=([2]=backup [3]=repair [4]=feedback [6]=about)
for i in "${!entries[@]}"; do
  nav 12
  sleep 1
  click 305 $((312 + 51 * i - (661 - more_bottom)))
  shot "$(printf '%02d' $((24 + i)))-${entries[$i]}" 2
  # A backup of the bank as it is now, restored at the end of the tour.
  if [ "${entries[$i]}" = backup ]; then
    click_in "$(window_named '^数据备份还原$')" 138 134
    shot "$(printf '%02d' $((24 + i)))b-backup-taken" 1
  fi
  xdotool key Escape
  sleep 1
done

# The syllabus, the panel's first entry: its second unit opened, and the node
# whose text shows a picture.
nav 12
sleep 1
click 305 $((312 - (661 - more_bottom)))
shot 24-syllabus 2
click 120 145
sleep 1
click 150 207
shot 25-syllabus-picture 2
# The syllabus slid the bar away: its handle at the window's left edge brings it back.
xdotool mousemove $((wx + $(px 10))) $((wy + $(px $((wh / 2)))))
sleep 1
click 10 $((wh / 2))
sleep 1

# Chapter practice on the first set, its first question answered, at its
# shared-stem group (the tenth question), and the font-size picker closed by a click on an option, which
# must stay unanswered.
nav 1
click 312 145
sleep 2
click 835 135
sleep 3
# The first question answered by its letter key: the figures the restore at
# the end takes back.
xdotool key a
sleep 1
for _ in $(seq 9); do
  click 666 "$(from_bottom 648)"
  sleep 0.7
done
shot 31-practice-shared-stem
click 917 73
shot 32-font-picker 1
click 357 343
shot 33-font-picker-closed 1
# On to the first fill-in, the fifteenth question: its box has the keyboard.
# Then the note editor opened from the keyboard with the pointer outside the
# window: over the window, typing into its text box; Tab goes on to 保存,
# Esc closes it unsaved.
for _ in $(seq 5); do
  click 666 "$(from_bottom 648)"
  sleep 0.7
done
xdotool key --delay 150 0 period 7
shot 34-fill-in-typed 1
xdotool mousemove 0 0
xdotool key --delay 200 Tab Tab Tab space
sleep 1
xdotool key --delay 150 a b c
shot 35-note-by-keys 1
xdotool key Tab
shot 35b-note-tab 1
xdotool key Escape
sleep 1
click 975 73
sleep 1

# The memorisation listing of the first set, over the main window.
nav 10
sleep 1
click 329 108
sleep 2
click $((ww - 61)) 74
shot 40-memorisation-listing 3
close_focused

# A simulated exam of the page's counts: the window over the main window,
# the paper description, the help, the submit confirmation and the result
# over the exam window (keys 3 and 4 press the help and submit buttons).
tip_confirm() { click_in "$(window_named '^人机对话$')" 248 326; }
tip_ok() { click_in "$(window_named '^人机对话$')" 152 337; }
exam=
exam_window() { exam=$(window_named "$1"); [ -n "$exam" ] && xdotool windowactivate "$exam" 2>/dev/null || true; }
nav 6
sleep 2
click 825 "$(from_bottom 594)"
sleep 4
exam_window '^模拟考场$'
shot 41-simulated-exam 1
tip_confirm
sleep 0.7
tip_confirm
sleep 0.7
exam_window '^模拟考场$'
xdotool key 3
shot 42-exam-help 1.5
click_in "$(window_named '^Dialog$')" 282 408
sleep 0.7
exam_window '^模拟考场$'
xdotool key 4
shot 43-exam-submit 1.5
tip_ok
shot 44-exam-result 1.5
tip_ok
sleep 0.7
exam_window '^模拟考场$'
close_focused

# The same by the keyboard alone, on a short paper: two A1 questions, one
# A2, one B1. A count typed and left with Esc (which asks nothing), Tab
# through the counts on to 开始考试 and Space; the dialogs answered with
# Enter, Space, Tab and Esc, the B1 box reached with Tab and answered with
# an arrow key.
nav 6
sleep 2
click 890 144
xdotool key ctrl+a 9 Escape
shot 41a-count-escape 1
click 890 144
xdotool key --delay 150 ctrl+a 2 Tab 1 Tab 0 Tab 0 Tab 1 Tab 0 Tab
shot 41b-start-focused 1
xdotool key space
sleep 4
exam_window '^模拟考场$'
xdotool key Return
shot 41c-paper-description-enter 1
xdotool key space
sleep 0.7
exam_window '^模拟考场$'
xdotool key --delay 700 a Right a Right
shot 41d-part-change 1.5
xdotool key Escape
sleep 0.7
exam_window '^模拟考场$'
xdotool key Right
shot 41e-part-change-again 1.5
xdotool key Return
sleep 0.7
exam_window '^模拟考场$'
xdotool key --delay 700 a Right
sleep 1
xdotool key Tab
shot 41f-part-change-tab 1
xdotool key Tab space
sleep 0.7
exam_window '^模拟考场$'
xdotool key shift+Tab Down
shot 41g-b1-by-keys 1.5
xdotool key 4
sleep 1
xdotool key Return
shot 41h-result-by-keys 1.5
xdotool key Return
sleep 0.7
exam_window '^模拟考场$'
close_focused

# A prediction paper: the variant chosen and confirmed where the demo asks
# for it, then the first paper's exam window.
nav 2
sleep 2
if [ -n "$(window_named '^选择职称$')" ]; then
  click_in "$(window_named '^选择职称$')" 86 140
  sleep 0.5
  click_in "$(window_named '^选择职称$')" 130 208
  shot 45-prediction-confirmation 1.5
  click_in "$(window_named '^提示$')" 150 165
  sleep 1
fi
click $((ww - 69)) 86
sleep 4
exam_window '^押题版$'
shot 46-prediction-exam 1
tip_confirm
sleep 0.7
tip_confirm
sleep 0.7
# An answered paper closed by its frame asks first; cancelled, it stays open.
exam_window '^押题版$'
click_in "$exam" 140 250
close_focused
shot 46b-exam-close-asks 1
click_in "$(window_named '^提示$')" 360 165
shot 46c-exam-close-cancelled 1
# Quitting with it open asks for it first; kept, the program stays.
xdotool windowactivate "$window" 2>/dev/null || true
xdotool key Escape
sleep 0.7
xdotool key Return
shot 46d-quit-asks-for-the-exam 1.5
click_in "$(window_named '^提示$')" 360 165
shot 46e-quit-kept 1
exam_window '^押题版$'
close_focused
click_in "$(window_named '^提示$')" 150 165

# The computer-based exam: its welcome and login screens, the title choice
# over the login screen, the exam window and its calculator key (the virtual
# desktop has no calculator: the window says so).
nav 7
sleep 1
click 617 $(((45 + wh - 30) / 2 + 62))
await_window '^人机对话欢迎$'
shot 47-machine-welcome 2
xdotool key Return
await_window '^人机对话登录$'
shot 48-machine-login 2
click_centred "$(window_named '^人机对话登录$')" 245 222
await_window '^选择职称$'
shot 49-machine-title-choice 1.5
click_in "$(window_named '^选择职称$')" 105 154
sleep 4
exam_window '^人机对话$'
shot 50-machine-exam 1
tip_confirm
sleep 0.7
tip_confirm
sleep 0.7
exam_window '^人机对话$'
xdotool key 2
shot 51-machine-calculator 1.5
tip_confirm
sleep 0.7
exam_window '^人机对话$'
close_focused

# The backup taken at the start restored with the home page shown: the
# figures are the backup's at once, under the dialog's message.
# Esc asks to quit; Tab goes on to 取消, which Space takes.
xdotool windowactivate "$window" 2>/dev/null || true
xdotool key Escape
shot 59-exit-question 1.5
xdotool key Tab
shot 59b-exit-question-tab 1
xdotool key space
sleep 1

nav 0
shot 60-home-before-restore 2
nav 12
sleep 1
click 305 $((312 + 51 * 2 - (661 - more_bottom)))
await_window '^数据备份还原$'
click_in "$(window_named '^数据备份还原$')" 338 134
sleep 1
click_in "$(window_named '^提示$')" 150 165
shot 61-home-after-restore 3

if grep -q OUTSIDE "$out/windows.txt"; then
  echo "windows outside the screen:" >&2
  grep OUTSIDE "$out/windows.txt" >&2
fi
echo "screenshots in $out"
