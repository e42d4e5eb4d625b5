# tst_readers on a real X display with Qt's AT-SPI bridge switched on. Only
# there does Qt count a reader as listening and send its accessibility
# events (on the offscreen platform it drops them before any handler); the
# test takes them from Qt's update handler, so no reader is needed besides
# the buses. Usage: readers.sh path/to/tst_readers [test function...]
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/atspi.sh"

x11_start
a11y_start
log "tst_readers on display $DISPLAY"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$ZALMER" "${@:2}" || fail "tst_readers failed"
finish
