#!/usr/bin/env bash
# Runs two builds of Ordavis64 over the same tapes and compares everything
# they write: the report commands (--summary, --list) and every form of
# --extract, on intact and damaged tapes of every format, plus the bundled
# samples. For changes that must not change a byte of output (speed work).
#
#   scripts/compare-builds.sh OLD_ORDAVIS64 NEW_ORDAVIS64 TAPEBUILD [WORK_DIR]
#
# Prints each difference; exits 1 if there was one, 0 if none.
set -uo pipefail

old=${1:?usage: compare-builds.sh OLD_ORDAVIS64 NEW_ORDAVIS64 TAPEBUILD [WORK_DIR]}
new=${2:?usage: compare-builds.sh OLD_ORDAVIS64 NEW_ORDAVIS64 TAPEBUILD [WORK_DIR]}
tapebuild=${3:?usage: compare-builds.sh OLD_ORDAVIS64 NEW_ORDAVIS64 TAPEBUILD [WORK_DIR]}
work=${4:-$(mktemp -d)}
samples=$(cd "$(dirname "$0")/../tests/builder/samples" && pwd)
mkdir -p "$work/tapes"

labeled='vol1 VOL001; hdr DATA.ONE recfm F blksize 800 lrecl 80; tm; blocks 500x800 text; tm; eof DATA.ONE; tm;
  hdr DATA.TWO recfm U blksize 70000; tm; blocks 30x27920 text; block 70000 random; blocks 5x80 pattern; tm;
  eof DATA.TWO; tm; hdr DATA.ONE recfm V blksize 400 lrecl 396; tm; blocks 3x400 random; tm; eof DATA.ONE; tm; tm'
mixed='blocks 3x80 pattern; block 100 random spare; block 5000 random oddprev; blocks 2x3000 pattern;
  block 300 text zlib; blocks 3x65535 random; block 1 pattern; blocks 40x4096 zeros; tm;
  blocks 100000x80 pattern; tm; tm; blocks 3x100 pattern'
files=''
for f in $(seq 1 200); do files+="block $((f * 7)) pattern; tm; "; done

# name|tapebuild options|description
plans=(
  "aws|--format aws|$labeled"
  "aws-ascii|--format aws --ascii|$labeled"
  "het-zlib|--format het-zlib|$labeled"
  "het-bzip2|--format het-bzip2|$labeled"
  "bt-zlib|--format bt-zlib|$labeled"
  "fkt|--format fkt|$labeled"
  "aws-chunked|--format aws --max-chunk 1000|$labeled"
  "aws-mixed|--format aws|$mixed"
  "het-mixed|--format het-zlib|$mixed"
  "aws-files|--format aws|$files"
  "aws-cut-data|--format aws --cut-in-data -2|$labeled"
  "aws-cut-header|--format aws --cut-in-header -3|$labeled"
  "aws-invalid|--format aws --invalidate 40|$labeled"
  "aws-zeros|--format aws --append-zeros 10|$labeled"
  "het-corrupt|--format het-zlib --corrupt-block 10|$labeled"
  "fkt-check|--format fkt --bad-check 30|$labeled"
  "mixed-cut|--format aws --cut-in-data -4|$mixed"
)
tapes=()
for plan in "${plans[@]}"; do
  IFS='|' read -r name options description <<<"$plan"
  # shellcheck disable=SC2086
  if "$tapebuild" $options "$work/tapes/$name.tape" "$description" >/dev/null 2>&1; then
    tapes+=("$work/tapes/$name.tape")
  else
    echo "compare-builds: tapebuild could not make $name" >&2
  fi
done
for sample in "$samples"/*; do
  cp "$sample" "$work/tapes/"
  tapes+=("$work/tapes/$(basename "$sample")")
done

differences=0
# Runs one command line with both builds (OUT in it stands for an output
# path of each build's own) and compares status, standard output, standard
# error and the output path's contents.
compare() {
  local label=$1
  shift
  local side
  for side in old new; do
    local program=$old
    [ "$side" = new ] && program=$new
    rm -rf "$work/$side.out"
    local args=()
    for arg in "$@"; do args+=("${arg//OUT/$work/$side.out}"); done
    "$program" "${args[@]}" >"$work/$side.stdout" 2>"$work/$side.stderr"
    echo "status $?" >"$work/$side.status"
    sed -i "s|$work/$side.out|OUT|g" "$work/$side.stderr"
  done
  local what
  for what in status stdout stderr; do
    if ! cmp -s "$work/old.$what" "$work/new.$what"; then
      echo "DIFFERENT $what: $label"
      differences=$((differences + 1))
    fi
  done
  if [ -e "$work/old.out" ] || [ -e "$work/new.out" ]; then
    if ! diff -r "$work/old.out" "$work/new.out" >/dev/null 2>&1; then
      echo "DIFFERENT output file: $label"
      differences=$((differences + 1))
    fi
  fi
}

runs=0
for tape in "${tapes[@]}"; do
  name=$(basename "$tape")
  compare "$name --summary" --summary "$tape"
  compare "$name --list" --list "$tape"
  compare "$name --extract --all" --extract --all OUT "$tape"
  runs=$((runs + 3))
  for n in 1 2 3 4 5 7 9; do
    compare "$name --extract $n -o -" --extract "$n" "$tape" -o -
    compare "$name --extract $n -o FILE" --extract "$n" "$tape" -o OUT
    compare "$name --extract --records $n" --extract --records "$n" "$tape" -o OUT
    compare "$name --extract --text --strip $n" --extract --text --strip "$n" "$tape" -o -
    compare "$name --extract --keep-going $n" --extract --keep-going "$n" "$tape" -o OUT
    runs=$((runs + 5))
  done
done
echo "compare-builds: ${#tapes[@]} tapes, $runs command lines, $differences differences"
[ "$differences" -eq 0 ]
