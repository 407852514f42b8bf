#!/usr/bin/env bash
# The generic editor of plug-ins without an editor of their own, in the
# standalone program under openbox, driven through XTEST: the built-in EQ
# chosen from a cell's "Select" menu, then "Show Editor", opens a window
# titled after the effect that shows each of its parameters as a knob with
# its name and its value; a drag of one knob and the arrow keys on another
# (given the keys by a click) change their values, and the preset saved
# afterwards holds the two new values. A Debian VST2 plug-in without an
# editor (MaBitcrush) loaded through "Load VST..." shows the same editor at
# once, and a drag of its knob changes its value. The drag of the EQ's knob
# and each press of a key on a knob are undo steps of their own.
# The screenshots (TrellionStandalone-generic-*.png) go to the folder given.
program="$1"
screenshots="${2:-/tmp}"
prefix=generic
source "$(dirname "${BASH_SOURCE[0]}")/xtest_lib.sh"

crop() { convert "$work/shot.png" -crop "$3x$4+$1+$2" "$work/$5.png"; }
differs() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" != 0 ]; }
# The generic skin's places: parameter n stands in line n / 6 and column
# n % 6; its knob's centre and its value's text, in the editor window.
knob_x() { echo $((12 + ($1 % 6) * 90 + 42)); }
knob_y() { echo $((76 + ($1 / 6) * 78)); }
value_shot() { crop $((EX + 12 + ($1 % 6) * 90)) $((EY + 96 + ($1 / 6) * 78)) 84 14 "$2"; }
drag_knob_up() {
  local x=$((EX + $(knob_x "$1"))) y=$((EY + $(knob_y "$1")))
  xdotool mousemove "$x" "$y" mousedown 1
  for step in 1 2 3 4 5 6; do
    xdotool mousemove "$x" $((y - 6 * step))
    sleep 0.05
  done
  xdotool mouseup 1
}
# Drags parameter $1's knob up, with the value's text read before and after
# ($2-before, $2-after) and the editor shot in between ($3): its value must
# change, else the test fails saying $4.
drag_changes_value() {
  value_shot "$1" "$2-before"
  drag_knob_up "$1"
  xdotool mousemove $((EX + 5)) $((EY + 5))
  shoot "$3"
  value_shot "$1" "$2-after"
  differs "$2-before" "$2-after" || fail "$4"
}
# The editor window of the cell's plug-in: EX EY its client area.
editor_window() {
  editor="$(shown_window "$1")"
  [ -n "$editor" ] || fail "$2"
  sleep 0.8
  origin "$editor"
  EX=$OX EY=$OY EW=$OW EH=$OH
}

start_program first
origin
MX=$OX MY=$OY
# The name of the first grid cell (row 1, column 1).
cell=(300 158)
x=$((MX + cell[0])) y=$((MY + cell[1]))

# --- The built-in EQ from "Select" > "EQ" (its fourth group) > "EQ" ---
load_builtin_eq "$x" "$y"
# "Show Editor" is the first row of a loaded cell's menu.
open_menu_at "$x" "$y"
xdotool mousemove $((x + 40)) $((y + 11)) click 1
editor_window "^EQ \(Built-In\)$" "Show Editor of the built-in EQ opened no window"
shoot eq-editor
# 22 parameters, six to a line: four lines of knobs.
[ "$EW" -ge 540 ] && [ "$EH" -ge 340 ] || fail "the EQ's editor is ${EW}x${EH}, too small for its 22 parameters"
# A parameter's place holds its light name, knob and value.
for n in 0 5 6 21; do
  [ "$(convert "$work/shot.png" -crop "84x68+$((EX + 12 + (n % 6) * 90))+$((EY + 42 + (n / 6) * 78))" \
    -colorspace Gray -format '%[fx:int(100*maxima)]' info:)" -gt 50 ] || fail "parameter $n of the EQ is not drawn"
done

