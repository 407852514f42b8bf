#!/usr/bin/env bash
# The standalone program's editor as a musician uses it, under an X server
# of the test's own (1600x1000) with a window manager (openbox), driven
# through XTEST (xdotool) and read back from screenshots (ImageMagick):
# every gesture in the editor is one undo step that Edit > Undo, the
# editor's own menu and Ctrl+Z take back and Ctrl+Shift+Z brings again
# (under a Russian layout too, by the keys of Z); the
# editor's pop-up menus open at the mouse wherever the window is; a preset
# copied from the "Presets" menu is on the clipboard in the preset's type
# and pastes into a second instance of the program; a built-in effect goes
# into a cell in one choice of the cell's "Select" menu; AIFF and Ogg files
# dropped from another program (XdndPeer, as a file manager drags) become
# players in the cells they are dropped on (not bypassed, as a load from
# the cell's menu, one undo step), of two files dropped at once the log
# names the one not taken, and a text file dropped is
# refused with the reason in the session log; with an effect
# loaded, the program quits in order, its setup saved, when its window's
# close box is used and when another client destroys its window outright;
# the close box used while a cell's pop-up menu is open closes the menu and
# quits the program in order; a user skin whose timer's script loops at
# every tick gets the script disabled and still quits by its close box; the undo of a cell's "Map All Params" shows
# the macros at their values; "Scan Plug-Ins..." shows the scan's progress
# window, which belongs to the main window and whose "Cancel" stops the scan
# for good.
# The screenshots (TrellionStandalone-editor-*.png) go to the folder given.
set -euo pipefail
program="$1"
screenshots="${2:-/tmp}"
# The other program a file is dragged from (Tests/Tools/XdndPeer).
peer="$3"
# The X server with openbox, the home and the device-less setup.
source "$(dirname "${BASH_SOURCE[0]}")/xtest_lib.sh"

# The window's client area on the screen (its menu bar at the top; the
# editor below it).
origin() {
  eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "OX=" $4} /Absolute upper-left Y/ {print "OY=" $4}')"
}
click_at() {
  origin
  xdotool mousemove "$((OX + $1))" "$((OY + $2))" click 1
  sleep 0.6
}
shoot() {
  sleep 0.4
  import -window root "$work/shot.png"
  cp "$work/shot.png" "$screenshots/TrellionStandalone-editor-$1.png"
}
# The colour of a pixel of the last shot, at a place of the client area.
pixel() {
  convert "$work/shot.png" -crop "1x1+$((OX + $1))+$((OY + $2))" -format '%[hex:p{0,0}]' info:
}
# The darkest and the mean grey level (0 to 100) of a rectangle of the last
# shot, at a place of the screen.
grey_levels() {
  convert "$work/shot.png" -crop "$3x$4+$1+$2" -colorspace Gray -format '%[fx:int(100*minima)] %[fx:int(100*mean)]' info:
}
# A menu item of a pop-up list is shown enabled when its row is the list's
# light background with black text; disabled text is grey, and a place that
# is no menu at all is the skin's dark background.
item_state() {
  local darkest mean
  read -r darkest mean <<<"$(grey_levels "$@")"
  if [ "$mean" -lt 60 ]; then echo "no menu"
  elif [ "$darkest" -lt 30 ]; then echo "enabled"
  else echo "disabled"; fi
}

# Places in the client area at scale 1: the first grid cell's bypass
# switch (row 1, column 1), the "Presets" and "Menu" buttons, the Mix knob
# and the "Edit" title of the menu bar.
bypass=(258 158)
presets=(412 56)
menu=(412 86)
mix=(789 70)
edit=(153 11)

start_program first
first_pid="$program_pid" first_window="$window"
origin
shoot start
off="$(pixel "${bypass[@]}")"

