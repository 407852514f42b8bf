#!/usr/bin/env bash
# The plug-in modules are guests in their host's process: none of them
# imports a call that starts a program, sets a process-wide signal handler,
# sets Xlib's process-wide error handlers, or names the standard streams,
# and none registers an exit handler of its own.
# The standalone program, the first argument, owns its process and imports
# at least one name of each kind; finding them there shows that the check
# sees such an import. "stdout" is not in the list: the VST3 interfaces' own
# code, which Debian ships and we compile as it is, names it for a debug
# print of a class id that nothing of ours asks for.
# With --assertions first (a build that keeps its assertions), stderr may
# be named: the realtime-scope, thread-role and GUI-thread checks print why
# they abort the process there. Builds without them leave those checks out,
# and CI checks that build too.
set -euo pipefail
streams='^(stderr|printf|vprintf|puts|putchar|perror)$'
if [ "${1:-}" = "--assertions" ]; then
  streams='^(printf|vprintf|puts|putchar|perror)$'
  shift
fi
declare -A kinds=(
  ["an X error handler call"]='^(XSetErrorHandler|XSetIOErrorHandler)$'
  ["a call that starts a program"]='^(popen|system|posix_spawnp?|fork|vfork|execl|execle|execlp|execv|execve|execvp|execvpe|fexecve)$'
  ["a signal handler call"]='^(sigaction|signal|sigset|bsd_signal|sysv_signal|__sysv_signal)$'
  ["a standard stream"]="$streams"
  ["an exit handler call"]='^(atexit|at_quick_exit|__cxa_at_quick_exit|on_exit)$'
)
# A shared object does not import atexit or at_quick_exit: the C library
# links small local copies of them into it (libc_nonshared.a), which pass
# the call on under the module's handle. Those copies are in the module's
# own symbol table, so its local names count with its imports. A module
# without a symbol table (stripped) cannot be checked for them, and fails.
imports() {
  nm -D --undefined-only "$1" | awk '{print $2}' | sed 's/@.*//'
  nm --defined-only "$1" | awk '$2 ~ /^[tT]$/ {print $3}'
}
# A sanitizer's runtime, linked into the program, defines these calls itself
# to watch them (and takes the program's calls), so the program's dynamic
# names count whether imported or defined.
dynamic_names() { nm -D "$1" | awk '{print $NF}' | sed 's/@.*//'; }
program="$1"
shift
# Listed whole before matching: grep -q would end the pipe early.
program_imports="$(dynamic_names "$program")"
status=0
for kind in "${!kinds[@]}"; do
  if ! grep -Eq "${kinds[$kind]}" <<<"$program_imports"; then
    echo "the standalone program imports no $kind: the check sees nothing" >&2
    status=1
  fi
done
for module in "$@"; do
  if ! nm "$module" >/dev/null 2>&1 || [ -z "$(nm --defined-only "$module" 2>/dev/null | head -n1)" ]; then
    echo "$module has no symbol table: its own exit handler calls cannot be seen" >&2
    status=1
  fi
  module_imports="$(imports "$module")"
  for kind in "${!kinds[@]}"; do
    found="$(grep -E "${kinds[$kind]}" <<<"$module_imports" || true)"
    if [ -n "$found" ]; then
      echo "$module imports $kind, which belongs to its host:" $found >&2
      status=1
    fi
  done
done
exit "$status"
