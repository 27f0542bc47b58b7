#!/usr/bin/env bash
# Tape document benchmark: bench/doc/run.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [WORK_DIR]}"
if [ ! -x "$build/bin/doc_bench" ]; then
  echo "doc_bench not built (the browser is off in this build)"
  exit 0
fi
exec "$build/bin/doc_bench" "$build/bin/Ordavis64" ${2:+"$2"}
