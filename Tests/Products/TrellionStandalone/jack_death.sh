#!/usr/bin/env bash
# The standalone program plays through a JACK server (dummy driver) that
# stops under it: the program says so in its log (with what the user can do
# to play through it again), in an alert that belongs to its main window and
# in the preferences' state line, and a SIGTERM afterwards, the alert still
# up, quits it at once with its setup saved, where it used to wait for the
# gone server for minutes.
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
  cat "$work/program.log" >&2 2>/dev/null || true
  exit 1
}

# One JACK server at a time on the machine (as Tests/Support/CJackServer.h).
exec 9>/tmp/korva-test-jackd.lock
flock 9
export JACK_DEFAULT_SERVER="korva-death-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
pids+=("$jackd_pid")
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
cat >"$setup" <<'XML'
<?xml version="1.0" encoding="UTF-8"?><Config configIndex="1" subSystemName="JACK Audio Connection Kit" inputDeviceName="system" outputDeviceName="system" bufferSize="256" sampleRate="48000" tempo="120" timeSigTop="4" timeSigBottom="4" mtcSync="0" midiClockSync="0" mtcSend="0" midiClockSend="0" midiInputs="None" midiOutputs="None"><audioInputsMap itemCount="2" item0="0" item1="1"/><audioOutputsMap itemCount="2" item0="0" item1="1"/></Config>
XML
printf 'leak:find_default_device\nleak:libfontconfig.so\nleak:FcInitLoadConfigAndFonts\nleak:libcairo.so\nleak:libOSMesa.so\nleak:libjack.so\nleak:libportaudio.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
# The client of the dead server is never closed (PortAudio's JACK host API
# cannot be shut down after that), so libjack never joins its ended thread.
printf 'thread:libjack.so\n' >"$work/tsan.supp"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}suppressions=$work/tsan.supp"

"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
window="$(timeout 20 xdotool search --sync --onlyvisible --name "Trellion" | head -n1)" || fail "no window"
for _ in $(seq 100); do
  jack_lsp 2>/dev/null | grep -q "^[^:]*Trellion[^:]*:" && break
  sleep 0.1
done
jack_lsp 2>/dev/null | grep -q "^[^:]*Trellion[^:]*:" || fail "the program did not open the JACK device"

# The preferences, from the application menu's "Preferences...".
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove "$((X + 10))" "$((Y + 12))" click 1
sleep 0.5
xdotool key Down Down Return
timeout 10 xdotool search --sync --onlyvisible --name "Audio/MIDI Preferences" >/dev/null ||
  fail "the preferences did not open"

kill -TERM "$jackd_pid"
wait "$jackd_pid" 2>/dev/null || true
for _ in $(seq 100); do
  grep -q "The audio device stopped" "$work/program.log" && break
  sleep 0.1
done
grep -q "The audio device stopped (JACK Audio Connection Kit: system)" "$work/program.log" ||
  fail "the server's end went unnoticed"
# The server cannot be reached again in this run: the log says what to do.
grep -q "The audio device stopped.*quit and start the program again" "$work/program.log" ||
  fail "the log does not say how to reach the server again"
alert="$(timeout 10 xdotool search --sync --onlyvisible --name "Audio Engine Stopped" | head -n1)" ||
  fail "the server's end was not said in an alert"
owner="$(xprop -id "$alert" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')"
[ -n "$owner" ] && [ $((owner)) = "$window" ] || fail "the alert names no parent window (${owner:-none}, not $window)"
sleep 0.5
import -window root "$screenshots/TrellionStandalone-jack-stopped.png" 2>/dev/null || true

started=$(date +%s)
kill -TERM "$program_pid"
timeout 15 tail --pid="$program_pid" -f /dev/null || fail "the program did not quit within 15 s of SIGTERM"
status=0
wait "$program_pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status"
echo "quit $(($(date +%s) - started)) s after SIGTERM"
grep -q 'subSystemName="JACK Audio Connection Kit"' "$setup" || fail "the setup written at quit lost the driver"
echo "passed"
