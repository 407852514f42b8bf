#!/usr/bin/env bash
# The standalone program's "--RunLib PluginsScanExec" scans as RunLib does:
# both write the same scanned lists for the same folders, and an entry name
# that is not registered is never run as an entry (it starts the program,
# which here has no display and is stopped by SIGTERM through its quit); a
# child whose progress window loses its display blames no plug-in.
set -euo pipefail
program="$1"
runlib="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
folders="/usr/lib/vst;/usr/lib/lxvst"
mkdir -p "$work/standalone" "$work/runlib" "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
# The scanned plug-ins (Debian's) leak what they load; a sanitized build
# checks the program's own leaks in the application run below.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" env -u DISPLAY "$program" --RunLib PluginsScanExec "$work/standalone" "$folders"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$runlib" --RunLib PluginsScanExec "$work/runlib" "$folders"
for list in scanned-vst.txt scanned-vst3.txt; do
  [ -f "$work/standalone/$list" ] || { echo "no $list from the program"; exit 1; }
  diff <(sort "$work/standalone/$list") <(sort "$work/runlib/$list")
done
[ -f "$work/standalone/last-scan.log" ]

# Without a display the program says so and ends, rather than running on
# unseen until killed.
printf 'leak:find_default_device\nleak:libfontconfig.so\nleak:FcInitLoadConfigAndFonts\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
set +e
env -u DISPLAY timeout 20 "$program" --RunLib main "$work/unused" >"$work/nodisplay.log" 2>&1
status=$?
set -e
[ "$status" = 1 ] || { cat "$work/nodisplay.log"; echo "without a display the program answered $status, not 1"; exit 1; }
grep -q "The program needs an X display" "$work/nodisplay.log" || { cat "$work/nodisplay.log"; exit 1; }

# With one (an Xvfb of the test's own), an entry name that is not registered
# starts the program, which SIGTERM quits with its setup saved.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# libportmidi keeps what its default-device lookup allocates, fontconfig,
# cairo and Mesa their caches (theirs, not ours); a sanitized build is told
# so and checks every other leak.
printf 'leak:find_default_device\nleak:libfontconfig.so\nleak:FcInitLoadConfigAndFonts\nleak:libcairo.so\nleak:libOSMesa.so\n' >"$work/lsan.supp"
"$program" --RunLib main "$work/unused" >"$work/app.log" 2>&1 &
pid=$!
sleep 2
kill -TERM "$pid"
wait "$pid" || { cat "$work/app.log"; exit 1; }
[ ! -e "$work/unused" ]
[ -f "$XDG_CONFIG_HOME/Vantrel Audio/Trellion/audio-midi-setup.xml" ]

# With a display the child shows its progress window; a display lost in the
# middle of a plug-in file ends the child without counting that file
# against its plug-in (the launcher starts the child again).
mkdir -p "$work/lost"
progress="$work/lost/scan-in-progress.txt"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$program" --RunLib PluginsScanExec "$work/lost" "$folders" \
  >"$work/lost.log" 2>&1 &
child=$!
# Up to 60 s: a loaded machine may take long to start the child's scan.
inside=no
for _ in $(seq 6000); do
  [ -s "$progress" ] && [ "$(head -n1 "$progress" | cut -f3)" = 1 ] && { inside=yes; break; }
  kill -0 "$child" 2>/dev/null || break
  sleep 0.01
done
[ "$inside" = yes ] || { cat "$work/lost.log"; echo "the child never got inside a plug-in file"; exit 1; }
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
status=0
wait "$child" || status=$?
[ "$status" = 1 ] || { cat "$work/lost.log"; echo "the child that lost its display answered $status, not 1"; exit 1; }
# The file is rewritten in place from its start: its first line is all
# there is to read (empty when no file is in progress).
first=$(head -n1 "$progress" 2>/dev/null || true)
if [ -n "$first" ]; then
  case "$first" in *"called exit()"*) echo "the lost display was blamed on $(echo "$first" | cut -f1)"; exit 1 ;; esac
  [ "$(echo "$first" | cut -f3)" = 0 ] || { echo "$first"; echo "the lost display counted a try"; exit 1; }
fi
