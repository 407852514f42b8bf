# What the window tests of the standalone program share (sourced): an X
# server of the test's own with openbox, a home of its own with a setup that
# needs no sound card, the program started and found by its window, the
# window's geometry and screenshots. The caller sets program, screenshots and
# prefix (the screenshots' name start), and may set SCREEN, and
# WINDOW_MANAGER=none for a bare X server, before sourcing.
set -euo pipefail
work="$(mktemp -d)"
pids=()
# The programs go before the window manager and the X server they need, so
# that each quits on its signal instead of losing its display mid-run.
cleanup() {
  local index
  for ((index = ${#pids[@]} - 1; index >= 0; index--)); do
    kill "${pids[index]}" 2>/dev/null || true
    wait "${pids[index]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work"/program-*.log >&2 2>/dev/null || true
  exit 1
}

Xvfb -displayfd 3 -screen 0 "${SCREEN:-1600x1000x24}" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
if [ "${WINDOW_MANAGER:-openbox}" = openbox ]; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || fail "openbox did not start"
fi

export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
setup_dir="$XDG_CONFIG_HOME/Vantrel Audio/Trellion"
mkdir -p "$HOME" "$setup_dir"
setup="$setup_dir/audio-midi-setup.xml"
# A first start already set up: no driver, so the device-less session.
write_setup() {
  cat >"$setup" <<'XML'
<?xml version="1.0" encoding="UTF-8"?><Config configIndex="1" subSystemName="" inputDeviceName="" outputDeviceName="" bufferSize="256" sampleRate="48000" tempo="120" timeSigTop="4" timeSigBottom="4" mtcSync="0" midiClockSync="0" mtcSend="0" midiClockSend="0" midiInputs="None" midiOutputs="None"><audioInputsMap itemCount="2" item0="0" item1="1"/><audioOutputsMap itemCount="2" item0="0" item1="1"/></Config>
XML
}
write_setup
# What Debian's plug-ins leak themselves (a scan started from the editor
# opens them in the program's child) is theirs, not the program's.
printf 'leak:find_default_device\nleak:libfontconfig.so\nleak:FcInitLoadConfigAndFonts\nleak:libcairo.so\nleak:libOSMesa.so\nleak:/usr/lib/vst/\nleak:/usr/lib/lxvst/\nleak:/usr/lib/vst3/\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

# Starts an instance (name, then the program's arguments); its window
# becomes the window the helpers use, its process id program_pid.
window=""
program_pid=""
program_log=""
start_program() {
  local name="$1"
  shift
  program_log="$work/program-$name.log"
  "$program" "$@" >"$program_log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  window=""
  for _ in $(seq 200); do
    window="$(xdotool search --all --onlyvisible --pid "$program_pid" --name "Trellion" 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window ($name)"
  sleep 1.5
}
# The window of the instance whose title holds the text, waited for (up to
# eight seconds; empty when none came).
shown_window() {
  local found=""
  for _ in $(seq 80); do
    found="$(xdotool search --all --onlyvisible --pid "$program_pid" --name "$1" 2>/dev/null | head -n1 || true)"
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}
# Clicks a place of the screen that opens a pop-up menu of the instance and
# waits for the menu to be shown (up to five seconds): a loaded machine may
# take longer than any fixed pause, and a row clicked before the menu is up
# lands on the window under it.
open_menu_at() {
  local before
  before="$(xdotool search --all --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l)"
  xdotool mousemove "$1" "$2" click 1
  for _ in $(seq 50); do
    [ "$(xdotool search --all --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l)" -gt "$before" ] && break
    sleep 0.1
  done
  sleep 0.3
}
# Loads the built-in EQ into the cell whose name lies at the screen's
# place given, from its menu's "Select" > "EQ" (its fourth group) > "EQ".
load_builtin_eq() {
  local x="$1" y="$2"
  open_menu_at "$x" "$y"
  xdotool mousemove $((x + 40)) $((y + 11))
  sleep 0.6
  xdotool mousemove $((x + 186)) $((y + 11)) mousemove $((x + 186)) $((y + 71))
  sleep 0.6
  xdotool mousemove $((x + 316)) $((y + 71)) mousemove $((x + 336)) $((y + 71)) click 1
  sleep 0.8
}
# Marks the setup with an attribute the program does not know: once the
# program has quit, its absence proves that the quit wrote the setup again.
mark_setup() {
  sed -i 's/<Config /<Config writtenByTheTest="1" /' "$setup"
}
setup_was_saved() {
  ! grep -q writtenByTheTest "$setup"
}
# Waits (a bounded time) for the instance to end after what the first
# argument says, and fails unless it did, with the exit status given.
expect_quit() {
  local reason="$1" expected="${2:-0}" status=0
  for _ in $(seq 150); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "the program did not quit within 15 s of $reason"
  wait "$program_pid" || status=$?
  [ "$status" = "$expected" ] || only_unloaded_plugins_leaked ||
    fail "the program ended with status $status after $reason ($expected expected)"
}
# In a sanitizer build, LeakSanitizer ends the program with status 1 for
# memory a hosted plug-in (Debian's, not ours) allocated and never freed:
# its code is unloaded by then, so the allocator's caller is an unknown
# module. Only such a report passes; a leak with our code as the caller
# still fails.
only_unloaded_plugins_leaked() {
  [ -n "$program_log" ] && grep -q "LeakSanitizer: detected memory leaks" "$program_log" || return 1
  python3 - "$program_log" <<'PY'
import re, sys
text = open(sys.argv[1], errors="replace").read()
leaks = re.split(r"\n(?=(?:Direct|Indirect) leak of )", text.split("LeakSanitizer: detected memory leaks", 1)[1])[1:]
callers = [re.search(r"^\s*#1 .*$", leak, re.M) for leak in leaks]
sys.exit(0 if leaks and all(c and "<unknown module>" in c.group(0) for c in callers) else 1)
PY
}
# Quits the instance through its window's close box, as a user does: the
# window manager (wmctrl asks it) sends the window WM_DELETE_WINDOW, and the
# instance must end by itself, in order.
stop_program() {
  wmctrl -i -c "$window" || fail "the window manager was not asked to close window $window"
  expect_quit "its close box"
}
# Destroys the instance's window outright from another client, as a user's
# tool may (xdotool's windowclose is XDestroyWindow), where a close box only
# asks; the instance must notice and end in order.
destroy_window() {
  xdotool windowclose "$window" || fail "window $window could not be destroyed"
  xwininfo -id "$window" >/dev/null 2>&1 && fail "window $window is still there after its destruction"
  expect_quit "the destruction of its window"
}
# The window a window says it belongs to, as a decimal id (empty for none).
owner_of() {
  local hex
  hex="$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')"
  [ -n "$hex" ] && echo $((hex))
}
# Whether the first window lies above the second in openbox's stacking
# (_NET_CLIENT_LIST_STACKING runs from the bottom up).
above() {
  local order
  order="$(xprop -root _NET_CLIENT_LIST_STACKING | sed -e 's/.*# //' -e 's/,/ /g')"
  python3 - "$1" "$2" $order <<'PY'
import sys
upper, lower, order = int(sys.argv[1]), int(sys.argv[2]), [int(w, 16) for w in sys.argv[3:]]
sys.exit(0 if upper in order and lower in order and order.index(upper) > order.index(lower) else 1)
PY
}
# A click on the main window's title bar, where a dialog that names no
# parent would go behind it.
click_main_title_bar() {
  origin "$window"
  frame_extents "$window"
  xdotool mousemove $((OX + 500)) $((OY - FT / 2)) click 1
  sleep 0.8
}
# The client area of a window on the screen: OX OY (its top-left) and OW OH.
origin() {
  eval "$(xwininfo -id "${1:-$window}" | awk '/Absolute upper-left X/ {print "OX=" $4} /Absolute upper-left Y/ {print "OY=" $4} /Width:/ {print "OW=" $2} /Height:/ {print "OH=" $2}')"
}
# The frame openbox draws around it: FL FR FT FB.
frame_extents() {
  read -r FL FR FT FB <<<"$(xprop -id "${1:-$window}" _NET_FRAME_EXTENTS | sed -e 's/.*= //' -e 's/,//g')"
}
shoot() {
  sleep 0.4
  import -window root "$work/shot.png"
  cp "$work/shot.png" "$screenshots/TrellionStandalone-$prefix-$1.png"
}
# The darkest and the mean grey level (0 to 100) of a rectangle of the last
# shot, at a place of the screen.
grey_levels() {
  convert "$work/shot.png" -crop "$3x$4+$1+$2" -colorspace Gray -format '%[fx:int(100*minima)] %[fx:int(100*mean)]' info:
}
