#!/usr/bin/env bash
# The standalone program's modal dialogs and alerts and its pop-up menus on
# a 1600x1000 screen, under openbox as its users run it (or, with "none" as
# the third argument, on an X server without a window manager), driven
# through XTEST and read back with xprop and screenshots:
# - a document refused at the start is said in an alert once the main
#   window is up;
# - that alert, "Save Preset As", "Load Preset" and the alert of a preset
#   that cannot be read each belong to the main window (WM_TRANSIENT_FOR),
#   and under openbox a click on the main window's title bar leaves each
#   above it, with the keys still its own;
# - the "Presets" menu ends on Escape and on a click in the main window
#   after the focus was given to the main window while it was open, and the
#   editor answers clicks afterwards.
# The screenshots (TrellionStandalone-dialogs-<manager>-*.png) go to the
# folder given.
program="$1"
screenshots="${2:-/tmp}"
WINDOW_MANAGER="${3:-openbox}"
prefix="dialogs-$WINDOW_MANAGER"
source "$(dirname "${BASH_SOURCE[0]}")/xtest_lib.sh"

managed() { [ "$WINDOW_MANAGER" = openbox ]; }
visible_windows() { xdotool search --all --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l; }
# The focus given to the main window: by the window manager (asked as a
# pager asks it), or set straight on a bare server.
focus_main() {
  if managed; then
    xdotool windowactivate "$window" 2>/dev/null || true
  else
    xdotool windowfocus "$window"
  fi
  sleep 0.5
}
# A dialog or alert of the main window: it names the main window, and under
# openbox a click on the main window's title bar leaves it above.
check_belongs() {
  local dialog="$1" what="$2"
  [ "$(owner_of "$dialog")" = "$window" ] ||
    fail "$what names no parent window (WM_TRANSIENT_FOR $(owner_of "$dialog"), the main window is $window)"
  shoot "$3"
  managed || return 0
  click_main_title_bar
  shoot "$3-title-clicked"
  above "$dialog" "$window" || fail "a click on the main window's title bar buried $what"
}
# The alert's default button, at its bottom right.
press_alert_button() {
  origin "$1"
  xdotool mousemove $((OX + OW - 16 - 44)) $((OY + OH - 16 - 14)) click 1
  sleep 0.5
}

printf 'notes' >"$work/notes.txt"
printf 'not a preset' >"$work/Broken.preset"

# --- A document refused at the start ---
start_program refused "$work/notes.txt"
alert="$(shown_window "Load Preset Error")"
[ -n "$alert" ] || fail "the document refused at the start was not said in an alert"
check_belongs "$alert" "the alert of the refused document" start-alert
press_alert_button "$alert"
[ -z "$(xdotool search --all --onlyvisible --pid "$program_pid" --name "Load Preset Error" 2>/dev/null)" ] ||
  fail "the alert's button did not end it"

# --- Save As, Load and the load's alert ---
origin
MX=$OX MY=$OY
presets=(412 56)
choose_preset_row() {
  open_menu_at $((MX + presets[0])) $((MY + presets[1]))
  shoot "presets-menu-$1"
  xdotool mousemove $((MX + presets[0] + 40)) $((MY + presets[1] + $1)) click 1
}
# "Save As..." is 203 pixels under the menu's top.
choose_preset_row 203
dialog="$(shown_window "Save Preset As")"
[ -n "$dialog" ] || fail "Save As... opened no dialog"
sleep 0.5
check_belongs "$dialog" "\"Save Preset As\"" save-as
# Its keys are its own still: Escape cancels it.
xdotool key Escape
sleep 0.8
[ -z "$(xdotool search --all --onlyvisible --pid "$program_pid" --name "Save Preset As" 2>/dev/null)" ] ||
  fail "Escape did not reach \"Save Preset As\" after the click on the main window"
# "Load..." (143 pixels down, no preset file being current), a preset that
# cannot be read typed.
choose_preset_row 143
dialog="$(shown_window "Load Preset")"
[ -n "$dialog" ] || fail "Load... opened no dialog"
sleep 0.5
check_belongs "$dialog" "\"Load Preset\"" load
# It opens in its name field, so the path is typed at once.
xdotool key ctrl+a
xdotool type --delay 20 "$work/Broken.preset"
xdotool key Return
alert="$(shown_window "Load Preset Error")"
[ -n "$alert" ] || fail "a preset that cannot be read was not said"
check_belongs "$alert" "the load's alert" load-error
press_alert_button "$alert"

# --- The presets menu after the focus changed ---
# The focus given to the main window (as a window manager gives it) while
# the menu is open: Escape still ends the menu, and so does a click in the
# main window; afterwards the editor answers.
windows_before="$(visible_windows)"
open_presets_menu() {
  open_menu_at $((MX + presets[0])) $((MY + presets[1]))
  [ "$(visible_windows)" -gt "$windows_before" ] || fail "the Presets menu did not open ($1)"
}
menu_closed() {
  for _ in $(seq 30); do
    [ "$(visible_windows)" -le "$windows_before" ] && return 0
    sleep 0.1
  done
  return 1
}
open_presets_menu "before Escape"
shoot menu-open
focus_main
xdotool key Escape
menu_closed || fail "Escape did not end the Presets menu after the focus went to the main window"
open_presets_menu "before the click"
focus_main
# A place of the editor's dark background, away from the menu.
xdotool mousemove $((MX + 1000)) $((MY + 500)) click 1
menu_closed || fail "a click in the main window did not end the Presets menu after the focus went to it"
shoot menu-clicked-away
open_presets_menu "after the menu ended"
xdotool key Escape
menu_closed || fail "the menu opened after the focus change did not end on Escape"

if managed; then
  stop_program
else
  xdotool key ctrl+q
  expect_quit "Ctrl+Q"
fi
echo "ok"
