#!/usr/bin/env bash
# The main job: builds and starts the standalone program.
#
# With a display ($DISPLAY) it opens its window there on the devices of its
# setup. Without one (or with --headless) it runs under an Xvfb of its own on
# the device-less session: the default grid plays a test tone for a few seconds, a
# screenshot of the screen is saved as a PNG (its path is printed), and the
# program is asked to quit as a session would (SIGTERM), which saves its
# setup and ends it cleanly. The program's setup and logs live in a folder
# of the run's own, never the user's, deleted at the end; the saved setup
# and the session log are copied beside the screenshot first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVA_BUILD_DIR:-$root/build}"

headless=0
if [ "${1:-}" = "--headless" ]; then
  headless=1
  shift
fi
[ -n "${DISPLAY:-}" ] || headless=1

mkdir -p "$build_dir"
bash "$root/Scripts/build.sh" "$@" >"$build_dir/run-build.log" 2>&1 || {
  cat "$build_dir/run-build.log"
  exit 1
}
program="$build_dir/Source/Trellion"

if [ "$headless" = 0 ]; then
  exec "$program"
fi

seconds="${KORVA_RUN_SECONDS:-4}"
run_dir="$(mktemp -d "${TMPDIR:-/tmp}/trellion-run.XXXXXX")"
screenshot="$build_dir/Trellion-run.png"
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$run_dir"
}
trap cleanup EXIT

# An X server of the run's own: -displayfd picks a free display number.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$run_dir/display" >"$run_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$run_dir/display" ] && break
  sleep 0.1
done
[ -s "$run_dir/display" ] || { cat "$run_dir/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$run_dir/display")"

# The program's preferences folder is the run's: a first start, whose
# device-less session needs no sound card, without the offer to set the
# devices up (a setup naming no driver is already there).
export XDG_CONFIG_HOME="$run_dir/config"
export HOME="$run_dir/home"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Vantrel Audio/Trellion"
cat >"$XDG_CONFIG_HOME/Vantrel Audio/Trellion/audio-midi-setup.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?><Config configIndex="1" subSystemName="" inputDeviceName="Input" outputDeviceName="Output" bufferSize="256" sampleRate="44100" tempo="120" timeSigTop="4" timeSigBottom="4" mtcSync="0" midiClockSync="0" mtcSend="0" midiClockSend="0" midiInputs="All" midiOutputs="None"><audioInputsMap itemCount="2" item0="0" item1="1"/><audioOutputsMap itemCount="2" item0="0" item1="1"/><tapTempoSetting channel="0" number="0" midiEnabled="0" type="CC"/><playControlSetting channel="0" version="3" number="0" midiEnabled="0" automationEnabled="0" curve="Linear" min="0" max="1" type="CC"/><recordControlSetting channel="0" version="3" number="0" midiEnabled="0" automationEnabled="0" curve="Linear" min="0" max="1" type="CC"/><rewindControlSetting channel="0" number="0" midiEnabled="0" type="CC"/></Config>
XML

start=$(date +%s.%N)
# A 440 Hz tone on the device-less session's inputs; the program reports the
# output's peak when it closes the session.
KORVA_TEST_SIGNAL_HZ=440 "$program" >"$run_dir/program.log" 2>&1 &
program_pid=$!
# The window is up once the server lists a top-level window named after the product.
for _ in $(seq 100); do
  xwininfo -root -tree 2>/dev/null | grep -q "Trellion" && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
shown=$(date +%s.%N)
sleep "$seconds"
import -window root "$screenshot"
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
cat "$run_dir/program.log"
printf 'Window shown %.2f s after start; played %s s on the device-less session.\n' \
  "$(echo "$shown - $start" | bc)" "$seconds"
echo "Screenshot: $screenshot"
# The run's folder goes at exit: what the program saved there is kept
# beside the screenshot.
prefs="$XDG_CONFIG_HOME/Vantrel Audio/Trellion"
if [ -f "$prefs/audio-midi-setup.xml" ]; then
  cp "$prefs/audio-midi-setup.xml" "$build_dir/Trellion-run-setup.xml"
  echo "Setup saved at quit, kept as $build_dir/Trellion-run-setup.xml"
fi
# The libraries' own messages (ALSA's and JACK's probing) are in the log.
if [ -f "$prefs/session.log" ]; then
  cp "$prefs/session.log" "$build_dir/Trellion-run-session.log"
  echo "Session log: $build_dir/Trellion-run-session.log"
fi
# The tone went through the plug-in only if the program reported its peak.
grep -q "Test signal of 440 Hz played" "$run_dir/program.log" || { echo "No block was processed." >&2; status=1; }
echo "Exit status: $status"
exit "$status"
