#!/bin/sh
# Installs the Debian packages that building, running and testing need, and
# only when one of them is missing. The same list serves Debian 12 and 13:
# no name carries a version (libclang-rt-dev is the runtime of the release's
# default clang, the one `clang` installs), and nothing the tests use is
# taken for granted, not even ps or the locale sources.
#
# One group a line; add a package to its group (text after # is ignored).
set -e
PACKAGES=$(sed 's/#.*//' <<'EOF'
build-essential cmake ninja-build pkg-config                  # building
libwraster-dev libtiff-dev libxpm-dev libxext-dev libx11-dev  # the applet's libraries
libxtst-dev libgtest-dev libgmock-dev libbenchmark-dev        # tests and benchmarks
clang libclang-rt-dev                                         # the fuzzers
xvfb xdotool x11-utils x11-apps imagemagick                   # X servers, clients, pictures
procps locales                                                # ps; localedef's sources
wmaker fluxbox blackbox                                       # window managers with a dock or slit
openbox pekwm fvwm fvwm3 afterstep icewm jwm picom            # other window managers, a compositor
EOF
)
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
