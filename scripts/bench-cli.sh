#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Throughput and peak memory of the console program on 1,000,000 generated
# plates, output discarded: plain lines in UTF-8 and GBK, --json, and --csv on
# a table of the same plates (columns id, 车牌, 备注); and --extract and
# --redact (each style) on 100 MB of generated case notes, --redact on its
# first 10 MB too, to show it linear, and --suggest on 2,000 lines of 4,096
# bytes, in MB/s. Two baselines' varnel-cli and
# search_bench run alternately with ours in the same run, and the ratios are
# printed: the build folder VARNEL_BASELINE names, or else commit f43642b (the
# console program before its speed work); and commit 2ad2436 (before the one
# answer, made in the engine and written by its one JSON writer), each mode it
# has against ours, in time and in instructions (valgrind's callgrind). Each commit is unpacked and built natively in build/bench-ref/.
# Prints figures; asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
plates=build/bench/plates-1m.txt
mkdir -p build/bench
if [[ ! -f $plates ]]; then
  python3 - "$plates.tmp" 1000000 <<'PY'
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
[[ -f build/bench/plates-1m.gbk.txt ]] || {
  iconv -f UTF-8 -t GBK "$plates" > build/bench/plates-1m.gbk.txt.tmp && mv build/bench/plates-1m.gbk.txt.tmp build/bench/plates-1m.gbk.txt; }
[[ -f build/bench/plates-1m.csv ]] || python3 - <<'PY'
with open("build/bench/plates-1m.csv.tmp", "w", encoding="utf-8") as out:
    out.write("id,车牌,备注\n")
    for i, line in enumerate(open("build/bench/plates-1m.txt", encoding="utf-8")):
        out.write(f"{i},{line.strip()},x\n")
PY
[[ -f build/bench/plates-1m.csv ]] || mv build/bench/plates-1m.csv.tmp build/bench/plates-1m.csv
# 100 MB of case notes for --extract: Chinese sentences, a plate in one line of five.
[[ -f build/bench/text-100mb.txt ]] || python3 - <<'PY'
import random
keys = [l.split(",")[0] for l in open("lookup/plates.txt", encoding="utf-8") if l[0] != "#"]
rng = random.Random(2026)
words = ["车主张三", "白色轿车", "停在东门", "等候处理", "订单号京A2023120800012", "联系电话13800138000", "已登记"]
size = 0
with open("build/bench/text-100mb.txt.tmp", "wb") as out:
    while size < 100 * 1000 * 1000:
        line = "，".join(rng.sample(words, 4))
        if rng.random() < 0.2:
            key = rng.choice(keys)
            serial = "".join(rng.choice("0123456789") for _ in range(7 - len(key)))
            line += "，车牌" + key[:1] + rng.choice(["", "·", " "]) + key[1:] + serial
        size += out.write((line + "。\n").encode())
PY
[[ -f build/bench/text-100mb.txt ]] || mv build/bench/text-100mb.txt.tmp build/bench/text-100mb.txt
# Its first 10 MB, and a key for --redact=hash.
[[ -f build/bench/text-10mb.txt ]] || { head -c 10000000 build/bench/text-100mb.txt > build/bench/text-10mb.txt.tmp &&
  mv build/bench/text-10mb.txt.tmp build/bench/text-10mb.txt; }
[[ -f build/bench/redact-key ]] || head -c 32 /dev/urandom > build/bench/redact-key
# 2,000 lines of 4,096 bytes, the longest a plate line may be, for --suggest: a
# plate's start, then characters that cameras confuse, so that every one has
# look-alikes.
[[ -f build/bench/lines-4096.txt ]] || python3 - <<'PY'
import random
keys = [l.split(",")[0] for l in open("lookup/plates.txt", encoding="utf-8") if l[0] != "#"]
rng = random.Random(2026)
with open("build/bench/lines-4096.txt.tmp", "wb") as out:
    for _ in range(2000):
        start = rng.choice(keys).encode()
        out.write(start + "".join(rng.choice("0ODQ1I8B5S2Z6G") for _ in range(4096 - len(start))).encode() + b"\n")
