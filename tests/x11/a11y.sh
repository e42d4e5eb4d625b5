# The game by keys alone, as a screen reader reads it. The X session gets a
# private session bus and the AT-SPI bus, and Orca with its speech going to
# a debug file (speech-dispatcher speaks into ALSA's null device); the game
# starts at a second whose deal x11_find_seed knows how to win (libfaketime,
# as in win.sh) with Qt's accessibility on. tests/x11/a11y_play.py then
# presses the keys: the winning deal to the win box, the next game to the
# loss box, and checks after every key what AT-SPI says of the table against
# the deal, the screen and the events that came; see its header.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/atspi.sh"

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ILIST=${ZALMER_BINARY_DIR:-}/res/ilist
FIND_SEED=${ZALMER_FIND_SEED:-}
[ -n "$FIND_SEED" ] && [ -x "$FIND_SEED" ] ||
    fail "expected the helper x11_find_seed in ZALMER_FIND_SEED (tests/CMakeLists.txt sets it); got '${FIND_SEED}'"
[ -s "$ILIST/00.png" ] || fail "expected the card pictures in $ILIST (ZALMER_BINARY_DIR=${ZALMER_BINARY_DIR:-})"
FAKETIME_LIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$FAKETIME_LIB" ] || fail "expected libfaketime.so.1 (Debian package faketime, scripts/install-deps.sh installs it)"
for tool in orca speech-dispatcher; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

SEARCH_FROM=${ZALMER_WIN_SEARCH_FROM:-1700000000}
"$FIND_SEED" "$SEARCH_FROM" >"$WORK/seed" || fail "expected x11_find_seed to find a winnable deal from second $SEARCH_FROM"
SEED=$(awk '$1 == "seed" {print $2}' "$WORK/seed")
[ -n "$SEED" ] && [ "$(grep -c '^deal ' "$WORK/seed")" -eq 3 ] || fail "could not read x11_find_seed's answer: $(cat "$WORK/seed")"
MOMENT=$(TZ=UTC date -d "@$SEED" '+%Y-%m-%d %H:%M:%S')
log "seed $SEED ($MOMENT UTC), plan $(awk '$1 == "plan" {$1 = ""; print}' "$WORK/seed")"

# Orca, speaking through a speech-dispatcher of its own into ALSA's null
# device, with what it says in its debug file. It runs only in the test's
# own process namespace (harness.sh), where it sees no other Orca and so
# neither refuses to start beside the player's nor ends it; never with
# --replace, which ends every Orca of the user that it can see.
ORCA_LOG=$WORK/orca.debug
orca_spoke() { grep -q 'SPEECH OUTPUT:' "$ORCA_LOG" 2>/dev/null; }
orca_start() {
    export HOME=$WORK/home GSETTINGS_BACKEND=memory
    mkdir -p "$HOME" "$WORK/speech"
    echo 'pcm.!default { type null }' >"$HOME/.asoundrc"
    cp -r /etc/speech-dispatcher "$XDG_CONFIG_HOME/speech-dispatcher"
    sed -i 's/^#* *AudioOutputMethod .*/AudioOutputMethod "alsa"/' "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
    local socket=$XDG_RUNTIME_DIR/speechd.sock
    # It ends by itself a while after its last client, should it outlive us.
    "${XSESSION_TIE[@]}" speech-dispatcher --run-single --timeout 20 --log-level 2 --log-dir "$WORK/speech" \
        --config-dir "$XDG_CONFIG_HOME/speech-dispatcher" --socket-path "$socket" \
        --pid-file "$WORK/speech/pid" >"$WORK/speech/out.log" 2>&1 &
    A11Y_PIDS+=($!)
    wait_for 10 test -S "$socket" || fail "speech-dispatcher made no socket within 10 s: $(cat "$WORK/speech/out.log")"
    export SPEECHD_ADDRESS=unix_socket:$socket
    # Orca's own hook for its users' code: its debug file is written a
    # block at a time, and what it says must be there when it has said it.
    mkdir -p "$WORK/orca"
    printf '%s\n' 'from orca import debug' 'debug.debugFile.reconfigure(line_buffering=True)' \
        >"$WORK/orca/orca-customizations.py"
    # Not named "orca": an `orca --replace` elsewhere on the machine ends
    # every process of that name it can see, and a namespace's processes
    # are seen from outside it. Started through its interpreter, with a
    # setproctitle that leaves the name alone, this one stays "python3".
    mkdir -p "$WORK/orca-name"
    echo 'def setproctitle(title): pass' >"$WORK/orca-name/setproctitle.py"
    PYTHONPATH=$WORK/orca-name "${XSESSION_TIE[@]}" "$ATSPI_PYTHON" "$(command -v orca)" --user-prefs "$WORK/orca" \
        --debug-file "$ORCA_LOG" >"$WORK/orca.log" 2>&1 &
    A11Y_PIDS+=($!)
    wait_for 30 orca_spoke || fail "Orca said nothing within 30 s of its start: $(tail -5 "$WORK/orca.log")"
    log "Orca (pid ${A11Y_PIDS[-1]}) speaks: $(grep -m1 -o "SPEECH OUTPUT: '[^']*'" "$ORCA_LOG")"
}

x11_start
a11y_start
ORCA_ARGS=()
if [ "${ZALMER_ISOLATED:-}" = pid ]; then
    orca_start
    ORCA_ARGS=(--orca-log "$ORCA_LOG")
else
    log "SKIP the Orca part: no process namespace of its own here, and an Orca outside one would meet the player's"
fi
ZALMER_ENV=(TZ=UTC "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=$MOMENT"
    FAKETIME_DONT_FAKE_MONOTONIC=1 DONT_FAKE_MONOTONIC=1 FAKETIME_NO_CACHE=1
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
zalmer_start

"$ATSPI_PYTHON" "$HERE/a11y_play.py" --window "$MAIN_WIN" --pid "$ZPID" --seed-info "$WORK/seed" --ilist "$ILIST" \
    --shots "$SHOTS" --name "$TEST_NAME" --started-ms "$START_MS" "${ORCA_ARGS[@]}" ||
    flunk "the play by keys found faults (listed above); what Orca did: $SHOTS/$TEST_NAME-orca.debug"
# What Orca said, kept to be read (and listened to) after any run.
if [ -s "$ORCA_LOG" ]; then
    grep -o "SPEECH OUTPUT: '.*'" "$ORCA_LOG" >"$SHOTS/$TEST_NAME-spoken.txt"
    cp "$ORCA_LOG" "$SHOTS/$TEST_NAME-orca.debug"
fi

# The game reports lost keys only when the bus did not answer; a reader
# slower than the bridge's 100 ms for a key is no failure.
if grep -q 'keyEventError' "$WORK/zalmer.log"; then
    log "the game found the accessibility bus not answering during the play: $(grep -m1 keyEventError "$WORK/zalmer.log")"
fi

zalmer_running || fail "expected the program still running after the play; it ended: $(tail -5 "$WORK/zalmer.log")"
close_by_keyboard "$MAIN_WIN"
wait_exit 10 || fail "expected the program to end within 10 s of alt+F4"
[ "$EXIT_CODE" -eq 0 ] || fail "expected exit code 0; got $EXIT_CODE"
finish
