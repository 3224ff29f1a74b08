#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine (run as root, or with sudo):
#   ./dev.sh run [--no-setup]   install what is missing, build, open the window
#   ./dev.sh test [--no-setup]  install what is missing, build, run every test
#   ./dev.sh bench              build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
PACKAGES=(build-essential cmake pkg-config qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev nlohmann-json3-dev libcli11-dev
          coinor-libclp-dev libgtest-dev libbenchmark-dev fonts-dejavu-core)

setup() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# build [TARGET] [CMAKE OPTION...]: configure, then build one target ("all" for everything).
build() {
    local target=$1
    shift
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$BUILD_DIR" -j"$(nproc)" --target "$target"
}

cmd=${1:-}
shift || true
no_setup=false
[ "${1:-}" = "--no-setup" ] && no_setup=true
case "$cmd" in
    run)
        $no_setup || setup
        build trassomer  # only the window: tests and benchmarks wait for ./dev.sh test
        exec "$BUILD_DIR/trassomer"
        ;;
    test)
        $no_setup || setup
        build all -DTRASSOMER_WERROR=ON
        ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
        ;;
    bench)
        build all
        "$BUILD_DIR/bench/bench_routes"
        "$BUILD_DIR/bench/bench_optimal"
        QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/bench_view"
        ;;
    *)
        echo "usage: ./dev.sh run|test|bench [--no-setup]" >&2
        exit 2
        ;;
esac
