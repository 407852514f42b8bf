#!/usr/bin/env bash
# The standalone program's window and the editor's zoom under openbox on a
# 1600x1000 screen: at device scale 2 (GDK_SCALE) the window first opens at
# a zoom that fits the screen, frame included; the default skin's "Zoom"
# button lists the sizes from 70 % to 200 % in steps of ten, and a choice
# resizes the window to the editor, a zoom whose window would not fit the
# screen giving the largest that fits (the whole editor, frame included,
# stays on the screen), and a smaller zoom shrinks it again. At scale 1 the
# window opens at 100 %.
# The screenshots (TrellionStandalone-zoom-*.png) go to the folder given.
program="$1"
screenshots="${2:-/tmp}"
prefix=zoom
source "$(dirname "${BASH_SOURCE[0]}")/xtest_lib.sh"

screen_width=1600 screen_height=1000
# The window and openbox's frame around it lie on the screen.
on_screen() {
  origin
  frame_extents
  [ $((OX - FL)) -ge 0 ] && [ $((OY - FT)) -ge 0 ] &&
    [ $((OX + OW + FR)) -le $screen_width ] && [ $((OY + OH + FB)) -le $screen_height ]
}
# Its top-left corner (frame included) is on the screen whatever its size.
corner_on_screen() {
  origin
  frame_extents
  [ $((OX - FL)) -ge 0 ] && [ $((OY - FT)) -ge 0 ]
}
# Picks a size of the zoom menu (index 0 is 70 %, 3 is 100 %): the list
# opens at the button's centre, its rows k (of 20 units) below.
# Waits (up to the given tenths of a second) for the program to show more
# windows than the count given, or for its window to change size from WxH:
# slow builds (the sanitizers') and loaded machines take their time.
visible_windows() { xdotool search --all --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l; }
zoom_to() {
  local index="$1" scale="$2" x="$3" y="$4"
  origin
  local before_windows before_size="${OW}x${OH}"
  before_windows="$(visible_windows)"
  xdotool mousemove $((OX + x)) $((OY + y)) click 1
  for _ in $(seq 50); do
    [ "$(visible_windows)" -gt "$before_windows" ] && break
    sleep 0.1
  done
  sleep 0.3
  shoot "$5-menu"
  xdotool mousemove $((OX + x + 40 * scale)) $((OY + y + (2 + 20 * index + 10) * scale)) click 1
  for _ in $(seq 100); do
    sleep 0.1
    origin
    [ "${OW}x${OH}" != "$before_size" ] && break
  done
  sleep 0.5
}

# --- Scale 2: the first size is a zoom that fits ---
GDK_SCALE=2 start_program scale2
shoot scale2-start
on_screen || fail "at scale 2 the window (${OW}x${OH} at $OX,$OY) does not fit the screen"
# The largest zoom that fits is 70 %: 1104 x 512 units at 100 % are 2208 x
# 1024 pixels, 80 % would be 1766 wide.
[ "$OW" -ge 1400 ] || fail "at scale 2 the window is smaller (${OW}) than a zoom of 70 %"
first_width=$OW first_height=$OH
# The fitted zoom is no undo step: Ctrl+Z finds nothing to take back.
xdotool key ctrl+z
sleep 1.5
origin
[ "$OW" = "$first_width" ] || fail "Ctrl+Z at the start changed the window to ${OW} wide: the fitted zoom was an undo step"
# The "Zoom" button, under the product's name: at 70 % and scale 2 it lies
# 1.4 times as far from the editor's corner as at 100 % and scale 1, below
# the menu bar's 48 pixels.
zoom_x=$((248 * 14 / 10)) zoom_y=$((48 + 70 * 14 / 10))
# 100 % would be 2208 pixels wide: the window stays at 70 %, on the screen.
zoom_to 3 2 $zoom_x $zoom_y scale2-100
shoot scale2-100
on_screen || fail "choosing 100 % at scale 2 took the window (${OW}x${OH} at $OX,$OY) off the screen"
[ "$OW" = "$first_width" ] && [ "$OH" = "$first_height" ] ||
  fail "choosing 100 % at scale 2 gave ${OW}x${OH}, not the largest zoom that fits (${first_width}x${first_height})"
stop_program

# --- Scale 1: 100 % fits, 150 % and 200 % give the largest zoom that fits ---
start_program scale1
shoot scale1-start
origin
[ "$OW" = 1104 ] && [ "$OH" = 536 ] || fail "at scale 1 the window is ${OW}x${OH}, not the editor at 100 %"
on_screen || fail "at scale 1 the window does not fit the screen"
# 200 % and 150 % would be 2208 and 1656 pixels wide: each gives 140 %,
# the largest zoom whose window (1546 wide) fits, whole, on the screen.
zoom_to 13 1 248 94 scale1-200
shoot scale1-200
on_screen || fail "choosing 200 % took the window (${OW}x${OH} at $OX,$OY) off the screen"
[ "$OW" -gt 1500 ] || fail "choosing 200 % gave a window ${OW} wide, not the largest zoom that fits (140 %)"
largest_width=$OW
# Back to 100 %: the button is now at 140 %'s place.
zoom_to 3 1 $((248 * 14 / 10)) $((24 + 70 * 14 / 10)) scale1-back-100
origin
[ "$OW" = 1104 ] || fail "back at 100 % the window is ${OW} wide"
zoom_to 8 1 248 94 scale1-150
shoot scale1-150
on_screen || fail "choosing 150 % took the window (${OW}x${OH} at $OX,$OY) off the screen"
[ "$OW" = "$largest_width" ] || fail "choosing 150 % gave a window ${OW} wide, not the largest that fits (${largest_width})"
stop_program
echo "ok"
