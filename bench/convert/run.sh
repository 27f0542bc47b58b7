#!/usr/bin/env bash
# Converting against extracting: bench/convert/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run convert_bench Ordavis64 "$@"
