#!/usr/bin/env bash
# The standalone program plays through a JACK server (dummy driver) when its
# X server goes away: the program quits in order (audio stopped, the setup
# written as at a menu's Quit) and says why, instead of Xlib ending the
# process while the audio thread still runs.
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
  cat "$work/program.log" >&2 2>/dev/null || true
  exit 1
}

# One JACK server at a time on the machine (as Tests/Support/CJackServer.h).
exec 9>/tmp/korva-test-jackd.lock
flock 9
export JACK_DEFAULT_SERVER="korva-xdeath-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 10 >/dev/null 2>&1 || fail "jackd did not start"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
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
# The tempo the program reads here is written back at quit, the marker
# attribute (which the program does not know) is not: its absence proves
# the setup was written again.
cat >"$setup" <<'XML'
<?xml version="1.0" encoding="UTF-8"?><Config configIndex="1" subSystemName="JACK Audio Connection Kit" inputDeviceName="system" outputDeviceName="system" bufferSize="256" sampleRate="48000" tempo="97" timeSigTop="4" timeSigBottom="4" mtcSync="0" midiClockSync="0" mtcSend="0" midiClockSend="0" midiInputs="None" midiOutputs="None" writtenByTheTest="1"><audioInputsMap itemCount="2" item0="0" item1="1"/><audioOutputsMap itemCount="2" item0="0" item1="1"/></Config>
XML
printf 'leak:find_default_device\nleak:libfontconfig.so\nleak:FcInitLoadConfigAndFonts\nleak:libcairo.so\nleak:libOSMesa.so\nleak:libjack.so\nleak:libportaudio.so\nleak:libX11.so\nleak:libxcb.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
timeout 20 xdotool search --sync --onlyvisible --name "Trellion" >/dev/null || fail "no window"
for _ in $(seq 100); do
  jack_lsp 2>/dev/null | grep -q "^[^:]*Trellion[^:]*:" && break
  sleep 0.1
done
jack_lsp 2>/dev/null | grep -q "^[^:]*Trellion[^:]*:" || fail "the program did not open the JACK device"
sleep 0.5

kill -TERM "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
timeout 15 tail --pid="$program_pid" -f /dev/null || fail "the program did not quit within 15 s of losing its display"
status=0
wait "$program_pid" || status=$?
[ "$status" = 1 ] || fail "exit status $status (1 expected: an orderly quit the session did not ask for)"
grep -q "The connection to the X server was lost: quitting." "$work/program.log" || fail "the reason was not said"
grep -q 'subSystemName="JACK Audio Connection Kit"' "$setup" || fail "the setup written at quit lost the driver"
grep -q 'tempo="97"' "$setup" || fail "the setup written at quit lost the tempo"
if grep -q 'writtenByTheTest' "$setup"; then fail "the setup was not written at quit"; fi
echo "passed"
