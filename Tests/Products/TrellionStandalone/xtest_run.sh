#!/usr/bin/env bash
# The standalone program as a user runs it, under an X server and a JACK
# server (dummy driver) of the test's own, driven through XTEST (xdotool):
# it refuses a document that is not a preset, shows its window with the
# menu bar, opens the preferences from its application menu and closes them
# with Return (Ok), quits from the same menu with its setup written, and,
# started again, opens the same JACK devices (its ports appear both times).
set -euo pipefail
program="$1"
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
# JACK's one device, for both directions, two channels each way.
cat >"$setup" <<'XML'
<?xml version="1.0" encoding="UTF-8"?><Config configIndex="1" subSystemName="JACK Audio Connection Kit" inputDeviceName="system" outputDeviceName="system" bufferSize="256" sampleRate="48000" tempo="120" timeSigTop="4" timeSigBottom="4" mtcSync="0" midiClockSync="0" mtcSend="0" midiClockSend="0" midiInputs="None" midiOutputs="None"><audioInputsMap itemCount="2" item0="0" item1="1"/><audioOutputsMap itemCount="2" item0="0" item1="1"/></Config>
XML
echo "not a preset" >"$work/notes.txt"
# What fontconfig, cairo, Mesa and PortMidi keep for the process is theirs
# to free; a sanitized build checks every other leak at the program's exit.
printf 'leak:find_default_device\nleak:libfontconfig.so\nleak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libOSMesa.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

window=""
start_program() {
  "$program" "$work/notes.txt" >"$work/program-$1.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  window="$(timeout 20 xdotool search --sync --onlyvisible --name "Trellion" | head -n1)" || fail "no window ($1)"
  # The engine's JACK client shows its ports once the devices are open.
  for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -q "^PortAudio" && return 0
    sleep 0.1
  done
  fail "the JACK devices were not opened ($1)"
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
grep -q "Not a preset, not opened: $work/notes.txt" "$work/program-first.log" || fail "the document was not refused"
rm -f "$setup"
# About, then Preferences...
in_application_menu Down Down Return
prefs="$(timeout 10 xdotool search --sync --onlyvisible --name "Audio/MIDI Preferences" | head -n1)" ||
  fail "the preferences did not open"
xdotool windowfocus --sync "$prefs" key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name "Audio/MIDI Preferences" >/dev/null 2>&1 || break
  sleep 0.1
done
[ -f "$setup" ] || fail "closing the preferences saved no setup"
rm -f "$setup"
quit_from_menu first
grep -q 'subSystemName="JACK Audio Connection Kit"' "$setup" || fail "the setup written at quit names another driver"

start_program second
grep -q 'inputDeviceName="system"' "$setup" || fail "the setup lost its device"
quit_from_menu second
echo "passed"
