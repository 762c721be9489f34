# bouncing_ball_common.sh: what the window benchmarks share: building the
# collection, building a variant of a program, a virtual display, and the
# CPU share of a running program. Sourced by bouncing_ball_cpu and colour_flash_cpu.

build_collection() {
  (cd "$top" && cmake --preset default >/dev/null && cmake --build --preset default >/dev/null)
}

# build_variant OUTPUT SOURCE... [-I...]: a program on the same window platform as the
# collection's; a source of its own may hold main(), in place of the platform's.
build_variant() {
  local output=$1; shift
  g++ -std=c++20 -O2 -I"$top/platform" "$@" \
    "$top/build/default/platform/libwindow_platform.a" \
    $(pkg-config --libs sdl2 gtk+-3.0 x11) -o "$output"
}

# start_display WxHxD: a virtual display of our own (testing/harness/virtual-display) in
# $display, held until the script ends.
start_display() {
  coproc held_display { "$top/testing/harness/virtual-display" "$1"; }
  read -r display <&"${held_display[0]}" || { echo "no virtual display" >&2; exit 1; }
}

# Nanoseconds that the process has spent on a CPU so far.
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }

# measure_cpu LABEL SECONDS PROGRAM [ARGUMENT]: the program's share of one core
# over SECONDS, after one second of start-up; then it is asked to end.
measure_cpu() {
  local label=$1 seconds=$2 program=$3; shift 3
  DISPLAY=$display "$program" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 1
  local before after
  before=$(cpu_ns $pid)
  sleep "$seconds"
  after=$(cpu_ns $pid)
  kill -TERM $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  awk -v used=$((after - before)) -v s="$seconds" -v label="$label" \
    'BEGIN { printf "  %-18s %6.2f %% of a core (%.1f ms on a CPU in %d s)\n", label, 100 * used / 1e9 / s, used / 1e6, s }'
}
