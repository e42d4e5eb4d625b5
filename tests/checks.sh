# Sourced by the shell tests outside tests/x11: checks that count their
# failures and let the test go on, and processes stopped by pid.
#
#   fail MESSAGE       records a failed check (says what was expected and found)
#   stop_if_failed     ends the test, failed, once any check has failed
#   stop PID           ends a process this test started, if it still runs

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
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
