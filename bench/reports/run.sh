#!/usr/bin/env bash
# Report dialog benchmark: bench/reports/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run report_bench Ordavis64 "$@"