# --- Undo: a click on a cell's bypass switch and a drag of the Mix knob ---
click_at "${bypass[@]}"
shoot bypassed
on="$(pixel "${bypass[@]}")"
[ "$on" != "$off" ] || fail "the bypass switch did not follow the click"
click_at "${edit[@]}"
shoot edit-menu
# Undo is the Edit menu's first item, under the menu bar.
[ "$(item_state $((OX + 150)) $((OY + 28)) 70 14)" = enabled ] || fail "Edit > Undo is not enabled after a click"
xdotool key Escape
sleep 0.3
xdotool key ctrl+z
shoot undone
[ "$(pixel "${bypass[@]}")" = "$off" ] || fail "Ctrl+Z did not undo the bypass click"
xdotool key ctrl+shift+z
shoot redone
[ "$(pixel "${bypass[@]}")" = "$on" ] || fail "Ctrl+Shift+Z did not redo the bypass click"
# Under a Russian layout alone (no Latin group for Xlib to fall back on)
# the keys of Z still undo and redo. The keys are pressed by their place:
# xdotool would give "z" a spare key of its own.
press_keys() {
  python3 - "$@" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
xtest = ctypes.CDLL("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XStringToKeysym.restype = ctypes.c_ulong
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
display = ctypes.c_void_p(x.XOpenDisplay(None))
codes = [x.XKeysymToKeycode(display, x.XStringToKeysym(name.encode())) for name in sys.argv[1:]]
for code in codes:
    xtest.XTestFakeKeyEvent(display, code, 1, 0)
for code in reversed(codes):
    xtest.XTestFakeKeyEvent(display, code, 0, 0)
x.XSync(display, 0)
x.XCloseDisplay(display)
PY
}
setxkbmap ru
press_keys Control_L Cyrillic_ya
shoot undone-russian
[ "$(pixel "${bypass[@]}")" = "$off" ] || fail "Ctrl+Z under a Russian layout did not undo the bypass click"
press_keys Control_L Shift_L Cyrillic_ya
shoot redone-russian
[ "$(pixel "${bypass[@]}")" = "$on" ] || fail "Ctrl+Shift+Z under a Russian layout did not redo the bypass click"
setxkbmap us

knob() { convert "$work/shot.png" -crop "50x50+$((OX + mix[0] - 25))+$((OY + mix[1] - 25))" "$work/$1.png"; }
knob mix-before
xdotool mousemove "$((OX + mix[0]))" "$((OY + mix[1]))" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove "$((OX + mix[0]))" "$((OY + mix[1] + 8 * step))"
  sleep 0.05
done
xdotool mouseup 1
shoot mix-dragged
knob mix-dragged
[ "$(compare -metric AE "$work/mix-before.png" "$work/mix-dragged.png" null: 2>&1 || true)" != 0 ] ||
  fail "the Mix knob did not follow the drag"
# The editor's own menu: Undo is its third item.
click_at "${menu[@]}"
shoot menu-undo
mouse_x=$((OX + menu[0])) mouse_y=$((OY + menu[1]))
[ "$(item_state $((mouse_x + 20)) $((mouse_y + 60)) 60 14)" = enabled ] ||
  fail "the editor menu's Undo is not enabled after the drag"
# Its Undo takes the whole drag back in one step.
xdotool mousemove $((mouse_x + 40)) $((mouse_y + 67)) click 1
shoot mix-undone
knob mix-undone
[ "$(compare -metric AE "$work/mix-before.png" "$work/mix-undone.png" null: 2>&1 || true)" = 0 ] ||
  fail "one Undo did not take the Mix drag back"
[ "$(pixel "${bypass[@]}")" = "$on" ] || fail "one Undo of the drag undid the bypass click as well"

# --- A built-in effect in one menu choice: the cell's "Select" menu ---
name=(300 158)
cell_name() { convert "$work/shot.png" -crop "60x14+$((OX + name[0] - 30))+$((OY + name[1] - 7))" "$work/$1.png"; }
differs() { [ "$(compare -fuzz 10% -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" != 0 ]; }
shoot before-select
cell_name empty
click_at "${name[@]}"
mouse_x=$((OX + name[0])) mouse_y=$((OY + name[1]))
# "Select" is the menu's first item; its groups open on the right, "Utility"
# the ninth, and its first effect is "Gain".
xdotool mousemove $((mouse_x + 40)) $((mouse_y + 11))
sleep 0.6
xdotool mousemove $((mouse_x + 186)) $((mouse_y + 11))
sleep 0.2
xdotool mousemove $((mouse_x + 186)) $((mouse_y + 171))
sleep 0.6
shoot select-menu
xdotool mousemove $((mouse_x + 316)) $((mouse_y + 171))
sleep 0.2
xdotool mousemove $((mouse_x + 336)) $((mouse_y + 171)) click 1
shoot gain-selected
cell_name gain
differs empty gain || fail "choosing Select > Utility > Gain put nothing in the cell"
xdotool key ctrl+z
shoot gain-undone
cell_name undone
differs empty undone && fail "Ctrl+Z did not take the loaded effect out of the cell"
xdotool key ctrl+shift+z
shoot gain-redone
cell_name redone
differs gain redone && fail "Ctrl+Shift+Z did not bring the effect back"

# --- The undo of "Map All Params" leaves the macros drawn at their values ---
# Macro 1 at a quarter, then "Map All Params" gives it the Gain's Bypass
# switch: the macro takes the switch's value (0) and its two positions. The
# undo brings back the quarter and the continuous knob, which must be drawn
# there again although the value arrives before the knob's positions do.
macro=(171 446)
macro_knob() { convert "$work/shot.png" -crop "36x36+$((OX + macro[0] - 18))+$((OY + macro[1] - 18))" "$work/$1.png"; }
origin
xdotool mousemove "$((OX + macro[0]))" "$((OY + macro[1]))" mousedown 1
for step in 1 2 3; do
  xdotool mousemove "$((OX + macro[0]))" "$((OY + macro[1] - 5 * step))"
  sleep 0.05
done
xdotool mouseup 1
# Off the knob, so that every shot of it is drawn without the mouse over it.
xdotool mousemove "$((OX + 40))" "$((OY + macro[1]))"
shoot macro-quarter
macro_knob macro-quarter
click_at "${name[@]}"
mouse_x=$((OX + name[0])) mouse_y=$((OY + name[1]))
# "Params Map" is 307 pixels under the cell menu's top (the standalone's
# menu has "Scan Plug-Ins..."); its first item, "Map All Params", opens on
# its right.
xdotool mousemove $((mouse_x + 61)) $((mouse_y + 307))
sleep 0.6
xdotool mousemove $((mouse_x + 211)) $((mouse_y + 307))
sleep 0.2
xdotool mousemove $((mouse_x + 276)) $((mouse_y + 307)) click 1
xdotool mousemove "$((OX + 40))" "$((OY + macro[1]))"
shoot macros-mapped
macro_knob macros-mapped
differs macro-quarter macros-mapped || fail "Map All Params did not give macro 1 the Bypass switch's value"
xdotool key ctrl+z
shoot macros-unmapped
macro_knob macros-unmapped
differs macro-quarter macros-unmapped && fail "after the undo of Map All Params macro 1 is not drawn at its value again"

# --- "Scan Plug-Ins..." shows the scan's progress, and its "Cancel" holds ---
# The scanner child shows "Scanning Plug-ins" with the latest message and a
# "Cancel" button on the program's display; a cancelled scan says so in its
# log and is not started again as if the child had crashed. The test home
# has no scan yet, so the child opens every Debian plug-in, which takes
# seconds.
scan_log="$HOME/.cache/Vantrel Audio/Trellion/Plug-In Scan/last-scan.log"
scan_window() { xdotool search --onlyvisible --name "^Scanning Plug-ins\$" 2>/dev/null | head -n1 || true; }
click_at 300 190
origin
# The empty cell's menu: "Scan Plug-Ins..." is its seventh item.
xdotool mousemove $((OX + 371)) $((OY + 321)) click 1
progress=""
for _ in $(seq 100); do
  progress="$(scan_window)"
  [ -n "$progress" ] && break
  sleep 0.05
done
[ -n "$progress" ] || fail "no \"Scanning Plug-ins\" window after Scan Plug-Ins..."
import -window root "$work/shot.png"
cp "$work/shot.png" "$screenshots/TrellionStandalone-editor-scan-progress.png"
# It belongs to the main window, as the program's own dialogs do: a click
# on the main window's title bar leaves it, and its "Cancel", above.
[ "$(owner_of "$progress")" = "$window" ] ||
  fail "the scan's progress window names no parent (WM_TRANSIENT_FOR $(owner_of "$progress"), the main window is $window)"
click_main_title_bar
above "$progress" "$window" || fail "a click on the main window's title bar buried the scan's progress window"
# "Cancel" sits at the window's bottom right.
eval "$(xwininfo -id "$progress" | awk '/Absolute upper-left X/ {print "PX=" $4} /Absolute upper-left Y/ {print "PY=" $4} /Width:/ {print "PW=" $2} /Height:/ {print "PH=" $2}')"
xdotool mousemove $((PX + PW - 45)) $((PY + PH - 17)) click 1
for _ in $(seq 100); do
  [ -z "$(scan_window)" ] && break
  sleep 0.1
done
[ -z "$(scan_window)" ] || fail "the scan's window did not close on Cancel"
sleep 2
[ -z "$(scan_window)" ] || fail "the cancelled scan was started again"
tail -n1 "$scan_log" | grep -qx "Scan Cancelled" || { cat "$scan_log" >&2; fail "the scan's log does not end with Scan Cancelled"; }
grep -q "starting it again" "$setup_dir/session.log" && fail "the cancelled scan counted as a crash"

# --- Audio files dropped from another program on a cell ---
# Drags a list of files (text/uri-list) from another program onto a place
# of the client area and prints what that program was told ("finished
# XdndActionCopy" or "finished none"); drop_file drags one file.
drop_uris() {
  origin
  xdotool mousemove "$((OX + $2 - 10))" "$((OY + $3))"
  "$peer" "$DISPLAY" source "$1" copy text/uri-list >"$work/peer.out" 2>&1 &
  local dragger=$!
  for _ in $(seq 50); do
    grep -q ready "$work/peer.out" && break
    sleep 0.1
  done
  xdotool mousemove "$((OX + $2 - 5))" "$((OY + $3))"
  sleep 0.3
  xdotool mousemove "$((OX + $2))" "$((OY + $3))"
  sleep 0.3
  xdotool click 1
  wait "$dragger" || true
  tail -n1 "$work/peer.out"
}
drop_file() {
  drop_uris "file://$1"$'\r\n' "$2" "$3"
}
# A player loaded from a file shows its (generic) editor at once, over the
# cells and with the keys: its close box takes it away again.
close_player_editor() {
  local editor
  editor="$(shown_window "(Built-In)")"
  [ -n "$editor" ] || fail "the player loaded from a dropped file showed no editor"
  wmctrl -i -c "$editor"
  for _ in $(seq 50); do
    xwininfo -id "$editor" 2>/dev/null | grep -q IsViewable || break
    sleep 0.1
  done
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.3
}
row2_pre=(195 190)
row2_first=(300 190)
cell_at() { convert "$work/shot.png" -crop "60x14+$((OX + $2 - 30))+$((OY + $3 - 7))" "$work/$1.png"; }
sox -D -r 44100 -n -b 24 -c 2 "$work/take.aiff" synth 0.5 sine 440 gain -12
sox -D -r 48000 -n -c 1 "$work/take.ogg" synth 0.5 sine 660 gain -12
echo "not audio" >"$work/notes.txt"
shoot before-drops
cell_at pre-empty "${row2_pre[@]}"
cell_at first-empty "${row2_first[@]}"
# Two files dragged at once: the cell takes the first, and the log names
# the other, which went nowhere.
[ "$(drop_uris "file://$work/take.aiff"$'\r\n'"file://$work/take.ogg"$'\r\n' "${row2_pre[@]}")" = \
  "finished XdndActionCopy" ] || fail "the AIFF drop was refused"
close_player_editor
grep -aq 'Only "take.aiff" of the files dropped was taken (one file a drop); 1 other was not used: "take.ogg".' \
  "$setup_dir/session.log" || fail "the file left of two dropped is not named in the session log"
# A file dropped on a bypassed cell is loaded as the cell's menu loads one:
# the new player is not bypassed, and one undo takes the drop back whole
# (the empty cell, bypassed again).
row2_bypass=(258 190)
bypass_off="$(pixel "${row2_bypass[@]}")"
click_at "${row2_bypass[@]}"
shoot row2-bypassed
bypass_on="$(pixel "${row2_bypass[@]}")"
[ "$bypass_on" != "$bypass_off" ] || fail "the second row's bypass switch did not follow the click"
[ "$(drop_file "$work/take.ogg" "${row2_first[@]}")" = "finished XdndActionCopy" ] || fail "the Ogg drop was refused"
close_player_editor
shoot dropped
cell_at pre-dropped "${row2_pre[@]}"
cell_at first-dropped "${row2_first[@]}"
differs pre-empty pre-dropped || fail "the dropped AIFF file put nothing in the cell"
differs first-empty first-dropped || fail "the dropped Ogg file put nothing in the cell"
[ "$(pixel "${row2_bypass[@]}")" = "$bypass_off" ] || fail "the player dropped on a bypassed cell is bypassed"
xdotool key ctrl+z
shoot drop-undone
cell_at first-undone "${row2_first[@]}"
differs first-empty first-undone && fail "one Ctrl+Z did not take the dropped file out of the cell"
[ "$(pixel "${row2_bypass[@]}")" = "$bypass_on" ] || fail "one Ctrl+Z of the drop did not bring the cell's bypass back"
xdotool key ctrl+shift+z
shoot drop-redone
cell_at first-redone "${row2_first[@]}"
differs first-dropped first-redone && fail "Ctrl+Shift+Z did not bring the dropped file back"
[ "$(pixel "${row2_bypass[@]}")" = "$bypass_off" ] || fail "the redone drop is bypassed"
[ "$(drop_file "$work/notes.txt" "${row2_pre[@]}")" = "finished none" ] || fail "a text file was taken by a cell"
grep -aq 'Drop refused: "notes.txt" is not a file of a type taken here' "$setup_dir/session.log" ||
  fail "the refused drop is not in the session log"

# --- Pop-up menus open at the mouse wherever the window is ---
xdotool windowmove "$window" 248 232
sleep 0.8
for button in presets menu; do
  declare -n place="$button"
  click_at "${place[@]}"
  shoot "$button-menu-moved"
  [ "$(item_state $((OX + place[0] + 4)) $((OY + place[1] + 4)) 100 8)" != "no menu" ] ||
    fail "the $button menu did not open at the mouse with the window at 248, 232"
  xdotool key Escape
  sleep 0.3
done

# --- Presets > Copy, then Paste in a second instance ---
click_at "${presets[@]}"
mouse_x=$((OX + presets[0])) mouse_y=$((OY + presets[1]))
# "Copy" and "Paste" are 231 and 251 pixels under the menu's top.
xdotool mousemove $((mouse_x + 40)) $((mouse_y + 231)) click 1
sleep 0.6
# The type is the preset's ("Preset_" and the plug-in's key), carried as a
# dynamic type whose hex spells it.
timeout 5 xclip -selection clipboard -o -t TARGETS >"$work/targets" 2>/dev/null || true
grep -q "5072657365745f" "$work/targets" || fail "no preset on the clipboard after Copy: $(cat "$work/targets")"

start_program second
origin
shoot second
cell_name second-empty
differs empty second-empty && fail "the second instance does not start with an empty cell"
click_at "${presets[@]}"
mouse_x=$((OX + presets[0])) mouse_y=$((OY + presets[1]))
shoot second-presets-menu
[ "$(item_state $((mouse_x + 20)) $((mouse_y + 245)) 60 14)" = enabled ] ||
  fail "Paste is not enabled in the second instance"
xdotool mousemove $((mouse_x + 40)) $((mouse_y + 251)) click 1
shoot second-pasted
cell_name pasted
differs gain pasted && fail "the pasted preset did not bring the first instance's cell (its Gain)"

# --- With an effect loaded, the close box and a destroyed window quit ---
mark_setup
stop_program
setup_was_saved || fail "the close box of the second instance (its pasted Gain loaded) quit without saving the setup"
program_pid="$first_pid" window="$first_window"
mark_setup
destroy_window
setup_was_saved || fail "the first instance (its Gain loaded) quit without saving the setup when its window was destroyed"

# --- The close box while a cell's pop-up menu is open: the menu goes, then
# the program quits in order ---
start_program third
origin
click_at "${name[@]}"
shoot third-cell-menu
[ "$(item_state $((OX + name[0] + 20)) $((OY + name[1] + 4)) 80 14)" != "no menu" ] ||
  fail "the cell's menu did not open in the third instance"
mark_setup
stop_program
setup_was_saved || fail "the close box used while a cell's menu was open quit without saving the setup"

# --- A user skin whose timer's script loops at every tick: each run holds
# the program for the script's whole time limit (1 s), so after three stops
# the script runs no more, the session log says so, and the program answers
# its close box and quits in order ---
skins="$HOME/Vantrel Audio/Vantrel's Trellion/Skins"
mkdir -p "$skins"
# The default skin and its drawings only: the generic editor's folder would
# be one more user skin in the list.
cp -r "$(dirname "${BASH_SOURCE[0]}")/../../../Resources/Trellion/Skins/default.xml" \
  "$(dirname "${BASH_SOURCE[0]}")/../../../Resources/Trellion/Skins/images" "$skins/"
sed -e 's|<PARAM id="alive"|<TIMER id="tick" refresh_time_ms="30"/><ACTION_TRIGGER event_id="tick.elapsed" script="while (true) {}"/>\n  &|' \
  "$skins/default.xml" >"$skins/Looping.xml"
start_program fourth
click_at "${menu[@]}"
mouse_x=$((OX + menu[0])) mouse_y=$((OY + menu[1]))
# "Preset Skin" is 39 pixels under the menu's top; its sub-menu lists the
# factory skin, then the user's.
xdotool mousemove $((mouse_x + 60)) $((mouse_y + 39))
sleep 0.6
xdotool mousemove $((mouse_x + 214)) $((mouse_y + 39)) mousemove $((mouse_x + 214)) $((mouse_y + 66)) click 1
for _ in $(seq 100); do
  grep -q "Script disabled" "$setup_dir/session.log" && break
  sleep 0.1
done
shoot fourth-looping-skin
grep -q "Script disabled: the time limit stopped it 3 times in a row in .*Looping.xml" "$setup_dir/session.log" ||
  fail "the looping script of the user skin was not disabled: $(grep -i script "$setup_dir/session.log" | head -5)"
mark_setup
stop_program
setup_was_saved || fail "the program with a looping skin script quit without saving the setup"
echo "ok"
