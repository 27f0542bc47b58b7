#!/usr/bin/env bash
# Opens the browser on the bundled sample tape (a standard-labeled HET image).
# Without a display it says so and prints the sample's Tape Summary instead.
# Then runs the fixer read-only over the bundled fixer samples, so you can see
# how it judges an intact image, damaged ones and a file that is no tape at all.
# Usage: scripts/run-sample.sh BUILD_DIR
set -uo pipefail

build=${1:-build}
browser="$build/bin/Ordavis64"
sample="$build/samples/sample.het"
fixer="$build/bin/Ordamend64"
samples="$build/samples/fixer"

if [ ! -x "$browser" ] || [ ! -f "$sample" ]; then
  echo "run-sample: $browser or $sample is missing; build first (make build)." >&2
  exit 1
fi

if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-sample: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset), so the"
  echo "browser window cannot open. The sample tape's summary instead ($browser --summary $sample):"
  echo
  "$browser" --summary "$sample"
else
  echo "Ordavis64 on $sample (close the window to go on)"
  "$browser" "$sample"
fi
echo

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
