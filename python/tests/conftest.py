# SPDX-License-Identifier: Apache-2.0
"""What the tests of the package varnel share: the console program they are
compared with (VARNEL_CLI, set by CTest) and the table of texts every front
end is set against it on (tests/support/agreement_plates.py)."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "support"))
from agreement_plates import agreement_texts, console_test_texts  # noqa: E402,F401 (the tests' shared table)


@pytest.fixture(scope="session")
def cli():
    path = os.environ.get("VARNEL_CLI")
    assert path and os.access(path, os.X_OK), "set VARNEL_CLI to the console program varnel-cli"
    return path


def run_cli(cli, args, text):
    """The JSON objects varnel-cli writes for `text` on its standard input."""
    done = subprocess.run([cli, *args], input=text.encode(), capture_output=True, timeout=120)
    assert done.stderr == b"", done.stderr.decode(errors="replace")
    return [json.loads(line) for line in done.stdout.decode().splitlines()]
