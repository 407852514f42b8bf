#!/usr/bin/env bash
# The standalone program's windows and menus under openbox on a 1600x1000
# screen, driven through XTEST and read back from screenshots:
# - over several fresh starts the main window holds the menu bar and the
#   whole editor, and the preferences' General, MIDI In and MIDI Out panes
#   are laid out (their controls drawn, none left at the corner);
# - the menus show their keys (Ctrl+Z, Ctrl+Shift+Z, Ctrl+P, Ctrl+, and
#   Ctrl+Q) and the keys work;
# - the preset settings' Control Input table runs on past its first rows,
#   and the wheel over a parameter's name scrolls it;
# - a state saved with "Save As User Default" is where the next start
#   begins, until "Clear User Default";
# - a plug-in's file name typed with Home in the middle loads it, and a
#   module cut short, its path typed, is reported and the program goes on;
# - Return in "Save Preset As" takes the name proposed and asks before
#   replacing the file, and the close box used under an alert quits in
#   order (the setup saved);
# - the close box quits in order (the setup saved) with plug-ins loaded.
# The screenshots (TrellionStandalone-windows-*.png) go to the folder given.
program="$1"
screenshots="${2:-/tmp}"
prefix=windows
source "$(dirname "${BASH_SOURCE[0]}")/xtest_lib.sh"

# A rectangle (screen place and size) that holds drawing: more than a flat
# background, some dark text on the light panes.
holds_text() {
  local darkest mean
  read -r darkest mean <<<"$(grey_levels "$@")"
  [ "$darkest" -lt 40 ] && [ "$mean" -gt 50 ]
}
brightest() {
  convert "$work/shot.png" -crop "$3x$4+$1+$2" -colorspace Gray -format '%[fx:int(100*maxima)]' info:
}
# ... or at least marks, grey ones (a disabled item's) included.
holds_marks() {
  local darkest mean
  read -r darkest mean <<<"$(grey_levels "$@")"
  [ "$darkest" -lt 70 ] && [ "$mean" -gt 50 ]
}
# The same rectangle in two shots differs.
crop() { convert "$work/shot.png" -crop "$3x$4+$1+$2" "$work/$5.png"; }
differs() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" != 0 ]; }

# --- Fresh starts: the main window's height, the preferences' panes ---
for start in 1 2 3 4; do
  start_program "fresh$start"
  origin
  [ "$OW" = 1104 ] && [ "$OH" = 536 ] ||
    fail "start $start: the main window is ${OW}x${OH}, not the editor (1104x512) under the menu bar (24)"
  # The labels of macros 21 to 40 are the editor's last line, light on its
  # dark ground.
  shoot "fresh$start-main"
  [ "$(brightest $((OX + 340)) $((OY + 512)) 700 12)" -gt 45 ] ||
    fail "start $start: the last line of the editor (the labels of macros 21 to 40) is not shown"
  xdotool key ctrl+comma
  prefs=""
  for _ in $(seq 50); do
    prefs="$(xdotool search --all --onlyvisible --pid "$program_pid" --name "Audio/MIDI Preferences" 2>/dev/null | head -n1 || true)"
    [ -n "$prefs" ] && break
    sleep 0.1
  done
  [ -n "$prefs" ] || fail "start $start: Ctrl+, opened no preferences"
  sleep 1
  origin "$prefs"
  PX=$OX PY=$OY
  shoot "fresh$start-general"
  # The General pane: its rows down the left, the engine's state at the
  # bottom; nothing piled up in the top-left corner.
  holds_text $((PX + 20)) $((PY + 60)) 200 300 || fail "start $start: the General pane's rows are not drawn"
  holds_text $((PX + 20)) $((PY + OH - 120)) 400 60 || fail "start $start: the General pane's lower rows are not drawn"
  # The MIDI In and MIDI Out tabs (the second and third).
  for tab in 2 3; do
    xdotool mousemove $((PX + 54 + (tab - 1) * 75)) $((PY + 31)) click 1
    sleep 0.8
    shoot "fresh$start-midi$tab"
    holds_text $((PX + 20)) $((PY + 50)) 300 30 || fail "start $start: the MIDI pane of tab $tab is blank"
  done
  xdotool key Escape
  sleep 0.5
  stop_program
