# Sourced by the shell tests outside tests/x11: failed checks, recorded or
# final, and processes stopped by pid. The words mean what they mean in
# tests/x11/harness.sh:
#
#   flunk MESSAGE      records a failed check and lets the test go on (says
#                      what was expected and found)
#   fail MESSAGE       a failed check after which the test cannot go on:
#                      says so and ends the test, failed
#   stop_if_failed     ends the test, failed, once any check has flunked
#   stop_pid PID       ends a process this test started, if it still runs
#                      (tests/x11/session.sh, which this sources)

source "$(dirname "${BASH_SOURCE[0]}")/x11/session.sh"

failures=0
FLUNKED=()
flunk() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
    FLUNKED+=("$*")
}
fail() {
    echo "FAIL: $*" >&2
    [ "$failures" -eq 0 ] || { echo "and before it, $failures check(s) failed:"; printf '    %s\n' "${FLUNKED[@]}"; } >&2
    exit 1
}
stop_if_failed() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed:" >&2
        printf '    %s\n' "${FLUNKED[@]}" >&2
        exit 1
    fi
}
