#!/usr/bin/env bash
# Report dialog benchmark: bench/reports/run.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [WORK_DIR]}"
if [ ! -x "$build/bin/report_bench" ]; then
  echo "report_bench not built (the browser is off in this build)"
  exit 0
fi
exec env QT_QPA_PLATFORM=offscreen "$build/bin/report_bench" "$build/bin/Ordavis64" ${2:+"$2"}
