# Sourced by each benchmark folder's run.sh: bench_run BENCH PROGRAM BUILD_DIR
# [WORK_DIR] runs BUILD_DIR/bin/BENCH on BUILD_DIR/bin/PROGRAM (no program
# argument when PROGRAM is empty) on Qt's offscreen platform, and says so
# instead when the benchmark is not in the build (the browser is off).
set -euo pipefail

bench_run() {
  local bench="$1" program="$2"
  local build="${3:?usage: run.sh BUILD_DIR [WORK_DIR]}"
  local work="${4:-}"
  if [ ! -x "$build/bin/$bench" ]; then
    echo "$bench not built (the browser is off in this build)"
    return 0
  fi
  local args=()
  [ -n "$program" ] && args+=("$build/bin/$program")
  [ -n "$work" ] && args+=("$work")
  env QT_QPA_PLATFORM=offscreen "$build/bin/$bench" "${args[@]}"
}
