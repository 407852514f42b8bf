#!/usr/bin/env bash
# The standalone program as a user runs it, under an X server and a JACK
# server (dummy driver) of the test's own, driven through XTEST (xdotool):
# it opens a preset given on its command line, refuses a document that is
# not a preset and reports a broken one (in the log and in alerts over its
# window), shows its window with the
# menu bar, opens the preferences from its application menu, where
# "Tap Tempo Setup..." opens the tap tempo trigger's dialog (switched on and
# given a controller number by clicks and typing, closed by Escape typed in
# its field), and clicks and type-ahead move it from the device-less session
# to JACK's device, closes them with Return (Ok), quits from the same menu
# with its setup written, and, started again, opens the same JACK devices.
set -euo pipefail
program="$1"
screenshots="${2:-/tmp}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work"/program-*.log >&2 2>/dev/null || true
  exit 1
}

# One JACK server at a time on the machine (as Tests/Support/CJackServer.h).
exec 9>/tmp/korva-test-jackd.lock
flock 9
export JACK_DEFAULT_SERVER="korva-xtest-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 10 >/dev/null 2>&1 || fail "jackd did not start"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
setup_dir="$XDG_CONFIG_HOME/Vantrel Audio/Trellion"
setup="$setup_dir/audio-midi-setup.xml"
mkdir -p "$HOME" "$setup_dir"
# A first start already set up: no driver, so the device-less session.
cat >"$setup" <<'XML'
<?xml version="1.0" encoding="UTF-8"?><Config configIndex="1" subSystemName="" inputDeviceName="" outputDeviceName="" bufferSize="256" sampleRate="48000" tempo="120" timeSigTop="4" timeSigBottom="4" mtcSync="0" midiClockSync="0" mtcSend="0" midiClockSend="0" midiInputs="None" midiOutputs="None"><audioInputsMap itemCount="2" item0="0" item1="1"/><audioOutputsMap itemCount="2" item0="0" item1="1"/></Config>
XML
echo "not a preset" >"$work/notes.txt"
corpus="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../Fuzz/Corpus/PresetFile" && pwd)"
cp "$corpus/controller.preset" "$work/song.preset"
cp "$corpus/broken.preset" "$work/broken.preset"
# What fontconfig, cairo, Mesa and PortMidi keep for the process is theirs
# to free; a sanitized build checks every other leak at the program's exit.
printf 'leak:find_default_device\nleak:libfontconfig.so\nleak:FcInitLoadConfigAndFonts\nleak:libcairo.so\nleak:libOSMesa.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

window=""
start_program() {
  "$program" "$work/song.preset" "$work/notes.txt" "$work/broken.preset" >"$work/program-$1.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  window="$(timeout 20 xdotool search --sync --onlyvisible --name "Trellion" | head -n1)" || fail "no window ($1)"
  # The two documents refused are said in alerts over the window, one after
  # the other; Return answers each.
  local count alert
  for count in 1 2; do
    alert="$(timeout 20 xdotool search --sync --onlyvisible --name "Load Preset Error" | head -n1)" ||
      fail "refused document $count was not said in an alert ($1)"
    # Return once the alert has the keys (a slow build takes its time).
    for _ in $(seq 50); do
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$alert" ] && break
      sleep 0.1
    done
    xdotool key Return
    for _ in $(seq 50); do
      xwininfo -id "$alert" 2>/dev/null | grep -q IsViewable || break
      sleep 0.1
    done
  done
}
# The engine's JACK client, named after the product, shows its ports once
# the devices are open.
wait_for_jack_ports() {
  for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -q "^[^:]*Trellion[^:]*:" && return 0
    sleep 0.1
  done
  fail "the JACK devices were not opened ($1)"
}
# Clicks the drop-down list of a row of the "General" page and chooses by
# type-ahead. The page's rows are 25 pixels apart from 64 pixels down the
# window; the lists start at 150 (the page's layout). Row 0 is the
# configuration, row 1 the driver type, rows 2 and 3 the devices.
choose_in_row() {
  eval "$(xdotool getwindowgeometry --shell "$prefs")"
  xdotool mousemove "$((X + 250))" "$((Y + 64 + 25 * $1))" click 1
  sleep 0.5
  xdotool type --delay 100 "$2"
  xdotool key Return
  sleep 0.3
}
# Opens the application menu (the first title of the bar) and moves in it
# with the keys given.
in_application_menu() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove "$((X + 10))" "$((Y + 12))" click 1
  sleep 0.5
  xdotool key "$@"
}
quit_from_menu() {
  in_application_menu Up Return
  local status=0
  timeout 20 tail --pid="$program_pid" -f /dev/null || fail "the program did not quit ($1)"
  wait "$program_pid" || status=$?
  [ "$status" = 0 ] || fail "exit status $status ($1)"
}

