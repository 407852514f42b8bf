#!/usr/bin/env bash
# The standalone program's window against the off-screen drawing of the same
# editor: KorvaTrellionTests draws the standalone's editor with no display
# (Trellion-editor-offscreen.png under the build folder), the program starts under an X server of the test's own on the
# device-less session (silence, so the meters rest), its window is shot, the
# editor's part below the menu bar is cut out and compared with the picture
# by ImageMagick's compare. The two must match but for anti-aliasing: at most
# 0.5 % of the pixels may differ by more than 8 %.
set -euo pipefail
program="$1"
drawer="$2"
pictures="$3"
offscreen="$pictures/Trellion-editor-offscreen.png"
work="$(mktemp -d)"
pids=()
# A process still there 10 s after its TERM is killed: the picture is taken
# by then, and a slow exit must not hold the test.
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work"/program.log >&2 2>/dev/null || true
  exit 1
}
rm -f "$offscreen"
"$drawer" --gtest_filter='TrellionEditorOffscreen.*' >"$work/drawer.log" 2>&1 || { cat "$work/drawer.log" >&2; fail "the off-screen drawing failed"; }
[ -f "$offscreen" ] || fail "no off-screen picture at $offscreen"

Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
setup_dir="$XDG_CONFIG_HOME/Vantrel Audio/Trellion"
mkdir -p "$HOME" "$setup_dir"
# Set up already, with no driver: the device-less session, no first-start offer.
cat >"$setup_dir/audio-midi-setup.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?><Config configIndex="1" subSystemName="" inputDeviceName="" outputDeviceName="" bufferSize="256" sampleRate="48000" tempo="120" timeSigTop="4" timeSigBottom="4" mtcSync="0" midiClockSync="0" mtcSend="0" midiClockSend="0" midiInputs="None" midiOutputs="None"><audioInputsMap itemCount="2" item0="0" item1="1"/><audioOutputsMap itemCount="2" item0="0" item1="1"/></Config>
XML

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
window="$(timeout 20 xdotool search --sync --onlyvisible --name "Trellion" | head -n1)" || fail "no window"
# Time for the skin's first frames.
sleep 2
import -window "$window" "$pictures/TrellionStandalone-window.png"
size="$(identify -format '%wx%h' "$offscreen")"
# The editor lies below the menu bar (24 pixels).
convert "$pictures/TrellionStandalone-window.png" -crop "${size}+0+24" +repage "$work/editor.png"
pixels=$(( ${size%x*} * ${size#*x} ))
differing="$(compare -metric AE -fuzz 8% "$work/editor.png" "$offscreen" "$pictures/TrellionStandalone-offscreen-diff.png" 2>&1 >/dev/null || true)"
differing="${differing%% *}"
[[ "$differing" =~ ^[0-9.e+]+$ ]] || fail "compare gave no count: $differing"
echo "The window's editor and the off-screen drawing differ in $differing of $pixels pixels" \
  "(difference picture: $pictures/TrellionStandalone-offscreen-diff.png)."
awk -v d="$differing" -v n="$pixels" 'BEGIN { exit !(d <= n * 0.005) }' || fail "more than 0.5 % of the pixels differ"
