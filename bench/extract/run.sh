#!/usr/bin/env bash
# Extraction and list benchmark: bench/extract/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run extract_bench Ordavis64 "$@"
