# The AT-SPI side of an X test: a private session bus in the test's X
# session, the accessibility bus and its registry, switched on, and a way to
# read the program's widgets from it. Sourced after harness.sh:
#
#   a11y_start            starts the buses (before zalmer_start; the program
#                         then needs QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in
#                         ZALMER_ENV) and exports DBUS_SESSION_BUS_ADDRESS
#   atspi_query WHAT...   tests/x11/atspi_query.py on the running program
#
# Whatever a11y_start starts is stopped when the test ends, before the X
# session. Needs dbus, at-spi2-core and Debian's python3 with pyatspi
# (scripts/install-deps.sh installs them).

ATSPI_PYTHON=/usr/bin/python3   # Debian's python has pyatspi
for tool in dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
"$ATSPI_PYTHON" -c 'import pyatspi' 2>/dev/null || fail "expected $ATSPI_PYTHON with pyatspi (Debian package python3-pyatspi)"

# What a11y_start starts, stopped in the reverse order.
A11Y_PIDS=()
a11y_stop() {
    local i
    for ((i = ${#A11Y_PIDS[@]} - 1; i >= 0; i--)); do
        stop_pid "${A11Y_PIDS[$i]}"
    done
    A11Y_PIDS=()
}
on_exit a11y_stop

file_filled() { [ -s "$1" ]; }
has_owner() {
    dbus-send --bus="$A11Y_BUS" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
a11y_bus_address() {
    A11Y_BUS=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
        tr -d ' ')
    [ -n "$A11Y_BUS" ]
}

# The session bus, the accessibility bus and its registry, switched on.
a11y_start() {
    "${XSESSION_TIE[@]}" dbus-daemon --session --nofork --print-address=3 3>"$WORK/bus-address" 2>"$WORK/dbus.log" &
    A11Y_PIDS+=($!)
    wait_for 10 file_filled "$WORK/bus-address" || fail "no session bus within 10 s: $(cat "$WORK/dbus.log")"
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$WORK/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
    "${XSESSION_TIE[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/at-spi-bus.log" 2>&1 &
    A11Y_PIDS+=($!)
    wait_for 10 a11y_bus_address || fail "no AT-SPI bus within 10 s: $(cat "$WORK/at-spi-bus.log")"
    "${XSESSION_TIE[@]}" /usr/libexec/at-spi2-registryd --use-gnome-session=false >"$WORK/registryd.log" 2>&1 &
    A11Y_PIDS+=($!)
    wait_for 10 has_owner org.a11y.atspi.Registry || fail "the AT-SPI registry did not start: $(cat "$WORK/registryd.log")"
    dbus-send --session --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true || fail "could not switch AT-SPI on"
    log "session bus $DBUS_SESSION_BUS_ADDRESS, AT-SPI bus $A11Y_BUS"
}

atspi_query() {
    "$ATSPI_PYTHON" "$(dirname "${BASH_SOURCE[0]}")/atspi_query.py" --pid "$ZPID" "$@"
}
