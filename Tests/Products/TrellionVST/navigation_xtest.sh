#!/usr/bin/env bash
# The effect deliverable's editor in a host (Tests/Tools/VSTEditorHost, a
# small VST2 host whose window holds the editor), under an X server of the
# test's own with a window manager (openbox), driven through XTEST
# (xdotool) and read back from screenshots (ImageMagick): the presets
# menu's "Next/Previous Navigation" lists the setups of the four triggers
# that step presets and banks; each opens its trigger's dialog, which
# belongs to the host's window (WM_TRANSIENT_FOR); in "Next Bank" the
# trigger is switched on and a controller learnt, which then steps the user
# presets' banks, as the host's state tells.
# The screenshots (TrellionVST-navigation-*.png) go to the folder given.
set -euo pipefail
host_program="$1"
module="$2"
screenshots="${3:-/tmp}"
# The X server with openbox, the fail and clean-up helpers, a home of the
# test's own.
source "$(dirname "${BASH_SOURCE[0]}")/../TrellionStandalone/xtest_lib.sh"

shoot() {
  sleep 0.4
  import -window root "$work/shot.png"
  cp "$work/shot.png" "$screenshots/TrellionVST-navigation-$1.png"
}
# A menu row is enabled when it shows black text on the menu's light
# background; the editor's dark skin is no menu.
row_state() {
  local darkest mean
  read -r darkest mean <<<"$(grey_levels "$@")"
  if [ "$mean" -lt 60 ]; then echo "no menu"
  elif [ "$darkest" -lt 30 ]; then echo "enabled"
  else echo "disabled"; fi
}

# Two user banks of one preset each: "A/One" (bank 1) and "B/Two" (bank 2).
presets_dir="$HOME/Vantrel Audio/Vantrel's Trellion/Presets"
mkdir -p "$presets_dir/A" "$presets_dir/B"
corpus="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../Fuzz/Corpus/PresetFile" && pwd)"
cp "$corpus/controller.preset" "$presets_dir/A/One.preset"
cp "$corpus/controller.preset" "$presets_dir/B/Two.preset"

# The host reads its commands from a pipe the test holds open.
mkfifo "$work/commands"
"$host_program" "$module" <"$work/commands" >"$work/host.out" 2>"$work/program-host.log" &
program_pid=$!
pids+=("$program_pid")
exec 7>"$work/commands"
answers=0
# Sends a command and waits for its answer.
tell_host() {
  echo "$*" >&7
  answers=$((answers + 1))
  for _ in $(seq 100); do
    [ "$(grep -c '^ok ' "$work/host.out" || true)" -ge "$answers" ] && return 0
    sleep 0.1
  done
  fail "the host did not answer \"$*\": $(cat "$work/host.out")"
}
# The host's state document, one of its elements or attributes.
state_has() {
  tell_host state "$work/state.xml"
  grep -aq "$1" "$work/state.xml"
}
window="$(timeout 30 xdotool search --sync --onlyvisible --name '^VSTEditorHost$' | head -n1)" || fail "no host window"
sleep 1.5
origin
# The "Presets" button of the skin; the navigation sub-menu's row lies 135
# pixels under it (under the two banks, the program-change rows), its
# entries 340 pixels right of it, the first of them on the row itself.
presets=($((OX + 412)) $((OY + 32)))
navigation_y=$((presets[1] + 135))
entry_x=$((presets[0] + 340))
titles=("Next Preset" "Previous Preset" "Next Bank" "Previous Bank")
offsets=(29 49 68 89)
# Clicks "Presets" and waits for its menu (up to five seconds): a row
# clicked before the menu is up lands on the editor under it.
open_presets_menu() {
  xdotool mousemove "${presets[@]}" click 1
  for _ in $(seq 25); do
    sleep 0.2
    import -window root "$work/shot.png"
    [ "$(row_state $((presets[0] + 20)) $((presets[1] + 4)) 100 8)" != "no menu" ] && return 0
  done
  fail "the presets menu did not open"
}
open_navigation() {
  open_presets_menu
  xdotool mousemove $((presets[0] + 100)) "$navigation_y"
  sleep 0.6
  xdotool mousemove "$entry_x" "$navigation_y"
  sleep 0.4
}
dialog_of() {
  local found=""
  for _ in $(seq 80); do
    found="$(xdotool search --onlyvisible --name "^\"$1\" - MIDI Control Settings\$" 2>/dev/null | head -n1 || true)"
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}
owner_of() {
  xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p'
}
wait_closed() {
  for _ in $(seq 50); do
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  fail "the dialog $1 did not close on Escape"
}