PY
[[ -f build/bench/lines-4096.txt ]] || mv build/bench/lines-4096.txt.tmp build/bench/lines-4096.txt
# The varnel-cli and search_bench of commit $1, built in build/bench-ref/$1; prints the build folder.
build_ref() {
  local src=$PWD/build/bench-ref/$1
  if [[ ! -d $src ]]; then
    mkdir -p "$src.part"
    git archive "$1" | tar -x -C "$src.part"
    mv "$src.part" "$src"
  fi
  (cd "$src" && cmake --preset native >/dev/null && cmake --build --preset native --target varnel-cli search_bench >/dev/null)
  echo "$src/build/native"
}
baseline=${VARNEL_BASELINE:-}
[[ -n $baseline ]] || baseline=$(build_ref f43642b)
before_answer=$(build_ref 2ad2436)
python3 - build/native "$baseline" "$before_answer" <<'PY'
import os, re, statistics, subprocess, sys, time

ours, baseline, before_answer = sys.argv[1:4]
builds = [("this tree", ours), ("baseline", baseline), ("2ad2436", before_answer)]
inputs = {"utf-8": "build/bench/plates-1m.txt", "gbk": "build/bench/plates-1m.gbk.txt"}
# Modes that only this tree has: (arguments, input).
modes = {"--json": (["--json"], inputs["utf-8"]), "--csv": (["--csv", "车牌"], "build/bench/plates-1m.csv"),
         "--today": (["--today"], inputs["utf-8"]), "--check": (["--check"], inputs["utf-8"]),
         "--today --check": (["--today", "--check"], inputs["utf-8"]),
         "--json --today --check": (["--json", "--today", "--check"], inputs["utf-8"]),
         "--extract": (["--extract"], "build/bench/text-100mb.txt"),
         "--extract --json": (["--extract", "--json"], "build/bench/text-100mb.txt"),
         "--redact": (["--redact"], "build/bench/text-100mb.txt"),
         "--redact=tag": (["--redact=tag"], "build/bench/text-100mb.txt"),
         "--redact=hash": (["--redact=hash", "--key-file", "build/bench/redact-key"], "build/bench/text-100mb.txt"),
         "--redact, 10 MB": (["--redact"], "build/bench/text-10mb.txt"),
         "--suggest, 4,096 B lines": (["--suggest"], "build/bench/lines-4096.txt")}
# Modes whose input is measured in bytes rather than in plates.
by_bytes = ("--extract", "--extract --json", "--redact", "--redact=tag", "--redact=hash", "--redact, 10 MB",
            "--suggest, 4,096 B lines")
rounds = 7

def run_once(cli, args, path):
    with open(path, "rb") as stdin:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", cli, *args], stdin=stdin,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
    assert done.returncode in (0, 1), done.stderr
    return elapsed, int(done.stderr.split()[-1])

# Whether the varnel-cli in `folder` knows the options `args`, tried on the first lines of `path`.
def has_mode(folder, args, path):
    with open(path, "rb") as text:
        head = b"".join(text.readline() for _ in range(3))
    done = subprocess.run([os.path.join(folder, "bin/varnel-cli"), *args], input=head, capture_output=True)
    return done.returncode in (0, 1)

# Alternate builds and modes round by round, so that the load of a shared
# machine falls on all of them alike.
times, peaks = {}, {}
for _ in range(rounds):
    for name, folder in builds:
        for encoding, path in inputs.items():
            t, kb = run_once(os.path.join(folder, "bin/varnel-cli"), ["-e", encoding], path)
            times.setdefault((name, encoding), []).append(t)
            peaks[(name, encoding)] = max(peaks.get((name, encoding), 0), kb)
    for mode, (args, path) in modes.items():
        for name, folder in (("this tree", ours), ("2ad2436", before_answer)):
            if name != "this tree" and not has_mode(folder, args, path):
                continue
            t, kb = run_once(os.path.join(folder, "bin/varnel-cli"), args, path)
            times.setdefault((name, mode), []).append(t)
            peaks[(name, mode)] = max(peaks.get((name, mode), 0), kb)

print(f"varnel-cli, 1,000,000 plates (--extract: a text of 100 MB; --suggest: 2,000 lines of 4,096 bytes), "
      f"median of {rounds} alternating runs:")
print(f"  {'build':10} {'mode':22} {'median s':>9} {'rows/s':>11} {'peak KiB':>9}")
median = {key: statistics.median(value) for key, value in times.items()}
for (name, encoding), t in median.items():
    rate = f"{os.path.getsize(modes[encoding][1]) / 1e6 / t:8,.0f} MB/s" if encoding in by_bytes else f"{1e6 / t:11,.0f}"
    print(f"  {name:10} {encoding:22} {t:9.3f} {rate:>11} {peaks[(name, encoding)]:9,}")
