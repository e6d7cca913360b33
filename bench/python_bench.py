#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""varnel.annotate on 1,000,000 plates beside two baselines that do less than
annotate (no search of the old table's longer keys, no reason, no kinds, no
today's division codes): a pure-Python one of the kind the Python plate
libraries are, a dictionary keyed on a plate's first two characters and a
validity regex, and the same done with pandas' vectorised string methods.
Run by `make bench` with the package on PYTHONPATH."""
import random
import re
import statistics
import sys
import time

import pandas

import varnel

PLATES = 1_000_000
PROVINCES = "京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼"
LETTERS = "ABCDEFGHJKLMNPQRSTUVWXYZ"
# The validity regex the Python libraries use, give or take a suffix.
PLATE_REGEX = re.compile(r"[京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼使领]"
                         r"[A-HJ-NP-Z][A-HJ-NP-Z0-9]{4,5}[A-HJ-NP-Z0-9挂学警港澳]")


def plates(count):
    """Plates as a camera or a form gives them: mostly ordinary and new-energy
    ones, some mistyped, some too short; always the same ones."""
    rng = random.Random(29)
    made = []
    for _ in range(count):
        serial = [rng.choice("0123456789") for _ in range(rng.choice((5, 5, 5, 6)))]
        for _ in range(rng.choice((0, 1, 1, 2))):  # letters in the serial, where they may or may not stand
            serial[rng.randrange(len(serial))] = rng.choice(LETTERS + "IO")
        plate = rng.choice(PROVINCES) + rng.choice(LETTERS) + "".join(serial)
        made.append(plate[:rng.randrange(1, 4)] if rng.random() < 0.02 else plate)
    return made


def baseline_places():
    """The baseline's dictionary, from today's places (made before timing)."""
    places = {}
    for province in PROVINCES:
        for letter in LETTERS:
            today = varnel.today(province + letter)
            if today is not None:
                places[province + letter] = today.place
    return places


def baseline(texts, places):
    return pandas.DataFrame({"车牌": texts,
                             "归属地": [places.get(t[:2]) for t in texts],
                             "有效": [PLATE_REGEX.fullmatch(t) is not None for t in texts]})


def vectorised_baseline(series, places):
    return pandas.DataFrame({"车牌": series,
                             "归属地": series.str[:2].map(places),
                             "有效": series.str.fullmatch(PLATE_REGEX.pattern)})


ROUNDS = 9


def paired_times(calls, rounds=ROUNDS):
    """Each call's time in each of `rounds` rounds that take the calls in turn,
    so that a shared machine's changing load falls on each alike."""
    times = []
    for _ in range(rounds):
        times.append([])
        for call in calls:
            start = time.perf_counter()
            call()
            times[-1].append(time.perf_counter() - start)
    return times


def main():
    texts = plates(PLATES)
    series = pandas.Series(texts, dtype=object)
    places = baseline_places()
    frame = varnel.annotate(texts)
    rounds = paired_times([lambda: varnel.annotate(texts), lambda: baseline(texts, places),
                           lambda: vectorised_baseline(series, places)])
    print(f"Python: {PLATES:,} plates, {ROUNDS} alternating rounds ({sys.executable}, varnel {varnel.__version__}; "
          f"{(frame['查询结果'] == 'found').mean():.0%} found, {frame['有效'].mean():.0%} valid)")
    print("  round  annotate  pure Python  vectorised   annotate's speed: x pure Python  x vectorised  x faster")
    ratios = []
    for number, (ours, pure, vectorised) in enumerate(rounds, 1):
        ratios.append((pure / ours, vectorised / ours, min(pure, vectorised) / ours))
        print(f"  {number:5}  {ours:6.2f} s  {pure:9.2f} s  {vectorised:8.2f} s"
              f"  {ratios[-1][0]:30.1f}  {ratios[-1][1]:12.1f}  {ratios[-1][2]:8.1f}")
    medians = [statistics.median(column) for column in zip(*ratios)]
    ours = statistics.median(r[0] for r in rounds)
    print(f"  median: annotate {ours:.2f} s ({PLATES / ours / 1e6:.2f} M plates/s); {medians[0]:.1f}x the pure-Python "
          f"baseline, {medians[1]:.1f}x the vectorised one, {medians[2]:.1f}x the faster of the two (goal: 3x)")


if __name__ == "__main__":
    main()
