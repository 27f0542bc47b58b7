#!/usr/bin/env bash
# Tape document benchmark: bench/doc/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run doc_bench Ordavis64 "$@"