print(f"  UTF-8 mode takes {median[('this tree', 'utf-8')] / median[('this tree', 'gbk')]:.2f}x the time of GBK mode")
for mode in (m for m in modes if m not in by_bytes):
    print(f"  {mode} takes {median[('this tree', mode)] / median[('this tree', 'utf-8')]:.2f}x the time of plain UTF-8 mode")
for mode in ("--redact", "--redact=tag", "--redact=hash"):
    print(f"  {mode} on the same 100 MB takes {median[('this tree', mode)] / median[('this tree', '--extract')]:.2f}x "
          f"the time of --extract")
print(f"  --redact on 100 MB takes {median[('this tree', '--redact')] / median[('this tree', '--redact, 10 MB')]:.1f}x "
      f"its time on the first 10 MB (10x is linear)")
for encoding in inputs:
    print(f"  {encoding} throughput: {median[('baseline', encoding)] / median[('this tree', encoding)]:.2f}x the baseline's")
# Best runs as well as medians: another program's load only ever slows a run,
# and on a shared machine it can fall on one build's runs of a mode more than the other's.
best = {key: min(value) for key, value in times.items()}
print("time against 2ad2436, before the one answer (goal: no mode above 1.10), medians and best runs:")
for mode in list(inputs) + list(modes):
    if ("2ad2436", mode) in median:
        print(f"  {mode:26} {median[('this tree', mode)] / median[('2ad2436', mode)]:5.2f} "
              f"{best[('this tree', mode)] / best[('2ad2436', mode)]:5.2f}")

# Instructions, which no other load changes (callgrind), on the first part of each mode's input.
def instructions(folder, args, path, lines):
    with open(path, "rb") as text:
        head = b"".join(text.readline() for _ in range(lines))
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                           os.path.join(folder, "bin/varnel-cli"), *args], input=head,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    return int(re.search(rb"Collected : (\d+)", done.stderr).group(1))

print("instructions against 2ad2436 (100,000 lines; text modes 20,000 lines; --suggest 200):")
for mode in list(inputs) + list(modes):
    if ("2ad2436", mode) not in median:
        continue
    args, path = (["-e", mode], inputs[mode]) if mode in inputs else modes[mode]
    lines = 200 if mode.startswith("--suggest") else 20000 if mode in by_bytes else 100000
    ratio = instructions(ours, args, path, lines) / instructions(before_answer, args, path, lines)
    print(f"  {mode:26} {ratio:5.2f}")

# Peak memory whatever the plate count: 10 times the plates, and one line of 100 MB.
big = "build/bench/plates-10m.txt"
if not os.path.exists(big):
    with open(big + ".tmp", "wb") as out, open(inputs["utf-8"], "rb") as one:
        data = one.read()
        for _ in range(10):
            out.write(data)
    os.rename(big + ".tmp", big)
huge = "build/bench/line-100mb.txt"
if not os.path.exists(huge):
    with open(huge + ".tmp", "wb") as out:
        out.write("沪A0001\n".encode())
        for _ in range(100):
            out.write(b"x" * 1000000)
        out.write("\n京b-123\n".encode())
    os.rename(huge + ".tmp", huge)
print("peak memory (KiB):")
for name, folder in builds:
    cli = os.path.join(folder, "bin/varnel-cli")
    with open(huge, "rb") as stdin:
        done = subprocess.run(["/usr/bin/time", "-f", "%M %x", cli], stdin=stdin, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    kb, status = done.stderr.decode().split()[-2:]
    print(f"  {name:10} 1,000,000 plates {peaks[(name, 'utf-8')]:>9,}   10,000,000 plates "
          f"{run_once(cli, [], big)[1]:>9,}   a 100 MB line {int(kb):>9,} (exit status {status})")

# The search alone, worst case and typical, as google-benchmark measures it.
print("SearchPlate (CPU time, median of 5):")
for name, folder in builds:
    done = subprocess.run([os.path.join(folder, "bin/search_bench"), "--benchmark_repetitions=5",
                           "--benchmark_report_aggregates_only=true"], capture_output=True, text=True, check=True)
    for line in done.stdout.splitlines():
        m = re.match(r"Search/(\S+)_median\s+\S+ ns\s+(\S+) ns", line)
        if m:
            print(f"  {name:10} {m.group(1):22} {m.group(2):>6} ns")
PY
