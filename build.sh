#!/usr/bin/env bash
# Nirp's one set-up script.
#   ./build.sh run    installs the Debian packages that are missing, builds, and starts the clock
#   ./build.sh test   the same set-up, then builds and runs every test, and the unit tests again under ASan/UBSan
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
verb=${1:-run}

# What building and running need, and what the tests need on top.
run_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libsdl2-dev libpulse-dev libxcb1-dev libespeak-ng-dev
              espeak-ng-data flite1-dev libsoxr-dev fonts-ipafont-mincho fonts-ipafont-gothic libqt6svg6)
test_packages=(desktop-file-utils appstream shellcheck clang libclang-rt-14-dev clang-format-14 dpkg-dev file lintian
               xvfb x11-utils dbus-x11 at-spi2-core faketime libfaketime dbus pulseaudio pulseaudio-utils
               pipewire pipewire-pulse wireplumber python3-dbusmock weston qt6-wayland libpocketsphinx-dev
               libsphinxbase-dev pocketsphinx-en-us libebur128-dev)

case "$verb" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing Debian packages: ${missing[*]}"
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

case "$verb" in
    run)
        # Only what running needs: the clock, nirp-say, nirp-voices and the launcher in build/bin.
        cmake --build build -j "$jobs" --target nirp-run
        echo "nirp, nirp-launch and nirp-voices are in $here/build/bin; to call them by name:"
        echo "    export PATH=\"$here/build/bin:\$PATH\""
        exec build/bin/nirp
        ;;
    test)
        cmake --build build -j "$jobs"
        # Every test, the bounded fuzz runs of all fuzz targets (a clang build under build/fuzz-clang) included.
        ctest --test-dir build --output-on-failure -j "$jobs"
        # The unit tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer; each test stops at
        # the first finding (the options are set per test by tests/CMakeLists.txt). The fuzz runs above carry
        # both sanitizers already, and the format check does not depend on the build.
        cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIRP_SANITIZE=ON -DNIRP_BUILD_BENCH=OFF
        cmake --build build/asan -j "$jobs"
        ctest --test-dir build/asan --output-on-failure -j "$jobs" -E '^(fuzz_|format_check$)'
        ;;
esac
