# SPDX-License-Identifier: Apache-2.0
"""redact and redact_column: the console program's --redact, in Python; and
the offsets of extract's matches."""
import hashlib
import hmac
import subprocess

import pytest

import varnel
from conftest import console_test_texts

KEY = b"0123456789abcdef"
TEXT = ("车主张三 沪A·12345（白色轿车），另一辆京N 8F8K8；\r\n抄牌沪A1234I，又见沪a-12345。\n\n"
        "使224009 与 224578使 、粤Z1234港\t京A1234警 🚗\n没有车牌的一行 ABC-123")


def cli_redact(cli, text, *args, env=None):
    done = subprocess.run([cli, *args], input=text.encode(), capture_output=True, timeout=60, env=env)
    assert (done.returncode, done.stderr) == (0, b"")
    return done.stdout.decode()


@pytest.fixture(scope="module")
def key_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("key") / "key"
    path.write_bytes(KEY)
    return str(path)


STYLES = [
    # redact's arguments, varnel-cli's options
    ({}, ["--redact"]),
    ({"valid_only": True}, ["--redact", "--redact-valid-only"]),
    ({"style": "tag"}, ["--redact=tag"]),
    ({"style": "tag", "token": "[车牌]"}, ["--redact=tag", "--redact-token", "[车牌]"]),
    ({"style": "hash", "key": KEY}, ["--redact=hash", "--key-file", None]),
    ({"style": "hash", "key": KEY.decode(), "valid_only": True},
     ["--redact=hash", "--key-file", None, "--redact-valid-only"]),
]


@pytest.mark.parametrize("arguments, options", STYLES)
def test_redact_is_what_the_console_program_writes(cli, key_file, arguments, options):
    options = [key_file if option is None else option for option in options]
    texts = [TEXT, "\ufeff" + TEXT + "\r", "\n".join(console_test_texts())]
    for text in texts:
        redacted = varnel.redact(text, **arguments)
        assert redacted == cli_redact(cli, text, *options)
        assert redacted != text
    column = varnel.redact_column(texts, **arguments)
    assert column == [varnel.redact(text, **arguments) for text in texts]


def test_pseudonyms_are_the_plate_as_read_under_the_key():
    forms = ["沪A12345", "沪a-12345", "沪Ａ·１２３４５", "沪 A12345"]
    tokens = {varnel.redact(form, style="hash", key=KEY) for form in forms}
    expected = "车牌#" + hmac.new(KEY, "沪A12345".encode(), hashlib.sha256).hexdigest()[:12]
    assert tokens == {expected}
    assert varnel.redact("沪A12345", style="hash", key=KEY[::-1]) != expected
    assert varnel.redact("沪A12346", style="hash", key=KEY) != expected


def test_mask_keeps_the_issuer_and_the_last_two():
    cases = [("沪A12345", "沪A***45"), ("沪A·12345", "沪A****45"), ("粤BD12345", "粤B****45"),
             ("使224009", "使****09"), ("224578使", "*****8使"), ("京A1234警", "京A***4警"), ("粤Z1234港", "粤Z***4港"),
             ("沪 A 12345", "沪 A****45")]
    for plate, masked in cases:
        assert varnel.redact(f"见{plate}。") == f"见{masked}。", plate
        assert len(varnel.redact(plate)) == len(plate)


def test_redact_column_keeps_a_series_index_and_missing_values():
    pandas = pytest.importorskip("pandas")
    series = pandas.Series(["沪A12345", None, float("nan"), "无"], index=[7, 3, 5, 1], name="备注")
    redacted = varnel.redact_column(series, style="tag")
    assert list(redacted.index) == [7, 3, 5, 1] and redacted.name == "备注"
    assert redacted[7] == "〔车牌〕" and redacted[3] is None and redacted[5] != redacted[5] and redacted[1] == "无"
    many = ["沪A12345号"] * 40000
    assert varnel.redact_column(many, style="hash", key=KEY) == [varnel.redact(many[0], style="hash", key=KEY)] * 40000


@pytest.mark.parametrize("arguments, error, message", [
    ({"style": "blur"}, ValueError, "style must be"),
    ({"style": "hash"}, ValueError, "needs a key"),
    ({"style": "hash", "key": b"short"}, ValueError, "holds 5 bytes; it needs at least 16"),
    ({"style": "mask", "key": KEY}, ValueError, "key belongs with"),
    ({"style": "mask", "token": "x"}, ValueError, "token belongs with"),
    ({"style": "tag", "token": ""}, ValueError, "must not be empty"),
])
def test_redact_refuses(arguments, error, message):
    with pytest.raises(error, match=message):
        varnel.redact("沪A12345", **arguments)


def test_the_key_is_in_no_error():
    secret = "Sesame-Sesame-0123456789"
    with pytest.raises(ValueError) as raised:
        varnel.redact("沪A12345", style="mask", key=secret)
    assert secret not in str(raised.value)
    with pytest.raises(TypeError):
        varnel.redact_column("沪A12345")


def test_offsets_and_spans_cut_the_plate():
    text = "🚗 " + TEXT
    data = text.encode()
    found = varnel.extract(text)
    assert len(found) == 8
    for match in found:
        assert data[match.start:match.end].decode() == match.text
        assert text[slice(*match.span)] == match.text
        assert "span" not in match.to_dict()
