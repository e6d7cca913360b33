# SPDX-License-Identifier: Apache-2.0
"""The two front ends never disagree: each result's to_dict() is the object the
console program writes for the same input, over the table of texts all front
ends share (tests/support/agreement_plates.py)."""
import subprocess

import varnel
from conftest import agreement_texts, console_test_texts, run_cli

# A blank line is no plate in varnel-cli's input: blank texts go as arguments.
BLANKS = [" ", "  ", "\t"]


def test_lookup_and_suggest_are_what_json_gives(cli):
    lines = agreement_texts()
    assert len(lines) > 2200
    options = ["--json", "--today", "--check", "--suggest"]
    objects = run_cli(cli, options, "".join(t + "\n" for t in lines))
    objects += run_cli(cli, [*options, "--", *BLANKS], "")
    texts = lines + BLANKS
    assert len(objects) == len(texts)
    suggested = 0
    for text, expected in zip(texts, objects):
        suggestions = expected.pop("suggestions")
        assert [s.to_dict() for s in varnel.suggest(text)] == suggestions, text
        suggested += bool(suggestions)
        answer = varnel.lookup(text)
        assert answer.to_dict() == expected, text
        if expected["today"] is not None:
            assert varnel.today(text).to_dict() == expected["today"], text
        if expected["check"] is not None:
            assert varnel.check(text).to_dict() == expected["check"], text
    assert suggested >= 10


def test_extract_is_what_extract_json_gives(cli):
    # The texts one a line, with a line of prose around plates and CR LF line ends among them.
    text = ("\n".join(console_test_texts()) + "\n车主鄂F12345与粤B·D12345、京A1234警同行\r\n使224-009\r\n"
            "使馆车224578使与领馆车沪22478领，粤O00001\r\n")
    expected = run_cli(cli, ["--extract", "--json", "--today", "--check"], text)
    matches = varnel.extract(text)
    assert len(expected) > 50
    assert [m.to_dict() for m in matches] == expected


REGION_TEXTS = ["襄樊", "襄阳", "湖北", "沙市", "荷泽", "自治区", "上海", "朔州", "没有这个地方"]


def test_regions_are_what_region_gives(cli):
    # The console program tells where a match was found in words, after a tab.
    shown = {"old table": "旧表", "today": "今日", "former name": "今日，旧称", "successor": "今日，分属"}
    for text in REGION_TEXTS:
        for today in (False, True):
            done = subprocess.run([cli, "--region", text] + ["--today"] * today, capture_output=True, text=True,
                                  timeout=60)
            assert done.stderr == ""
            expected = [tuple(line.split("\t")) for line in done.stdout.splitlines()]
            ours = [(r.code, r.region) + ((shown[r.source] + (r.name or ""),) if today else ())
                    for r in varnel.regions(text, today=today)]
            assert ours == expected, (text, today)
            assert len(ours) > 0 or not today or text == "没有这个地方"


COLOURS = ["蓝", "黄牌双层", "白", "黑", "绿", "黄绿", "green", "蓝牌单层"]


def test_lookup_with_a_colour_is_what_color_gives(cli):
    # Every colour over the shared texts: the types, and the check that weighs the colour.
    texts = agreement_texts()
    for colour in COLOURS:
        expected = run_cli(cli, ["--json", "--today", "--check", "--color", colour], "".join(t + "\n" for t in texts))
        assert len(expected) == len(texts)
        for text, answer in zip(texts, expected):
            assert varnel.lookup(text, color=colour).to_dict() == answer, (text, colour)
    expected = run_cli(cli, ["--json", "--today", "--check", "--types"], "".join(t + "\n" for t in texts))
    assert [varnel.lookup(t, types=True).to_dict() for t in texts] == expected
    assert any(answer["types"] for answer in expected)