# By the mouse: "LC Frequency" (parameter 1, 20 Hz) dragged up.
drag_changes_value 1 lc eq-dragged "dragging the LC Frequency knob did not change its value"
# The drag is an undo step of its own: Ctrl+Z in the main window takes back
# the drag alone (the EQ stays in its cell, its editor open), and
# Ctrl+Shift+Z brings it again.
xdotool windowactivate --sync "$window"
sleep 0.3
xdotool key ctrl+z
sleep 0.5
[ -n "$(shown_window "^EQ \(Built-In\)$")" ] || fail "Ctrl+Z after the drag closed the EQ's editor"
shoot eq-drag-undone
value_shot 1 lc-undone
differs lc-before lc-undone && fail "Ctrl+Z did not take the LC Frequency drag back"
xdotool key ctrl+shift+z
shoot eq-drag-redone
value_shot 1 lc-redone
differs lc-after lc-redone && fail "Ctrl+Shift+Z did not bring the LC Frequency drag again"
# By the keys: a click gives "LS Gain" (parameter 4, +0.0 dB) the keys, and
# Up steps it three times.
value_shot 4 ls-before
xdotool mousemove $((EX + $(knob_x 4))) $((EY + $(knob_y 4))) click 1
sleep 0.3
xdotool mousemove $((EX + 5)) $((EY + 5))
value_shot 4 ls-clicked
# Presses a person makes apart, each its own gesture: a slow build (the
# sanitizers') reads a burst of them in one turn of its loop.
xdotool key --delay 300 Up Up Up
shoot eq-keys
value_shot 4 ls-after
differs ls-clicked ls-after || fail "the Up key on the LS Gain knob did not change its value"
# Each press is an undo step of its own: three Ctrl+Z take the three back and
# leave the LC Frequency drag before them, three Ctrl+Shift+Z bring them again.
xdotool windowactivate --sync "$window"
sleep 0.3
xdotool key --delay 300 ctrl+z ctrl+z ctrl+z
shoot eq-keys-undone
value_shot 4 ls-undone
value_shot 1 lc-kept
differs ls-clicked ls-undone && fail "three Ctrl+Z did not take the three Up presses back"
differs lc-after lc-kept && fail "three Ctrl+Z took back more than the three Up presses"
xdotool key --delay 300 ctrl+shift+z ctrl+shift+z ctrl+shift+z
shoot eq-keys-redone
value_shot 4 ls-redone
differs ls-after ls-redone && fail "three Ctrl+Shift+Z did not bring the three Up presses again"

# The values are the effect's: the preset saved now holds them.
open_menu_at $((MX + 412)) $((MY + 56))
xdotool mousemove $((MX + 452)) $((MY + 56 + 203)) click 1
[ -n "$(shown_window "Save Preset As")" ] || fail "Save As... opened no dialog"
xdotool type --delay 20 "Generic EQ"
xdotool key Return
saved=""
for _ in $(seq 50); do
  saved="$(find "$HOME" -name "Generic EQ.preset" | head -n1)"
  [ -n "$saved" ] && break
  sleep 0.1
done
[ -n "$saved" ] || fail "Save As wrote no \"Generic EQ.preset\""
sleep 0.5
python3 - "$saved" <<'PY' || fail "the saved preset does not hold the values set in the generic editor"
import html, re, sys
text = open(sys.argv[1], errors="replace").read()
for _ in range(4):
    text = html.unescape(text)
# The EQ's own state: its 22 input parameters, 20 Hz and 0 dB at first.
found = re.search(r'<inputParams count="22"([^>]*)>', text)
if not found:
    sys.exit("no state of the EQ in the preset")
values = dict(re.findall(r'(p\d+)="([^"]*)"', found.group(1)))
print("LC Frequency", values.get("p1"), "LS Gain", values.get("p4"))
sys.exit(0 if float(values["p1"]) > 20.0 and float(values["p4"]) > 0.0 else 1)
PY

# --- A Debian VST2 plug-in without an editor of its own ---
plugin=/usr/lib/vst/MaBitcrush-vst.so
if [ -f "$plugin" ]; then
  xdotool key Escape
  wmctrl -i -c "$editor" || true
  sleep 0.5
  # The second row's PRE cell (the grid in use).
  next=(195 190)
  nx=$((MX + next[0])) ny=$((MY + next[1]))
  # "Load VST..." is the second row of an empty cell's menu; its dialog
  # opens in the VST folder, where the file's name is typed.
  open_menu_at "$nx" "$ny"
  xdotool mousemove $((nx + 40)) $((ny + 31)) click 1
  dialog="$(shown_window "Open VST")"
  [ -n "$dialog" ] || fail "Load VST... opened no dialog"
  sleep 0.5
  origin "$dialog"
  xdotool mousemove $((OX + 259)) $((OY + 315)) click 1
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$plugin"
  xdotool key Return
  # A plug-in loaded from its file shows its editor at once.
  editor_window "^MaBitcrush \(VST\)$" "the VST2 plug-in without an editor of its own showed no editor"
  shoot vst-editor
  drag_changes_value 0 vst vst-dragged "dragging the VST2 plug-in's first knob did not change its value"
fi

mark_setup
stop_program
setup_was_saved || fail "the close box quit without saving the setup"
echo "ok"
