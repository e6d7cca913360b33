# SPDX-License-Identifier: Apache-2.0
"""The one table of texts on which every front end's answers are set against
varnel-cli --json: the console program's own one-line test texts, texts at the
edges of each front end, and 2,000 made by a seeded generator from the pieces
plates are made of, right and wrong. Every text is one line that is not blank,
so that it can be a line of varnel-cli's input.

Run as a program, it writes the texts as JSON Lines, one JSON string a line,
for the tests in other languages."""
import ast
import json
import pathlib
import random
import sys

CLI_TESTS = pathlib.Path(__file__).resolve().parents[1] / "cli" / "test_cli.py"

# Texts only an edge gets wrong: codes of today's places that were split or
# suspended, both forms of the embassy and consulate plates, an office O,
# separators, full-width forms, characters outside GBK, control characters, and
# lengths around the longest entry (4,096 bytes) and the longest plate.
EDGES = [
    "沪A0001", "a12", "沪", "沪Ａ0O01", "泸A12345", "沪A0O01", "京A1234警", "沪A1234I", "粤BD1234567", "京A1234港",
    "沪A·12345", "京N 8F8K8", "粤Ｂ•Ｄ１２３４５", "京A-12345", "沪 A 12345", " 粤B D12345 ", "沪a-00_01", "使123456",
    "粤Z1234港", "京A1234学", "WJ1234", "WJ12345", "😀沪A12345", "鄂F😀123", "沪A€", "\"\\", "沪A\u0001", "\t京N12345",
    "京·N12345", "京·X2345应急", "使224009", "ＡＢ", "沪A_0-0_1", "贵G1", "川U12345", "襄樊", "湖北", "沙市",
    "晋G12345", "皖Q12345", "粤X12345", "皖O12345", "224578使", "使224578", "沪22478领", "粤A1006领", "224S78使",
    "粤O00001", "沪O12345", " 鄂f-123_45 ", "沪Ａ１２３４５", "A", "x" * 5000,
    "鄂F" + "1" * 4092, "鄂F" + "1" * 4093, "鄂F" + "1" * 5000,
]

PROVINCES = "京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼"
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
DIGITS = "0123456789"
ENDINGS = ["警", "学", "挂", "领", "港", "澳", "试", "超", "使", "应急"]
SEPARATORS = [" ", "·", "-", "•", "　"]


def _full_width(text):
    return "".join(chr(ord(c) + 0xFEE0) if "!" <= c <= "~" else c for c in text)


def generated(count=2000, seed=2026):
    """`count` plate-like texts: most in a plate's form, many with one thing wrong."""
    rng = random.Random(seed)
    texts = []
    while len(texts) < count:
        head = rng.choice(PROVINCES) if rng.random() < 0.9 else rng.choice(["使", "W", "泸", "X", "😀"])
        office = rng.choice(LETTERS)
        form = rng.randrange(5)
        if form == 0:  # ordinary: five of digits and letters
            serial = "".join(rng.choice(DIGITS + LETTERS) if rng.random() < 0.3 else rng.choice(DIGITS)
                             for _ in range(5))
        elif form == 1:  # small new-energy: D or F, then five
            serial = rng.choice("DFADE") + rng.choice(DIGITS + "ABCHJK") + "".join(rng.choice(DIGITS) for _ in range(4))
        elif form == 2:  # large new-energy: five digits, then D or F
            serial = "".join(rng.choice(DIGITS) for _ in range(5)) + rng.choice("DFG")
        elif form == 3:  # four and a classification character
            serial = "".join(rng.choice(DIGITS) for _ in range(4)) + rng.choice(ENDINGS)
        else:  # a length that no plate has
            serial = "".join(rng.choice(DIGITS + LETTERS) for _ in range(rng.choice([1, 3, 4, 7, 9])))
        text = head + office + serial
        change = rng.random()
        if change < 0.1:
            at = rng.randrange(1, len(text))
            text = text[:at] + rng.choice(SEPARATORS) + text[at:]
        elif change < 0.15:
            text = text.lower()
        elif change < 0.2:
            text = _full_width(text)
        elif change < 0.23:
            text = " " + text + " "
        if text.strip(" \t"):
            texts.append(text)
    return texts


def console_test_texts():
    """Every one-line text the console program's tests use: plates, near-plates, words."""
    texts = {node.value for node in ast.walk(ast.parse(CLI_TESTS.read_text(encoding="utf-8")))
             if isinstance(node, ast.Constant) and isinstance(node.value, str)}
    return sorted(t for t in texts if t.strip(" \t") and t.isprintable() and len(t.encode()) <= 200)


def agreement_texts():
    """The table: the console program's test texts, the edges, then the generated ones, each once."""
    return list(dict.fromkeys(console_test_texts() + EDGES + generated()))


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8", newline="\n")
    for text in agreement_texts():
        print(json.dumps(text, ensure_ascii=False))
