# SPDX-License-Identifier: Apache-2.0
"""The C interface's answers are varnel-cli's, byte for byte: each text of the
shared table (tests/support/agreement_plates.py) through varnel_answer_json
(tests/capi/agreement_test.c) and through varnel-cli --json, under several
option sets.
Usage: agreement.py VARNEL_CLI AGREEMENT_TEST"""
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from agreement_plates import agreement_texts  # noqa: E402

# varnel-cli's options, and the same asked of the C interface.
OPTION_SETS = [
    ([], []),
    (["--today", "--check"], ["today", "check"]),
    (["--today", "--check", "--suggest"], ["today", "check", "suggest"]),
    (["--fixed-precision", "--check"], ["fixed-precision", "check"]),
    (["--types"], ["types"]),
    (["--check", "--color", "绿"], ["check", "colour=绿"]),
    (["--today", "--color", "黄牌双层"], ["today", "colour=黄牌双层"]),
]


def lines_of(command, text):
    done = subprocess.run(command, input=text.encode(), capture_output=True, timeout=300)
    assert done.stderr == b"", done.stderr.decode(errors="replace")
    return done.stdout.decode().splitlines()


def main(cli, c_program):
    texts = agreement_texts()
    assert len(texts) > 2200
    text = "".join(t + "\n" for t in texts)
    failures = 0
    for cli_options, c_options in OPTION_SETS:
        expected = lines_of([cli, "--json", *cli_options], text)
        ours = lines_of([c_program, *c_options], text)
        assert len(expected) == len(texts), (cli_options, len(expected))
        assert len(ours) == len(texts), (c_options, len(ours))
        differing = [i for i, (a, b) in enumerate(zip(expected, ours)) if a != b]
        for i in differing[:3]:
            print(f"{' '.join(cli_options) or '(no option)'}: {texts[i]!r}\n  varnel-cli: {expected[i]}\n  C:          {ours[i]}")
        failures += len(differing)
        print(f"{' '.join(cli_options) or '(no option)'}: {len(texts) - len(differing)} of {len(texts)} alike")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