done

# --- Save As, and the close box under an alert ---
# Save As proposes the preset's own name, selected: Return takes it and,
# the file being there, asks before replacing it (Escape keeps the file).
# A preset that cannot be read is said in an alert, and the close box used
# under it (as a logout closes the windows) quits in order, its setup saved.
start_program dialogs
origin
MX=$OX MY=$OY
presets=(412 56)
# A row of the "Presets" menu, that many pixels under the menu's top.
choose_preset_row() {
  open_menu_at $((MX + presets[0])) $((MY + presets[1]))
  xdotool mousemove $((MX + presets[0] + 40)) $((MY + presets[1] + $1)) click 1
}
# "Save As..." (203 pixels down), a name typed over the one proposed.
choose_preset_row 203
[ -n "$(shown_window "Save Preset As")" ] || fail "Save As... opened no dialog"
xdotool type --delay 20 "Take 1"
xdotool key Return
saved="$(find "$HOME" -name "Take 1.preset" | head -n1)"
for _ in $(seq 30); do
  [ -n "$saved" ] && break
  sleep 0.1
  saved="$(find "$HOME" -name "Take 1.preset" | head -n1)"
done
[ -n "$saved" ] || fail "Save As wrote no \"Take 1.preset\""
# The dialog goes once the file is written.
sleep 0.8
before="$(md5sum <"$saved")"
# Again, now 223 pixels down under "Open Containing Folder": the name
# proposed is the file's, and Return alone asks whether to replace it.
choose_preset_row 223
[ -n "$(shown_window "Save Preset As")" ] || fail "the second Save As... opened no dialog"
sleep 0.5
xdotool key Return
question="$(shown_window "already exists")"
shoot replace-question
[ -n "$question" ] || fail "Return on the proposed name of a preset that exists did not ask before replacing it"
xdotool key Escape
sleep 0.5
[ -n "$(shown_window "Save Preset As")" ] || fail "Escape in the question closed the save dialog too"
[ "$(md5sum <"$saved")" = "$before" ] || fail "the preset was replaced though the question was cancelled"
xdotool key Escape
sleep 0.5
# "Load..." (163 pixels down) opens in its name field: the path is typed
# at once.
printf 'not a preset' >"$work/Broken.preset"
choose_preset_row 163
[ -n "$(shown_window "Load Preset")" ] || fail "Load... opened no dialog"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "$work/Broken.preset"
xdotool key Return
[ -n "$(shown_window "Load Preset Error")" ] || fail "a preset that cannot be read was not said"
shoot load-error
mark_setup
stop_program
setup_was_saved || fail "the close box under an alert quit without saving the setup"
# The presets menu of the starts below lists the user's presets: none.
rm -f "$saved"

# --- The menus' keys ---
start_program menus
origin
MX=$OX MY=$OY
xdotool mousemove $((MX + 153)) $((MY + 11)) click 1
shoot edit-menu
# The Edit menu's rows (Undo, Redo, Audio/MIDI Preferences) end in their keys.
for row in 0 1 2; do
  holds_marks $((MX + 300)) $((MY + 28 + 20 * row)) 90 14 ||
    fail "the Edit menu's row $row shows no keys on its right"
done
xdotool key Escape
sleep 0.3
xdotool mousemove $((MX + 30)) $((MY + 11)) click 1
shoot application-menu
xdotool key Escape
sleep 0.3
xdotool key ctrl+p
sleep 1
xdotool search --all --onlyvisible --pid "$program_pid" --name "Audio/MIDI Preferences" >/dev/null 2>&1 ||
  fail "Ctrl+P opened no preferences"
xdotool key Escape
sleep 0.5

