#!/usr/bin/env bash
# Speed machinery benchmark: bench/machinery/run.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [WORK_DIR]}"
if [ ! -x "$build/bin/machinery_bench" ]; then
  echo "machinery_bench not built (the browser is off in this build)"
  exit 0
fi
exec "$build/bin/machinery_bench" "$build/bin/Ordavis64" ${2:+"$2"}
