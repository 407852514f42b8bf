#!/usr/bin/env bash
# The standalone program under openbox, as a user meets it at the start and
# by the keys, driven through XTEST and read back with xprop and
# screenshots:
# - a setup naming a JACK server that is not running, or an ALSA card that
#   is not there, is said in an alert over the main window (it belongs to
#   it), whose "Ok" opens the Audio/MIDI Preferences and whose Escape
#   leaves them closed;
# - the load report of a user skin with two hundred errors, far longer than
#   the 1024-pixel screen is high, comes in an alert that fits the screen,
#   title bar and OK button on it;
# - Return held down on the alert that follows ("Could not load skin")
#   ends it on its press; its release, over the file chooser opened next,
#   leaves the chooser open instead of loading the broken skin it proposes
#   again, which looped a keyboard user through the same report.
# The screenshots (TrellionStandalone-start-alerts-*.png) go to the folder
# given.
program="$1"
screenshots="${2:-/tmp}"
prefix="start-alerts"
SCREEN=1600x1024x24
source "$(dirname "${BASH_SOURCE[0]}")/xtest_lib.sh"

# No JACK server runs under this name.
export JACK_DEFAULT_SERVER="korva-absent-$$"
write_setup_naming() {
  cat >"$setup" <<XML
<?xml version="1.0" encoding="UTF-8"?><Config configIndex="1" subSystemName="$1" inputDeviceName="$2" outputDeviceName="$2" bufferSize="256" sampleRate="48000" tempo="120" timeSigTop="4" timeSigBottom="4" mtcSync="0" midiClockSync="0" mtcSend="0" midiClockSend="0" midiInputs="None" midiOutputs="None"><audioInputsMap itemCount="2" item0="0" item1="1"/><audioOutputsMap itemCount="2" item0="0" item1="1"/></Config>
XML
}
shown_count() { xdotool search --all --onlyvisible --pid "$program_pid" --name "$1" 2>/dev/null | wc -l; }
# The alert of the missing device, which belongs to the main window.
missing_device_alert() {
  local alert
  alert="$(shown_window "Audio Device Not Found")"
  [ -n "$alert" ] || fail "the setup's missing device ($1) was not said in an alert"
  [ "$(owner_of "$alert")" = "$window" ] ||
    fail "the alert of the missing device ($1) names no parent (WM_TRANSIENT_FOR $(owner_of "$alert"), the main window is $window)"
  grep -q "is not there" "$setup_dir/session.log" || fail "the session log does not say the device ($1) is missing"
  shoot "$2"
}

# --- A JACK server that is not running: "Ok" opens the preferences ---
write_setup_naming "JACK Audio Connection Kit" "system"
start_program jack
missing_device_alert "JACK" jack
xdotool key Return
[ -n "$(shown_window "Audio/MIDI Preferences")" ] || fail "the alert's \"Ok\" did not open the Audio/MIDI Preferences"
shoot jack-preferences
stop_program

# --- An ALSA card that is not there: Escape leaves the preferences closed ---
write_setup_naming "ALSA" "USB Audio Device: USB Audio (hw:9,0)"
start_program alsa
missing_device_alert "ALSA" alsa
xdotool key Escape
sleep 1
[ "$(shown_count "Audio Device Not Found")" = 0 ] || fail "Escape did not end the alert of the missing device"
[ "$(shown_count "Audio/MIDI Preferences")" = 0 ] || fail "Escape on the alert opened the preferences"
stop_program

# --- The load report of a skin with two hundred errors fits the screen ---
write_setup
skins="$HOME/Vantrel Audio/Vantrel's Trellion/Skins"
mkdir -p "$skins"
# Each misplaced root is said on a line of its own.
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<SKIN>\n'
  for _ in $(seq 200); do printf '  <SKIN/>\n'; done
  printf '</SKIN>\n'
} >"$skins/Broken.xml"
start_program skin
origin
MX=$OX MY=$OY
# The skin's "Menu" button; its "Preset Skin" is 39 pixels under the menu's
# top, whose sub-menu lists the factory skin, then the user's.
open_menu_at $((MX + 412)) $((MY + 86))
xdotool mousemove $((MX + 472)) $((MY + 86 + 39))
sleep 0.6
xdotool mousemove $((MX + 626)) $((MY + 86 + 39)) mousemove $((MX + 626)) $((MY + 86 + 66)) click 1
report="$(shown_window "TESSL Loading Error")"
[ -n "$report" ] || fail "the broken skin was not reported in an alert"
origin "$report"
frame_extents "$report"
shoot skin-report
[ $((OY - FT)) -ge 0 ] || fail "the report's title bar is above the screen (its top at $((OY - FT)))"
[ $((OY + OH + FB)) -le 1024 ] || fail "the report's bottom is below the screen (at $((OY + OH + FB)))"
# The OK button at the report's bottom right is drawn in the default
# button's blue.
read -r _ button_mean <<<"$(convert "$work/shot.png" -crop "20x6+$((OX + OW - 16 - 54))+$((OY + OH - 16 - 8))" \
  -format '%[fx:int(100*mean.b)] %[fx:int(100*mean.b-100*mean.r)]' info:)"
[ "$button_mean" -gt 40 ] || fail "the report's OK button is not shown (blue over red $button_mean)"
xdotool key End
xdotool key Return
[ -n "$(shown_window "^Error\$")" ] || fail "the failed skin load did not offer to choose another skin"
# Return's press ends the alert; held, the chooser opens and then hears
# only the release. The server repeats no key here: a held key's repeats
# would be presses of their own.
python3 -c '
import ctypes
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
x11.XAutoRepeatOff(display)
x11.XCloseDisplay(display)' || fail "the key repeat could not be turned off"
xdotool keydown Return
chooser="$(shown_window "^Choose .*skin")"
[ -n "$chooser" ] || fail "no skin file chooser after the alert"
sleep 0.5
xdotool keyup Return
sleep 1.5
shoot release-over-the-chooser
[ "$(shown_count "TESSL Loading Error")" = 0 ] || fail "the release of Return over the chooser loaded the broken skin again"
[ "$(shown_count "^Choose .*skin")" = 1 ] || fail "the release of Return over the chooser ended it"
# Cancelled, the chooser leaves the default skin to load.
xdotool key Escape
for _ in $(seq 50); do
  [ "$(shown_count "^Choose .*skin")" = 0 ] && break
  sleep 0.1
done
[ "$(shown_count "^Choose .*skin")" = 0 ] || fail "Escape did not cancel the skin file chooser"
sleep 1
shoot default-skin-again
stop_program
echo "ok"