# --- The preset settings' Control Input table ---
# The editor's "Menu" button, then "Preset Settings..." (its eighth row,
# after two sub-menus, Undo and Redo and three separators).
open_menu_at $((MX + 412)) $((MY + 86))
xdotool mousemove $((MX + 452)) $((MY + 86 + 115)) click 1
settings=""
for _ in $(seq 50); do
  settings="$(xdotool search --all --onlyvisible --pid "$program_pid" --name "Current Preset Settings" 2>/dev/null | head -n1 || true)"
  [ -n "$settings" ] && break
  sleep 0.1
done
[ -n "$settings" ] || fail "Preset Settings... opened no window"
sleep 1
origin "$settings"
SX=$OX SY=$OY SH=$OH
# "Control Input" is the second tab.
xdotool mousemove $((SX + 142)) $((SY + 24)) click 1
sleep 1
shoot control-input
# Rows past "Power 1" (the tenth row, 405 pixels down) are drawn down to the
# pane's bottom.
holds_marks $((SX + 25)) $((SY + 440)) 110 100 || fail "the Control Input table stops after its first rows"
crop $((SX + 25)) $((SY + 300)) 110 240 table-before
# The wheel over a parameter's name (its column, half-way down).
xdotool mousemove $((SX + 60)) $((SY + 400))
for _ in 1 2 3; do
  xdotool click 5
done
sleep 0.8
shoot control-input-wheel
crop $((SX + 25)) $((SY + 300)) 110 240 table-after
differs table-before table-after || fail "the wheel over a parameter's name did not scroll the Control Input table"
xdotool key Escape
sleep 0.5

# --- The user default preset ---
bypass=(258 158)
presets=(412 56)
pixel() { convert "$work/shot.png" -crop "1x1+$((MX + $1))+$((MY + $2))" -format '%[hex:p{0,0}]' info:; }
shoot before-default
off="$(pixel "${bypass[@]}")"
xdotool mousemove $((MX + bypass[0])) $((MY + bypass[1])) click 1
sleep 0.6
shoot bypassed
on="$(pixel "${bypass[@]}")"
[ "$on" != "$off" ] || fail "the bypass switch did not follow the click"
# "Save As User Default" is 279 pixels under the "Presets" menu's top.
open_menu_at $((MX + presets[0])) $((MY + presets[1]))
shoot presets-menu
xdotool mousemove $((MX + presets[0] + 40)) $((MY + presets[1] + 279)) click 1
sleep 0.8
xdotool key ctrl+q
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "Ctrl+Q did not quit"
find "$HOME" -name Default.preset | grep -q . || fail "Save As User Default wrote no Default.preset"

start_program default
origin
MX=$OX MY=$OY
shoot default-start
[ "$(pixel "${bypass[@]}")" = "$on" ] || fail "the next start did not begin in the user default"
# "Clear User Default": the current preset now has a file, so its
# "Reveal" row comes before the commands, one row (20 pixels) lower.
open_menu_at $((MX + presets[0])) $((MY + presets[1]))
shoot default-presets-menu
xdotool mousemove $((MX + presets[0] + 40)) $((MY + presets[1] + 319)) click 1
sleep 0.8
stop_program
start_program cleared
origin
MX=$OX MY=$OY
shoot cleared-start
[ "$(pixel "${bypass[@]}")" = "$off" ] || fail "after Clear User Default the next start still began in it"

