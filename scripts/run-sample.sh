#!/usr/bin/env bash
# Runs the fixer read-only over the bundled sample images, so you can see how
# it judges an intact image, damaged ones and a file that is no tape at all.
# Usage: scripts/run-sample.sh BUILD_DIR
set -uo pipefail

build=${1:-build}
fixer="$build/bin/Ordamend64"
samples="$build/samples/fixer"

if [ ! -x "$fixer" ]; then
  echo "run-sample: $fixer is missing; build first (make build)." >&2
  exit 1
fi
if [ ! -d "$samples" ]; then
  echo "run-sample: $samples is missing; build first (make build)." >&2
  exit 1
fi

echo "Ordamend64 /r /v over the fixer samples in $samples"
echo "(read-only: broken images are listed with '/r ' and left unchanged; 'OK ' is intact, '.. ' not a tape image)"
echo

# Read-only, so the samples stay as built however often this runs.
"$fixer" /r /v "$samples"/*
status=$?
# The shell sees the status modulo 256; the fixer's -1 arrives as 255.
if [ "$status" -eq 255 ]; then status=-1; fi

echo
echo "Exit status $status: the number of files that need repair (-1 after an error)."
exit 0