# --- The four entries, below the cycling one ---
open_navigation
shoot menu
for i in 0 1 2 3; do
  [ "$(row_state $((entry_x - 100)) $((navigation_y + offsets[i] - 6)) 150 12)" = enabled ] ||
    fail "no enabled \"${titles[i]} MIDI Settings...\" row in Next/Previous Navigation"
done
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3

# --- Each opens its trigger's dialog, owned by the host's window ---
host_window="$(printf '0x%x' "$window")"
for i in 0 1 3 2; do
  open_navigation
  xdotool mousemove "$entry_x" $((navigation_y + offsets[i]))
  sleep 0.3
  xdotool click 1
  dialog="$(dialog_of "${titles[i]}")"
  [ -n "$dialog" ] || fail "\"${titles[i]} MIDI Settings...\" opened no dialog"
  [ "$(owner_of "$dialog")" = "$host_window" ] ||
    fail "the \"${titles[i]}\" dialog belongs to $(owner_of "$dialog"), not to the host's window $host_window"
  [ "${titles[i]}" = "Next Bank" ] && break
  xdotool key Escape
  wait_closed "$dialog"
done

# --- "Next Bank": MIDI on, a controller learnt (channel 3, number 20) ---
eval "$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ {print "DX=" $4} /Absolute upper-left Y/ {print "DY=" $4}')"
# The "Enable MIDI" box and the "Learn" toggle, on the dialog's second row.
xdotool mousemove $((DX + 34)) $((DY + 66)) click 1
sleep 0.3
xdotool mousemove $((DX + 332)) $((DY + 66)) click 1
sleep 0.3
tell_host cc 3 20 100
sleep 0.6
shoot next-bank-learnt
xdotool mousemove $((DX + 332)) $((DY + 66)) click 1
sleep 0.3
state_has '<MIDINextBankSetting channel="3" number="20" midiEnabled="1" type="CC"/>' ||
  fail "the learnt controller is not the Next Bank trigger: $(grep -ao '<MIDINextBankSetting[^>]*>' "$work/state.xml")"
state_has 'currentPresetFilePath=""' || fail "a preset was loaded before the trigger came"
xdotool key Escape
wait_closed "$dialog"

# --- The learnt controller steps the banks ---
for expected in A/One.preset B/Two.preset; do
  tell_host cc 3 20 127
  stepped=""
  for _ in $(seq 30); do
    state_has "currentPresetFilePath=\"$expected\"" && stepped=1 && break
    sleep 0.1
  done
  [ -n "$stepped" ] ||
    fail "the controller did not step to $expected: $(grep -ao 'currentPresetFilePath="[^"]*"' "$work/state.xml")"
done

# The trigger now on shows checked in the menu: a mark left of its title,
# none left of the others'.
open_navigation
shoot menu-next-bank-on
for i in 0 1 2 3; do
  read -r darkest _ <<<"$(grey_levels $((entry_x - 104)) $((navigation_y + offsets[i] - 6)) 12 12)"
  marked=no
  [ "$darkest" -lt 30 ] && marked=yes
  expected=no
  [ "${titles[i]}" = "Next Bank" ] && expected=yes
  [ "$marked" = "$expected" ] || fail "\"${titles[i]} MIDI Settings...\" checked: $marked, $expected expected"
done
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3

echo quit >&7
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the host did not close the plug-in"
status=0
wait "$program_pid" || status=$?
[ "$status" = 0 ] || fail "the host ended with status $status"
grep -qx closed "$work/host.out" || fail "the host did not close the instance"
echo "ok"