# --- A pasted cell's editor opens beside its source's ---
# Debian's 3 Band EQ (a VST2 plug-in with an editor of its own) goes into
# the first cell through "Load VST..." (the second row of an empty cell's
# menu), whose dialog opens in the VST folder; its editor opens with it.
editors() { xdotool search --all --onlyvisible --pid "$program_pid" --name "3 Band EQ" 2>/dev/null || true; }
# Opens the "Load VST..." dialog of the empty cell at X Y of the editor (the
# second row of its menu); dialog and O* are then the dialog's. The third
# argument is the failure said when no dialog opens.
open_load_vst() {
  open_menu_at $((MX + $1)) $((MY + $2))
  xdotool mousemove $((MX + $1 + 40)) $((MY + $2 + 31)) click 1
  dialog=""
  for _ in $(seq 50); do
    dialog="$(xdotool search --all --onlyvisible --pid "$program_pid" --name "Open VST" 2>/dev/null | head -n1 || true)"
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "$3"
  sleep 0.5
  origin "$dialog"
}
if [ -f /usr/lib/vst/3BandEQ-vst.so ]; then
  cell=(300 158) next_cell=(404 158)
  open_load_vst "${cell[@]}" "Load VST... opened no dialog"
  xdotool mousemove $((OX + 259)) $((OY + 315)) click 1
  sleep 0.3
  # The name's end first, then Home and its start.
  xdotool type --delay 20 "EQ-vst.so"
  xdotool key Home
  xdotool type --delay 20 "3Band"
  xdotool mousemove $((OX + 464)) $((OY + 352)) click 1
  for _ in $(seq 50); do
    [ -n "$(editors)" ] && break
    sleep 0.1
  done
  source_editor="$(editors | head -n1)"
  [ -n "$source_editor" ] || fail "the 3 Band EQ's editor did not open"
  sleep 1
  # It opens centred over the main window: moved below the first rows, as a
  # user would move it, so that their cells can be reached.
  xdotool windowmove "$source_editor" "$MX" $((MY + 300))
  sleep 0.5
  # Copy is the fifth row of a loaded cell's menu, Paste the fifth of an
  # empty one's.
  open_menu_at $((MX + cell[0])) $((MY + cell[1]))
  xdotool mousemove $((MX + cell[0] + 40)) $((MY + cell[1] + 91)) click 1
  sleep 0.7
  open_menu_at $((MX + next_cell[0])) $((MY + next_cell[1]))
  xdotool mousemove $((MX + next_cell[0] + 40)) $((MY + next_cell[1] + 91)) click 1
  pasted_editor=""
  for _ in $(seq 50); do
    pasted_editor="$(editors | grep -vxF "$source_editor" | head -n1 || true)"
    [ -n "$pasted_editor" ] && break
    sleep 0.1
  done
  [ -n "$pasted_editor" ] || fail "the pasted cell's editor did not open"
  sleep 1
  shoot pasted-editor
  origin "$source_editor"
  first="$OX,$OY"
  origin "$pasted_editor"
  [ "$OX,$OY" != "$first" ] || fail "the pasted cell's editor opened exactly over its source's, at $first"

  # --- A module cut short, its path typed into the dialog ---
  # A copy that stopped part way: the program says it could not load it and
  # goes on (the system's loader alone would end it with SIGBUS).
  mkdir -p "$work/cut"
  head -c 20000 /usr/lib/vst/3BandEQ-vst.so >"$work/cut/Cut.so"
  # The pasted cell's editor, moved off the first row too.
  xdotool windowmove "$pasted_editor" $((MX + 500)) $((MY + 300))
  sleep 0.5
  free_cell=(508 158)
  open_load_vst "${free_cell[@]}" "Load VST... opened no dialog for the cut module"
  xdotool mousemove $((OX + 259)) $((OY + 315)) click 1
  xdotool key ctrl+a
  xdotool type --delay 20 "$work/cut/Cut.so"
  xdotool key Return
  alert=""
  for _ in $(seq 50); do
    alert="$(xdotool search --all --onlyvisible --pid "$program_pid" --name "Error Loading the Plug-In" 2>/dev/null | head -n1 || true)"
    [ -n "$alert" ] && break
    kill -0 "$program_pid" 2>/dev/null || fail "loading a module cut short ended the program"
    sleep 0.1
  done
  [ -n "$alert" ] || fail "a module cut short was not reported"
  shoot cut-module
  xdotool key Return
  sleep 0.5
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended after the cut module's report"
fi
# The close box quits in order with plug-ins loaded and their editors open.
mark_setup
stop_program
setup_was_saved || fail "the close box quit without saving the setup"
echo "ok"
