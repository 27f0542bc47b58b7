#!/usr/bin/env bash
# Speed machinery benchmark: bench/machinery/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run machinery_bench Ordavis64 "$@"
