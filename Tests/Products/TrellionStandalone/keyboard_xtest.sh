#!/usr/bin/env bash
# The standalone program by its keys alone, under openbox as its users run
# it, read back from screenshots:
# - F10 opens the application menu with its first item lit, and Return on
#   it shows the About box, which Return ends;
# - a lone Alt opens the same menu and Right goes on to the Edit menu, Alt+E
#   opens the Edit menu at once (its letter underlined), Escape ends them;
# - the preferences, opened from the menu by F10, Down and Return: Tab
#   walks every control of the General page and comes back round, each
#   press moving the focus that is drawn; Shift+Tab walks back; the tab row
#   takes Right to the "MIDI In" page; Space opens a drop-down, whose list
#   follows Down and Escape leaves unchanged; Shift+Tab goes back round to
#   "Tap Tempo Setup...", where Space opens its dialog, which Escape ends;
#   Tab on to Ok and Return close the preferences with the setup saved;
# - F10, Up (round to "Quit") and Return quit the program with the setup
#   saved.
# The screenshots (TrellionStandalone-keyboard-*.png) go to the folder given.
program="$1"
screenshots="${2:-/tmp}"
prefix=keyboard
source "$(dirname "${BASH_SOURCE[0]}")/xtest_lib.sh"

# The windows of the instance shown now.
shown_count() { xdotool search --all --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l; }
# Presses the keys and waits (up to five seconds) for the instance's shown
# windows to pass the count before them: -gt for one more (a menu's list, a
# dialog), -lt for one fewer.
keys_change_windows() {
  local test="$1" before
  shift
  before="$(shown_count)"
  xdotool key --delay 80 "$@"
  for _ in $(seq 50); do
    [ "$(shown_count)" "$test" "$before" ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  return 1
}
keys_open_a_window() { keys_change_windows -gt "$@"; }
keys_close_a_window() { keys_change_windows -lt "$@"; }
# Waits for the window to have the keys.
wait_for_focus() {
  for _ in $(seq 50); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# A picture of a window's client area, for comparing focus states.
capture() {
  sleep 0.25
  import -window "$1" "$work/$2.png"
}
same() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" = 0 ]; }
# Captures the window until it looks as the picture named (a page redrawn
# late), up to two seconds.
becomes() {
  for _ in $(seq 8); do
    capture "$1" "$2"
    same "$2" "$3" && return 0
  done
  return 1
}

# The pointer rests in a corner, over no window: the keys alone act, and no
# control is lit by the pointer when a page is made anew under it.
xdotool mousemove 2 998
start_program keys
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_for_focus "$window" || fail "the main window did not get the keys"

# --- The menu bar by F10, Alt and Alt+E ---
keys_open_a_window F10 || fail "F10 opened no menu"
shoot f10-application-menu
xdotool key Return
about="$(shown_window "About")"
[ -n "$about" ] || fail "Return on the first item of the application menu opened no About box"
shoot about
wait_for_focus "$about" || fail "the About box did not get the keys"
keys_close_a_window Return || fail "Return did not end the About box"
wait_for_focus "$window" || fail "the main window did not get the keys back after the About box"

keys_open_a_window alt || fail "a lone Alt opened no menu"
xdotool key Right
sleep 0.5
shoot alt-right-edit-menu
keys_close_a_window Escape || fail "Escape did not end the menu reached by Right"
keys_open_a_window alt+e || fail "Alt+E opened no menu"
shoot alt-e-edit-menu
keys_close_a_window Escape || fail "Escape did not end the Edit menu"

# --- The preferences by keys alone ---
rm -f "$setup"
keys_open_a_window F10 || fail "F10 opened no menu the second time"
xdotool key Down Return
prefs="$(shown_window "Audio/MIDI Preferences")"
[ -n "$prefs" ] || fail "the application menu's second item did not open the preferences"
wait_for_focus "$prefs" || fail "the preferences did not get the keys"
# Fifty presses of Tab, each moving the focus that is drawn. A field keeps
# the selection Tab gave it once the focus has gone on, so the pictures
# repeat from the second round: the round's length is the number of
# controls.
capture "$prefs" stop-0
for press in $(seq 1 50); do
  xdotool key Tab
  capture "$prefs" "stop-$press"
  same "stop-$((press - 1))" "stop-$press" && fail "Tab $press moved no focus that is drawn"
  [ "$press" = 3 ] && shoot prefs-tab-3
done
stops=0
for length in $(seq 2 24); do
  if same stop-25 "stop-$((25 + length))" && same stop-26 "stop-$((26 + length))"; then
    stops=$length
    break
  fi
done
[ "$stops" -ge 15 ] || fail "Tab came round after $stops controls of the General page (15 or more expected)"
echo "Tab walks $stops controls of the General page"
xdotool key shift+Tab
capture "$prefs" back-1
same back-1 stop-49 || fail "Shift+Tab did not go back to the control before"
xdotool key Tab
capture "$prefs" forth-1
same forth-1 stop-50 || fail "Tab after Shift+Tab did not come back"
# On to the tab row (the first stop of a round): Right shows "MIDI In".
tab_row="stop-$((1 + 2 * stops))"
for _ in $(seq "$stops"); do
  capture "$prefs" current
  same current "$tab_row" && break
  xdotool key Tab
done
same current "$tab_row" || fail "Tab did not come round to the tab row"
xdotool key Right
sleep 0.4
shoot prefs-midi-in
capture "$prefs" midi-in
same midi-in "$tab_row" && fail "Right on the tab row did not change the page"
xdotool key Left
capture "$prefs" general-again
becomes "$prefs" general-again "$tab_row" || fail "Left on the tab row did not come back to the General page"
# The next stop is the page's first drop-down: Space opens its list, Down
# moves its highlight, Escape ends it and leaves the choice.
xdotool key Tab
capture "$prefs" on-list
keys_open_a_window space || fail "Space on the focused drop-down opened no list"
shoot drop-down-open
xdotool key Down
sleep 0.3
shoot drop-down-down
convert "$screenshots/TrellionStandalone-$prefix-drop-down-open.png" "$work/open.png"
convert "$screenshots/TrellionStandalone-$prefix-drop-down-down.png" "$work/down.png"
same open down && fail "Down in the open drop-down moved nothing"
keys_close_a_window Escape || fail "Escape did not end the drop-down's list"
capture "$prefs" after-list
same after-list on-list || fail "Escape in the drop-down's list changed the choice or the focus"
# "Tap Tempo Setup..." is the third stop before the tab row (before
# "Restart Audio Engine" and Ok): four Shift+Tab from the drop-down, and
# Space opens its dialog, which Escape ends.
xdotool key --delay 150 shift+Tab shift+Tab shift+Tab shift+Tab
sleep 0.3
xdotool key space
tap_found="$(shown_window '"Tap Tempo" - MIDI Control Settings')"
[ -n "$tap_found" ] || fail "Shift+Tab and Space reached no \"Tap Tempo Setup...\""
shoot tap-tempo-by-keys
wait_for_focus "$tap_found" || fail "the tap tempo dialog did not get the keys"
keys_close_a_window Escape || fail "Escape did not end the tap tempo dialog"
wait_for_focus "$prefs" || fail "the preferences did not get the keys back"
# Return would press "Tap Tempo Setup..." again, which has the focus: two
# Tab on to Ok, whose Return closes the window.
xdotool key --delay 150 Tab Tab
keys_close_a_window Return || fail "Return on Ok did not close the preferences"
[ -f "$setup" ] || fail "closing the preferences by Return saved no setup"

# --- Quit by the keys ---
wait_for_focus "$window" || fail "the main window did not get the keys back"
mark_setup
xdotool key --delay 150 F10 Up Return
expect_quit "F10, Up and Return"
setup_was_saved || fail "quitting by the keys did not save the setup"
echo "passed"
