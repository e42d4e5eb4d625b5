# The hardening of the built program, read from its ELF headers:
# position-independent (type DYN), read-only relocations (GNU_RELRO),
# immediate binding (BIND_NOW / FLAGS_1 NOW), a stack that is not
# executable, the stack protector (__stack_chk_fail imported) and, with
# --fortify, fortified C library calls (some __*_chk imported). A program
# that makes no call fortification can check imports none; then the probe
# given with --probe, built with the same flags, must import them.
#
# Usage: bash tests/robust/elf.sh [--fortify [--probe path/to/probe]] path/to/zalmer
set -u -o pipefail

fortify=0
probe=
while [ $# -gt 1 ]; do
    case $1 in
    --fortify) fortify=1 ;;
    --probe) probe=$2; shift ;;
    *) break ;;
    esac
    shift
done
binary=${1:-}
[ -n "$binary" ] && [ -f "$binary" ] || { echo "usage: $0 [--fortify [--probe path/to/probe]] path/to/zalmer" >&2; exit 2; }
command -v readelf >/dev/null || { echo "readelf is missing (binutils; scripts/install-deps.sh installs it)" >&2; exit 2; }

failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}

header=$(readelf -hW "$binary") || exit 2
segments=$(readelf -lW "$binary") || exit 2
dynamic=$(readelf -dW "$binary") || exit 2
# Names of the dynamic symbols a file takes from elsewhere.
imports_of() {
    readelf --dyn-syms -W "$1" | awk '$7 == "UND" {sub(/@.*/, "", $8); print $8}'
}
fortified_in() {
    imports_of "$1" | grep -E '^__.+_chk$' | grep -vx '__stack_chk_fail' | sort -u | tr '\n' ' '
}
imports=$(imports_of "$binary") || exit 2

check "position-independent executable (ELF type DYN)" grep -Eq '^ *Type: +DYN ' <<<"$header"
check "a PT_INTERP segment, so a program and not a library" grep -q 'INTERP' <<<"$segments"
check "read-only relocations (GNU_RELRO segment)" grep -q 'GNU_RELRO' <<<"$segments"
check "immediate binding (BIND_NOW, or NOW in FLAGS_1)" \
    grep -Eq '\(BIND_NOW\)|\(FLAGS\) .*BIND_NOW|\(FLAGS_1\) .*\<NOW\>' <<<"$dynamic"
check "no executable stack (GNU_STACK without E)" \
    bash -c 'grep -E "GNU_STACK" <<<"$1" | grep -Eqv "RWE"' _ "$segments"
check "stack protector (__stack_chk_fail imported)" grep -qx '__stack_chk_fail' <<<"$imports"
if [ "$fortify" -eq 1 ]; then
    fortified=$(fortified_in "$binary")
    if [ -n "$fortified" ]; then
        check "fortified C library calls ($fortified)" true
    elif [ -n "$probe" ]; then
        fortified=$(fortified_in "$probe")
        echo "note: the program makes no call that fortification can check; looking at $probe"
        check "fortified C library calls in the probe built with the same flags (${fortified:-none})" \
            test -n "$fortified"
    else
        check "fortified C library calls (no __*_chk imported)" false
    fi
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures hardening check(s) failed for $binary" >&2
    exit 1
fi
echo "hardened: $binary"
