#!/bin/bash
# The README's two commands on a freshly made Debian system, as a newcomer
# runs them: makes a minimal root of RELEASE with mmdebstrap, copies the
# checkout's tracked files into it, installs only what the README asks a
# minimal system for first (make), runs `make test` and then `make run` in
# it, checks that build/docked.png shows the globe in the Dock's tile and
# that no test was skipped, and copies the logs and the picture out.
#
#   tools/fresh_debian.sh RELEASE [OUT]      RELEASE: trixie, bookworm, ...
#
# OUT (default build-fresh-RELEASE in the checkout) gets one log per step,
# the test logs and docked.png. A failing step says which it was and where
# its log is. Whatever ran, the end removes what the run made, on a failure
# or Ctrl-C too: the processes running in the root (by their ids), the
# mounts under it, the root itself. Needs root (for mmdebstrap, mount and
# chroot) and installs mmdebstrap when it is missing.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 RELEASE [OUT]" >&2
    exit 2
fi
release=$1
src=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$src/build-fresh-$release}
if [ "$(id -u)" != 0 ]; then
    echo "fresh_debian: needs root (mmdebstrap, mount, chroot)" >&2
    exit 2
fi
if ! command -v mmdebstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
# What an earlier run left there.
rm -rf "$out"/*.log "$out/docked.png" "$out/sanitizer-reports"
root=$(mktemp -d "${TMPDIR:-/tmp}/orvane-fresh-$release.XXXXXX")
chmod 755 "$root"
checkout=/root/orvane
step_pid=""

say() { echo "fresh_debian: $release: $*"; }

took() {
    local s=$((SECONDS - $1))
    printf '%dm%02ds' $((s / 60)) $((s % 60))
}

# The ids of the processes whose root directory is the fresh root: every one
# of them was started in it by this run.
processes_in_root() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
    done
    return 0
}

# The mount points in the root and the root's own, the last mounted first.
mounts_in_root() {
    awk -v r="$root" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/self/mounts | tac
}

# The test logs, the sanitizer reports, the fuzzers' logs and the picture.
copy_results() {
    local c=$root$checkout b
    [ -d "$c" ] || return 0
    for b in build build-sanitize; do
        [ -f "$c/$b/Testing/Temporary/LastTest.log" ] && cp "$c/$b/Testing/Temporary/LastTest.log" "$out/ctest-$b.log"
    done
    [ -d "$c/build-sanitize/reports" ] && cp -r "$c/build-sanitize/reports" "$out/sanitizer-reports"
    cp "$c"/build-fuzz/fuzz-*.log "$out/" 2>/dev/null || true
    [ -f "$c/build/docked.png" ] && cp "$c/build/docked.png" "$out/"
    return 0
}

cleanup() {
    local status=$? pids left i
    trap - EXIT INT TERM
    set +e
    if [ -n "$step_pid" ]; then
        kill "$step_pid" 2>/dev/null
        for i in $(seq 100); do kill -0 "$step_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$step_pid" 2>/dev/null
        wait "$step_pid" 2>/dev/null
    fi
    pids=$(processes_in_root)
    if [ -n "$pids" ]; then
        kill $pids 2>/dev/null
        for i in $(seq 50); do [ -z "$(processes_in_root)" ] && break; sleep 0.1; done
        pids=$(processes_in_root)
        [ -n "$pids" ] && kill -9 $pids 2>/dev/null
        sleep 0.2
    fi
    copy_results
    for m in $(mounts_in_root); do
        umount "$m" 2>/dev/null || umount -l "$m"
    done
    left=$(mounts_in_root)
    if [ -n "$left" ]; then
        say "still mounted, so $root is kept: $left" >&2
        exit 1
    fi
    rm -rf --one-file-system "$root"
    [ "$status" = 0 ] || say "the root is removed; logs in $out" >&2
    exit "$status"
}
trap cleanup EXIT
trap 'say interrupted >&2; exit 130' INT
trap 'say terminated >&2; exit 143' TERM

# step NAME LOG COMMAND...: runs COMMAND with no input and its output in LOG.
# It runs as a job of its own, so that a signal reaches the traps at once.
step() {
    local name=$1 log=$out/$2 start=$SECONDS status=0
    shift 2
    say "$name ..."
    "$@" </dev/null >"$log" 2>&1 &
    step_pid=$!
    wait "$step_pid" || status=$?
    step_pid=""
    if [ "$status" != 0 ]; then
        say "step '$name' FAILED (status $status, after $(took "$start")); its log: $log" >&2
        tail -n 30 "$log" | sed 's/^/  | /' >&2
        exit 1
    fi
    say "$name: ok ($(took "$start"))"
}

# in_root COMMAND: COMMAND run by sh in the copy of the checkout, as root with
# a login's plain environment, no display and no terminal.
in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/sh \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/sh -c "cd $checkout && $1"
}

# The root and every bind in it are private mounts: on a host whose / and
# /dev pass their mounts on (systemd makes them shared), what is mounted in
# the root then shows nowhere else.
prepare_root() {
    local dir
    mount --bind "$root" "$root"
    mount --make-private "$root"
    for dir in /proc /sys /dev /dev/pts; do
        mount --bind "$dir" "$root$dir"
        mount --make-private "$root$dir"
    done
    mount -t tmpfs tmpfs "$root/tmp"
    # The network of a running system: the host's name servers.
    [ -s "$root/etc/resolv.conf" ] || cp /etc/resolv.conf "$root/etc/resolv.conf"
    mounts_in_root
}

copy_checkout() {
    mkdir -p "$root$checkout"
    (cd "$src" && git ls-files -z | tar --null -T - -cf -) | tar -xvf - -C "$root$checkout" | wc -l
}

# CTest marks a test that ran GTEST_SKIP, or that it could not start.
no_test_skipped() {
    if grep -E '\*\*\*Skipped|\*\*\*Not Run|tests did not run' -A 20 "$out/make-test.log"; then
        return 1
    fi
    echo "no test skipped or left out"
}

# The compilers', the linker's and CMake's warnings in the three builds of
# `make test` (g++ for the tests and the sanitized tests, clang for the
# fuzzers).
no_build_warning() {
    if grep -E -A 4 '^[^ ]+:[0-9]+:([0-9]+:)? warning:|^CMake Warning|ld: warning:' "$out/make-test.log"; then
        return 1
    fi
    echo "no warning from the compilers, the linker or CMake"
}

# What the release installed, for the record.
versions() {
    in_root "dpkg-query -W g++ clang wmaker fluxbox blackbox libwraster-dev libxpm-dev xvfb \
        libbenchmark-dev libgtest-dev cmake imagemagick"
}

total=$SECONDS
say "root $root, logs in $out"
step "mmdebstrap" mmdebstrap.log mmdebstrap --variant=apt "$release" "$root"
step "mounts" mounts.log prepare_root
step "copy the checkout" copy.log copy_checkout
step "install make" install-make.log in_root "apt-get update && apt-get install -y make"
step "make test" make-test.log in_root "make test"
step "no test skipped" skipped.log no_test_skipped
step "no build warning" warnings.log no_build_warning
step "versions" versions.log versions
step "make run" make-run.log in_root "make run"
step "the globe in the Dock's tile" globe.log in_root "build/shows_globe build/docked.png -128 128 2"
say "all steps passed in $(took "$total")"
