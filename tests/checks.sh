# Sourced by the shell tests outside tests/x11: failed checks, recorded or
# final, and processes stopped by pid. The words mean what they mean in
# tests/x11/harness.sh:
#
#   flunk MESSAGE      records a failed check and lets the test go on (says
#                      what was expected and found)
#   fail MESSAGE       a failed check after which the test cannot go on:
#                      says so and ends the test, failed
#   stop_if_failed     ends the test, failed, once any check has flunked
#   stop PID           ends a process this test started, if it still runs

failures=0
flunk() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
stop_if_failed() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
}
stop() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