start_program first
log="$work/program-first.log"
grep -q "Not a preset, not opened: $work/notes.txt" "$log" || fail "the document was not refused"
grep -q "The preset could not be opened: $work/broken.preset" "$log" || fail "the broken preset passed unseen"
grep -q "song.preset" "$log" && fail "the preset was not opened"
jack_lsp 2>/dev/null | grep -q "^[^:]*Trellion[^:]*:" && fail "the device-less session opened JACK"
# The thread layer's own reports reach the session's log: what realtime
# scheduling the audio threads got, made before the log was open.
grep -q "Realtime thread" "$setup_dir/session.log" || fail "the session log lacks the realtime scheduling report"
rm -f "$setup"
# About, then Preferences...
in_application_menu Down Down Return
prefs="$(timeout 10 xdotool search --sync --onlyvisible --name "Audio/MIDI Preferences" | head -n1)" ||
  fail "the preferences did not open"
# "Tap Tempo Setup..." is row 14 with the device-less session's rows, at
# the page's left; the dialog's MIDI box and "Ctrl #" field lie 34 and 282
# pixels right of its left edge, 67 down.
eval "$(xdotool getwindowgeometry --shell "$prefs")"
xdotool mousemove "$((X + 120))" "$((Y + 64 + 25 * 14))" click 1
tap="$(timeout 10 xdotool search --sync --onlyvisible --name '"Tap Tempo" - MIDI Control Settings' | head -n1)" ||
  fail "the tap tempo dialog did not open"
eval "$(xdotool getwindowgeometry --shell "$tap")"
centre_x=$((X + WIDTH / 2)) centre_y=$((Y + HEIGHT / 2))
[ "$centre_x" -ge 639 ] && [ "$centre_x" -le 641 ] && [ "$centre_y" -ge 399 ] && [ "$centre_y" -le 401 ] ||
  fail "the tap tempo dialog is not centred on the screen ($centre_x, $centre_y)"
xdotool mousemove "$((X + 34))" "$((Y + 67))" click 1
sleep 0.2
xdotool mousemove "$((X + 282))" "$((Y + 67))" click 1
sleep 0.2
xdotool key End BackSpace BackSpace
xdotool type --delay 50 20
xdotool key Return
sleep 0.3
import -window root "$screenshots/TrellionStandalone-tap-tempo.png" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '"Tap Tempo"' >/dev/null 2>&1 || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null || fail "the program ended when Escape closed the tap tempo dialog"
xdotool search --onlyvisible --name '"Tap Tempo"' >/dev/null 2>&1 && fail "Escape left the tap tempo dialog open"
choose_in_row 1 j
choose_in_row 2 s
choose_in_row 3 s
import -window root "$screenshots/TrellionStandalone-prefs.png" 2>/dev/null || true
wait_for_jack_ports "the preferences' choice"
xdotool windowfocus --sync "$prefs" key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name "Audio/MIDI Preferences" >/dev/null 2>&1 || break
  sleep 0.1
done
[ -f "$setup" ] || fail "closing the preferences saved no setup"
rm -f "$setup"
quit_from_menu first
grep -q 'subSystemName="JACK Audio Connection Kit"' "$setup" || fail "the setup written at quit names another driver"

grep -q 'inputDeviceName="system"' "$setup" || fail "the setup written at quit names another input device"
grep -q '<tapTempoSetting channel="0" number="20" midiEnabled="1" type="CC"/>' "$setup" ||
  fail "the setup written at quit lacks the tap tempo trigger set in its dialog"

start_program second
wait_for_jack_ports "the next start"
quit_from_menu second
echo "passed"
