#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine (run as root, or with sudo):
#   ./dev.sh run [--no-setup]   install what is missing, build, open the window
#   ./dev.sh test [--no-setup]  install what is missing, build, run every test
#   ./dev.sh test --fast        the same, running only the tests labelled fast (under a minute)
#   ./dev.sh bench              build and run the benchmarks
#   ./dev.sh sanitize           build the core and CLI tests with the address, undefined-behaviour and
#                               float-cast-overflow sanitizers and run them
#   ./dev.sh tsan               build the tests that run threads (the searches that share the cores,
#                               the session, the window, the chart, cancelling) with ThreadSanitizer
#                               and run them
#   ./dev.sh fuzz [SECONDS]     build the scene reader's fuzz target with clang and fuzz it (60 s unless told)
#   ./dev.sh format [--check]   format the C++ sources with clang-format (.clang-format); --check only
#                               lists what is off and fails if anything is
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
PACKAGES=(build-essential cmake pkg-config qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev nlohmann-json3-dev libcli11-dev
          coinor-libclp-dev libgtest-dev libbenchmark-dev fonts-dejavu-core)

# Only the fuzz run needs clang and its libFuzzer runtime, only the formatter clang-format.
FUZZ_PACKAGES=(clang libclang-rt-dev)
FORMAT_PACKAGES=(clang-format)

# setup [PACKAGE...]: installs what is missing of the packages (PACKAGES unless told).
setup() {
    local wanted=("$@")
    ((${#wanted[@]})) || wanted=("${PACKAGES[@]}")
    local missing=()
    for p in "${wanted[@]}"; do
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

# The sanitizers slow the tests several times over; -O1 keeps them quick to build
# and to run, and every finding stops the test that made it.
sanitize() {
    local dir=${SANITIZE_DIR:-build-sanitize}
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1" -DTRASSOMER_SANITIZE=ON \
          -DTRASSOMER_BENCH=OFF -DTRASSOMER_WERROR=ON
    cmake --build "$dir" -j"$(nproc)" --target core_tests cli_tests trassomer-cli
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
    "$dir/tests/core_tests"
    QT_QPA_PLATFORM=offscreen "$dir/tests/cli_tests"
}

# The tests whose work runs on several threads, built with ThreadSanitizer. Qt's own
# libraries are not built with it, so their memory accesses are left out (it cannot see
# how they synchronise their own threads); every access of the program's own is seen.
tsan() {
    local dir=${TSAN_DIR:-build-tsan}
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1" -DTRASSOMER_TSAN=ON \
          -DTRASSOMER_BENCH=OFF -DTRASSOMER_WERROR=ON
    cmake --build "$dir" -j"$(nproc)" --target core_tests chart_view_test window_test
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1"
    "$dir/tests/core_tests" --gtest_filter="$TSAN_CORE_TESTS"
    (cd "$dir/tests" && QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 XDG_CONFIG_HOME="$PWD/tsan-config" ./chart_view_test)
    (cd "$dir/tests" && QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 XDG_CONFIG_HOME="$PWD/tsan-config" ./window_test)
}
# The core tests that share work between threads or stop it from another.
TSAN_CORE_TESTS="*WorkerPoolTest.*:SharedTasks.*:TradeoffCurve.CancellingStopsEveryLimit:RowSearch.*:PathDoseSearch.NoRouteThroughAGridIsBetter"
TSAN_CORE_TESTS+=":SessionRoutes.*"

# fuzz SECONDS: new inputs go to a scratch corpus, so tests/fuzz/corpus stays the seeds.
fuzz() {
    local seconds=$1 dir=${FUZZ_DIR:-build-fuzz}
    if ! command -v clang++ >/dev/null; then
        echo "no clang++: the fuzz target is not built"
        return 0
    fi
    CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTRASSOMER_FUZZ=ON -DTRASSOMER_GUI=OFF \
          -DTRASSOMER_TESTS=OFF -DTRASSOMER_BENCH=OFF
    cmake --build "$dir" -j"$(nproc)" --target scene_fuzz
    local corpus="$dir/corpus"
    mkdir -p "$corpus"
    "$dir/tests/fuzz/scene_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$dir/" -dict=tests/fuzz/scene.dict "$corpus" tests/fuzz/corpus
}

# format [--check]: the tracked C++ sources, in place or only checked.
format() {
    local files
    mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
    if [ "${1:-}" = "--check" ]; then
        clang-format --dry-run --Werror "${files[@]}"
        echo "formatted as .clang-format asks: ${#files[@]} files"
    else
        clang-format -i "${files[@]}"
    fi
}

cmd=${1:-}
shift || true
no_setup=false
fast=false
check=""
seconds=60
for arg in "$@"; do
    [ "$arg" = "--no-setup" ] && no_setup=true
    [ "$arg" = "--check" ] && check=--check
    [ "$arg" = "--fast" ] && fast=true
    [[ "$arg" =~ ^[0-9]+$ ]] && seconds=$arg
done
case "$cmd" in
    run)
        $no_setup || setup
        build trassomer  # only the window: tests and benchmarks wait for ./dev.sh test
        exec "$BUILD_DIR/trassomer"
        ;;
    test)
        $no_setup || setup
        build all -DTRASSOMER_WERROR=ON
        if $fast; then
            ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" -L fast
        else
            ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
        fi
        ;;
    sanitize)
        $no_setup || setup
        sanitize
        ;;
    tsan)
        $no_setup || setup
        tsan
        ;;
    fuzz)
        $no_setup || setup "${PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
        fuzz "$seconds"
        ;;
    format)
        $no_setup || setup "${FORMAT_PACKAGES[@]}"
        format $check
        ;;
    bench)
        build all
        "$BUILD_DIR/bench/bench_routes"
        "$BUILD_DIR/bench/bench_optimal"
        "$BUILD_DIR/bench/bench_memory"
        QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/bench_view"
        QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/bench_window"
        "$BUILD_DIR/bench/bench_cancel"
        ;;
    *)
        echo "usage: ./dev.sh run|test [--fast]|sanitize|tsan|bench [--no-setup] | ./dev.sh fuzz [SECONDS] [--no-setup] |" \
             "./dev.sh format [--check] [--no-setup]" >&2
        exit 2
        ;;
esac
