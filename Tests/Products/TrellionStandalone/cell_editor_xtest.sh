#!/usr/bin/env bash
# A cell's editor window in the standalone program under openbox, driven
# through XTEST as a person drives it: the built-in EQ's editor, opened by
# "Show Editor" of its cell's menu and dragged by its title bar, comes back
# where it was left after each close by the window manager (Alt+F4) and
# "Show Editor", and after "Hide Editor" and "Show Editor"; a zoom of the
# program's editor (the skin's "Zoom" button) leaves it open, where it
# stood, at the new zoom.
# The screenshots (TrellionStandalone-cell-editor-*.png) go to the folder
# given.
program="$1"
screenshots="${2:-/tmp}"
prefix=cell-editor
source "$(dirname "${BASH_SOURCE[0]}")/xtest_lib.sh"

editor_title='^EQ \(Built-In\)$'
# The first row of the cell's menu: "Show Editor", or "Hide Editor" while
# the editor is shown.
first_row_of_cell_menu() {
  open_menu_at "$x" "$y"
  xdotool mousemove $((x + 40)) $((y + 11)) click 1
}
# The editor's window, waited for; its client area's corner in EX EY and
# its size in EW EH once the window manager has placed it.
editor_shown() {
  editor="$(shown_window "$editor_title")"
  [ -n "$editor" ] || fail "$1"
  sleep 0.8
  origin "$editor"
  EX=$OX EY=$OY EW=$OW EH=$OH
}
editor_went() {
  for _ in $(seq 30); do
    [ -z "$(xdotool search --all --onlyvisible --pid "$program_pid" --name "$editor_title" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}
editor_gone() { editor_went || fail "$1"; }
# Alt+F4 reaches the window manager once the editor has the focus, which a
# loaded machine gives late: asked again while the window stays.
close_by_manager() {
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$editor" 2>/dev/null || true
    sleep 0.2
    xdotool key alt+F4
    editor_went && return 0
  done
  fail "Alt+F4 left the editor's window"
}

start_program first
origin
MX=$OX MY=$OY
# The first grid cell's name (row 1, column 1).
x=$((MX + 300)) y=$((MY + 158))
load_builtin_eq "$x" "$y"
first_row_of_cell_menu
editor_shown "Show Editor of the built-in EQ opened no window"
# Dragged by its title bar off the cell it opened over, as a person does.
xdotool mousemove $((EX + 100)) $((EY - 8)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((EX + 100 + 50 * step)) $((EY - 8 + 20 * step))
  sleep 0.05
done
xdotool mouseup 1
moved_from="$EX,$EY"
editor_shown "the editor's window went when it was dragged"
[ "$EX,$EY" != "$moved_from" ] || fail "the editor's window did not follow its title bar"
first="$EX,$EY" first_width=$EW
shoot first

# Closed by the window manager: each "Show Editor" brings it back there.
for reopening in 1 2 3; do
  close_by_manager
  first_row_of_cell_menu
  editor_shown "Show Editor after Alt+F4 opened no window"
  [ "$EX,$EY" = "$first" ] || fail "reopened after Alt+F4 ($reopening), the editor stands at $EX,$EY, not at $first"
done
shoot reopened
# Hidden and shown from the menu: the same.
first_row_of_cell_menu
editor_gone "Hide Editor left the editor's window"
first_row_of_cell_menu
editor_shown "Show Editor after Hide Editor opened no window"
[ "$EX,$EY" = "$first" ] || fail "shown again after Hide Editor, the editor stands at $EX,$EY, not at $first"

# 120 % from the "Zoom" button, under the product's name: its list opens at
# the button's centre, 70 % first, a row every 20 units.
before="$(xdotool search --all --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l)"
xdotool mousemove $((MX + 248)) $((MY + 94)) click 1
for _ in $(seq 50); do
  [ "$(xdotool search --all --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l)" -gt "$before" ] && break
  sleep 0.1
done
sleep 0.3
xdotool mousemove $((MX + 248 + 40)) $((MY + 94 + 2 + 20 * 5 + 10)) click 1
for _ in $(seq 100); do
  sleep 0.1
  origin
  [ "$OW" != 1104 ] && break
done
[ "$OW" -gt 1104 ] || fail "the zoom menu did not zoom the editor (its window is ${OW} wide)"
sleep 1
shoot zoomed
editor_shown "the zoom closed the cell's editor"
[ "$EX,$EY" = "$first" ] || fail "after the zoom the editor stands at $EX,$EY, not at $first"
[ "$EW" -gt "$first_width" ] || fail "after the zoom the editor is ${EW} wide, as at 100 % (${first_width})"

stop_program
echo "ok"
