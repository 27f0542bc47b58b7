#!/usr/bin/env bash
# Browser window benchmark: bench/browser/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run browser_bench Ordavis64 "$@"
echo
bench_run progress_bench "" "$@"
