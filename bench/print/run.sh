#!/usr/bin/env bash
# Print benchmark: bench/print/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run print_bench Ordavis64 "$@"
