#!/usr/bin/env python3
"""End-to-end tests of varnel-cli: run the real program and compare its output.

Usage: test_cli.py PROGRAM. With VARNEL_EMULATOR set (the Windows build), the
program runs through it; Windows takes its arguments as wide characters, so
GBK-encoded arguments are tested natively only."""
import os
import subprocess
import sys
import unittest

PROGRAM = sys.argv.pop(1)
EMULATOR = os.environ.get("VARNEL_EMULATOR")
ON_WINDOWS = bool(EMULATOR)

HU_A = ["上海市区"] + ["上海市营运客车专用牌照"] * 5 + [
    "上海市私营/个体营运车专用牌照", "上海市汽车租赁公司车专用牌照", "上海市私车牌照"]
REJECTED = "请正确输入您要查找车牌号码（如：沪A0001）"


def run(*args, stdin=b""):
    command = ([EMULATOR] if EMULATOR else []) + [PROGRAM, *args]
    done = subprocess.run(command, input=stdin, capture_output=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def lines_of(plate, found):
    return ["", "您所查的号码是：" + plate] + found


class WorkedExample(unittest.TestCase):
    def test_utf8_output_is_the_eleven_lines(self):
        code, out, err = run("沪A0001")
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out.decode("utf-8"), "\n".join(lines_of("沪A0001", HU_A)) + "\n")

    def test_gbk_output_is_what_save_writes(self):
        code, out, _ = run("-e", "gbk", *(["沪A0001"] if ON_WINDOWS else []),
                           stdin=b"" if ON_WINDOWS else "沪A0001\n".encode("gbk"))
        self.assertEqual(code, 0)
        expected = "".join(line + "\r\n" for line in lines_of("沪A0001", HU_A)).encode("gbk")
        self.assertEqual(out, expected)

    @unittest.skipIf(ON_WINDOWS, "Windows passes arguments as wide characters")
    def test_gbk_arguments(self):
        code, out, _ = run("--encoding", "gbk", "京b-123".encode("gbk"))
        self.assertEqual(code, 0)
        self.assertEqual(out, "\r\n您所查的号码是：京B123\r\n北京市出租车\r\n".encode("gbk"))


class Statuses(unittest.TestCase):
    def test_exit_status_and_messages(self):
        cases = [
            (["沪A0001", "京b-123"], 0, ""),
            (["沪A0001", "a12"], 1, ""),
            (["a12", "沪", "沪A"], 2, REJECTED),
            (["--", "-沪A1"], 0, ""),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                code, out, err = run(*args)
                self.assertEqual(code, status)
                self.assertIn(message, err.decode("utf-8"))
                self.assertEqual(bool(message), bool(err))

    def test_rejected_plate_prints_nothing_and_the_rest_is_searched(self):
        code, out, err = run("沪", "a12")
        self.assertEqual(code, 2)
        self.assertEqual(out.decode("utf-8").split("\n"), lines_of("A12", ["没有找到A12的记录。"]) + [""])
        self.assertEqual(err.decode("utf-8").strip(), "varnel-cli: " + REJECTED)

    def test_usage(self):
        for args, status in [(["-x"], 2), (["-e"], 2), (["-e", "latin1", "沪A"], 2), (["--help"], 0)]:
            with self.subTest(args=args):
                code, out, err = run(*args)
                self.assertEqual(code, status)
                self.assertIn(b"varnel-cli", out + err)
        self.assertIn(b"--fixed-precision", run("-h")[1])


class StandardInput(unittest.TestCase):
    def test_lines_with_crlf_and_a_last_line_without_newline(self):
        code, out, err = run(stdin="沪AM1234\r\n\n京b-123".encode("utf-8"))
        self.assertEqual(code, 2)
        self.assertEqual(out.decode("utf-8").split("\n"),
                         lines_of("沪AM1234", ["上海市营运客车专用牌照"]) + lines_of("京B123", ["北京市出租车"]) + [""])
        self.assertEqual(err.decode("utf-8").strip(), "varnel-cli: line 2: " + REJECTED)

    def test_invalid_text_is_reported_and_the_rest_searched(self):
        for encoding, bad in [("utf-8", b"\xff\xfe"), ("utf-8", "沪A😀".encode("utf-8")), ("gbk", b"\xb0")]:
            with self.subTest(encoding=encoding, bad=bad):
                code, out, err = run("-e", encoding, stdin=b"a12\n" + bad + b"\n")
                self.assertEqual(code, 2)
                self.assertIn(b"line 2: not valid", err)
                self.assertIn("没有找到A12的记录。".encode(encoding), out)


class Trace(unittest.TestCase):
    def test_trace_shows_every_sink_call(self):
        code, out, _ = run("--trace", "-f", "a12")
        self.assertEqual(code, 1)
        self.assertEqual(out.decode("utf-8").split("\n"), [
            "busy true", "line ", "line 您所查的号码是：A12", "precision 当前搜索精度：低",
            "line 没有找到A12的记录。", "busy false", ""])

    def test_fixed_precision_starts_at_six_bytes(self):
        auto = run("--trace", "沪AM1234")[1].decode("utf-8")
        fixed = run("--trace", "--fixed-precision", "沪AM1234")[1].decode("utf-8")
        self.assertIn("precision 当前搜索精度：中\n", auto)
        self.assertNotIn("precision 当前搜索精度：中\n", fixed)
        self.assertIn("line 上海市营运客车专用牌照", fixed)


if __name__ == "__main__":
    unittest.main(verbosity=2)
