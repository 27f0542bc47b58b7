#!/usr/bin/env bash
# Print benchmark: bench/print/run.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [WORK_DIR]}"
if [ ! -x "$build/bin/print_bench" ]; then
  echo "print_bench not built (the browser is off in this build)"
  exit 0
fi
exec env QT_QPA_PLATFORM=offscreen "$build/bin/print_bench" "$build/bin/Ordavis64" ${2:+"$2"}
