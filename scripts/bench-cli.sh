#!/usr/bin/env bash
# Throughput of the console program: 1,000,000 generated plates through
# build/native/bin/varnel-cli, output discarded. Prints figures; asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/native/bin/varnel-cli
plates=build/bench/plates-1m.txt
count=1000000
mkdir -p build/bench
if [[ ! -f $plates ]]; then
  python3 - "$plates.tmp" "$count" <<'PY'
import random, sys
path, count = sys.argv[1], int(sys.argv[2])
rows = [l.split(",")[0] for l in open("lookup/plates.txt", encoding="utf-8") if l[0] != "#"]
rng = random.Random(2026)
with open(path, "w", encoding="utf-8") as f:
    for _ in range(count):
        key = rng.choice(rows)
        f.write(key[0] + key[1:].lower() + "".join(rng.choice("0123456789") for _ in range(4)) + "\n")
PY
  mv "$plates.tmp" "$plates"
fi
for encoding in utf-8 gbk; do
  input=$plates
  if [[ $encoding == gbk ]]; then
    input=build/bench/plates-1m.gbk.txt
    [[ -f $input ]] || { iconv -f UTF-8 -t GBK "$plates" > "$input.tmp" && mv "$input.tmp" "$input"; }
  fi
  best=
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$cli" -e "$encoding" < "$input" > /dev/null || [[ $? == 1 ]]
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [[ -z $best ]] || (( $(echo "$t < $best" | bc -l) )); then best=$t; fi
  done
  printf 'varnel-cli -e %-5s %d plates: best of 3 %.3f s, %.0f plates/s\n' \
    "$encoding" "$count" "$best" "$(echo "$count / $best" | bc -l)"
done
