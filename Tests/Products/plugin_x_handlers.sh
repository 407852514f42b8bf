#!/usr/bin/env bash
# The plug-in modules leave Xlib's process-wide error handlers to the host:
# none of them imports the calls that set them. The standalone program, the
# first argument, owns its process and sets them in its entry; finding them
# there shows that the check sees such an import.
set -euo pipefail
handlers='^(XSetErrorHandler|XSetIOErrorHandler)$'
imports() { nm -D --undefined-only "$1" | awk '{print $2}' | sed 's/@.*//'; }
program="$1"
shift
# Listed whole before matching: grep -q would end the pipe early.
program_imports="$(imports "$program")"
if ! grep -Eq "$handlers" <<<"$program_imports"; then
  echo "the standalone program imports no X error handler call: the check sees nothing" >&2
  exit 1
fi
status=0
for module in "$@"; do
  found="$(imports "$module" | grep -E "$handlers" || true)"
  if [ -n "$found" ]; then
    echo "$module sets a process-wide X error handler: $found" >&2
    status=1
  fi
done
exit "$status"
