// SPDX-License-Identifier: Apache-2.0
// What the web tests share: where the builds are, and varnel-cli's answers.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const packageDir = process.env.VARNEL_WEB_PACKAGE ?? path.join(root, 'build/wasm/package');
export const pageDir = process.env.VARNEL_WEB_PAGE ?? path.join(root, 'build/wasm/page');
const cli = process.env.VARNEL_CLI ?? path.join(root, 'build/native/bin/varnel-cli');

// The table of texts every front end is set against varnel-cli on
// (tests/support/agreement_plates.py): the console program's test texts, the
// edges, and 2,000 generated.
export const plates = execFileSync('python3', [path.join(root, 'tests/support/agreement_plates.py')])
  .toString('utf8').trimEnd().split('\n').map((line) => JSON.parse(line));

// What `varnel-cli ARGS` writes to stdout, whatever its exit status (which tells
// found, not found and rejected apart).
function run(args, input = '') {
  try {
    return execFileSync(cli, args, { input, stdio: ['pipe', 'pipe', 'ignore'], maxBuffer: 1 << 30 }).toString('utf8');
  } catch (error) {
    // Only an exit status is an answer; a program that could not run, or wrote more than the buffer holds, is not.
    if (error.code !== undefined || typeof error.status !== 'number') throw error;
    return error.stdout.toString('utf8');
  }
}

// The objects `varnel-cli --json --today --check [MORE]` writes, one per plate
// (read from its input, one a line).
export function cliObjects(lines, ...more) {
  return cliJson(lines, ...more).map((line) => JSON.parse(line));
}

// The same, each object as the line of JSON it is.
export function cliJson(lines, ...more) {
  return run(['--json', '--today', '--check', ...more], lines.join('\n') + '\n').trimEnd().split('\n');
}

// The objects `varnel-cli --repair --json [MORE]` writes, one per reading
// (each a value as a line of its input).
export function cliRepaired(readings, ...more) {
  return run(['--repair', '--json', ...more], readings.map((r) => JSON.stringify(r)).join('\n') + '\n')
    .trimEnd().split('\n').map((line) => JSON.parse(line));
}

// The objects `varnel-cli --extract --json --today --check` writes for `text`.
export function cliExtracted(text) {
  return run(['--extract', '--json', '--today', '--check'], text).split('\n').filter(Boolean)
    .map((line) => JSON.parse(line));
}

// What `varnel-cli --redact… ARGS` writes for `text`.
export function cliRedacted(args, text) {
  return execFileSync(cli, args, { input: text, stdio: ['pipe', 'pipe', 'pipe'] }).toString('utf8');
}

// The lines of free text of the console program's tests of --extract.
export const text = [
  '车主张三 沪A·12345（白色轿车），另一辆京N 8F8K8；沪A·12345又来了。',
  '订单号京A2023120800012已发货，抄牌沪A1234I',
  '车牌沪A',
  '12345被拍到',
  '粤Ｂ•Ｄ１２３４５、苏E　12345、京A-12345、沪 A 12345',
  '使馆车224578使与领馆车沪22478领，旧牌使224-009、粤A1006领',
];

export function cliLines(...args) {
  return run(args);
}
