// SPDX-License-Identifier: Apache-2.0
// The npm package against varnel-cli, object for object, its refusal of bad
// input, and its size. Run by `node --test` (make test).
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { gzipSync } from 'node:zlib';

import { cliExtracted, cliJson, cliLines, cliObjects, cliRedacted, cliRepaired, packageDir, plates, text } from './support.mjs';

const varnel = await import(path.join(packageDir, 'varnel.js'));

test('every call before init() throws', async () => {
  // The module is loaded once per process: this test runs before any init().
  for (const call of ['lookup', 'check', 'today', 'suggest', 'extract', 'redact', 'repair', 'regions', 'transcript',
    'dataDate']) {
    assert.throws(() => varnel[call]('沪A0001'), /await init\(\)/, call);
  }
  await varnel.init();
  await varnel.init(); // a second call loads nothing again
});

test('lookup, check and today equal varnel-cli --json --today --check', () => {
  const lines = cliJson(plates);
  const expected = lines.map((line) => JSON.parse(line));
  assert.ok(plates.length > 2200);
  assert.equal(expected.length, plates.length);
  plates.forEach((plate, i) => {
    // Byte for byte, its members in the console program's order.
    assert.equal(JSON.stringify(varnel.lookup(plate)), lines[i], plate);
    assert.deepEqual(varnel.check(plate), expected[i].check, plate);
    assert.deepEqual(varnel.today(plate), expected[i].today, plate);
  });
  // The cases tell outcomes, kinds and changes apart, or the comparison proves little.
  assert.deepEqual(new Set(expected.map((o) => o.outcome)), new Set(['found', 'not found', 'rejected']));
  assert.ok(expected.some((o) => o.check?.valid) && expected.some((o) => o.check?.valid === false));
  assert.ok(expected.some((o) => o.today?.changes.length > 0) && expected.some((o) => o.today === null));
  assert.ok(expected.some((o) => o.today?.changes.some((change) => change.successors?.length > 0)));
  assert.ok(expected.some((o) => o.today?.suspension));
});

test('lookup with a colour or types equals varnel-cli --json --today --check --color COLOUR', () => {
  for (const color of ['蓝', '黄牌双层', '白', '黑', '绿', '黄绿', 'yellow-green']) {
    const expected = cliObjects(plates, '--color', color);
    plates.forEach((plate, i) => assert.deepEqual(varnel.lookup(plate, { color }), expected[i], `${plate} ${color}`));
  }
  const expected = cliObjects(plates, '--types');
  plates.forEach((plate, i) => assert.deepEqual(varnel.lookup(plate, { types: true }), expected[i], plate));
  assert.ok(expected.some((o) => o.types.length > 1) && expected.some((o) => o.types.length === 0));
  // The done-when of the feature: the colour settles the code, or contradicts the text.
  assert.deepEqual(varnel.lookup('粤BD12345', { color: '绿' }).types, [{ code: '52', name: '小型新能源汽车号牌' }]);
  assert.equal(varnel.lookup('粤BD12345', { color: '蓝' }).check.reason, '蓝色号牌与小型新能源汽车号牌不符');
  // Refused: a colour that is none, or no string; the module lives on.
  assert.throws(() => varnel.lookup('沪A12345', { color: '紫' }), /^TypeError: varnel\.lookup: unknown colour '紫': give 蓝、黄/);
  assert.throws(() => varnel.lookup('沪A12345', { color: '' }), /unknown colour ''/);
  assert.throws(() => varnel.lookup('沪A12345', { color: 3 }), /color must be a string, got number/);
  assert.throws(() => varnel.lookup(3, { color: '蓝' }), /expected a string, got number/);
  assert.equal(varnel.lookup('沪A12345', { color: '蓝' }).types.length, 2);
});

test('suggest is what varnel-cli --json --suggest --today --check writes as suggestions', () => {
  const expected = cliObjects(plates, '--suggest');
  plates.forEach((plate, i) => assert.deepEqual(varnel.suggest(plate), expected[i].suggestions, plate));
  assert.ok(expected.filter((o) => o.suggestions.length > 0).length >= 3);
});

test('extract is what varnel-cli --extract --json --today --check writes', () => {
  for (const [name, input] of [['LF', text.join('\n') + '\n'], ['CR LF', text.join('\r\n')],
                               ['byte-order mark and emoji', '\uFEFF🚗' + text.join('\n') + '🚙'], ['none', '车牌沪A']]) {
    assert.deepEqual(varnel.extract(input), cliExtracted(input), name);
  }
  assert.equal(varnel.extract(text.join('\n')).length, 12);
  // Within the text's limit of UTF-16 units, a line of more than 1 MiB of UTF-8.
  assert.throws(() => varnel.extract(`沪A12345\n${'沪'.repeat((1 << 19) - 8)}`), { name: 'TypeError', message: /line 2 /u });
});

test('redact is what varnel-cli --redact writes, for each style', () => {
  const key = '0123456789abcdef';
  const folder = mkdtempSync(path.join(tmpdir(), 'varnel-'));
  const keyFile = path.join(folder, 'key');
  writeFileSync(keyFile, key);
  const styles = [
    [{}, ['--redact']],
    [{ validOnly: true }, ['--redact', '--redact-valid-only']],
    [{ style: 'tag' }, ['--redact=tag']],
    [{ style: 'tag', token: '[车牌]' }, ['--redact=tag', '--redact-token', '[车牌]']],
    [{ style: 'hash', key }, ['--redact=hash', '--key-file', keyFile]],
    [{ style: 'hash', key: new TextEncoder().encode(key), validOnly: true },
     ['--redact=hash', '--key-file', keyFile, '--redact-valid-only']],
  ];
  try {
    for (const [options, args] of styles) {
      for (const input of [text.join('\n') + '\n', '\uFEFF🚗' + text.join('\r\n') + '\r', plates.join('\n')]) {
        const redacted = varnel.redact(input, options);
        assert.equal(redacted, cliRedacted(args, input), JSON.stringify(options));
        assert.notEqual(redacted, input);
      }
    }
  } finally {
    rmSync(folder, { recursive: true });
  }
  // The same pseudonym for the forms of one plate, another under another key.
  const hashed = (plate, hashKey = key) => varnel.redact(plate, { style: 'hash', key: hashKey });
  assert.match(hashed('沪A12345'), /^车牌#[0-9a-f]{12}$/u);
  assert.equal(hashed('沪a-12345'), hashed('沪A12345'));
  assert.notEqual(hashed('沪A12345', 'fedcba9876543210'), hashed('沪A12345'));
  // Offsets of extract cut the plate's UTF-8 bytes.
  const bytes = new TextEncoder().encode(text.join('\n'));
  for (const found of varnel.extract(text.join('\n'))) {
    assert.equal(new TextDecoder().decode(bytes.subarray(found.start, found.end)), found.text);
  }
});

test('redact refuses bad options', () => {
  const cases = [[{ style: 'blur' }, /style must be/u], [{ style: 'hash' }, /needs a key/u],
                 [{ style: 'hash', key: 'short' }, /at least 16 bytes/u], [{ key: '0123456789abcdef' }, /key belongs/u],
                 [{ token: 'x' }, /token/u], [{ style: 'tag', token: '' }, /token/u]];
  for (const [options, message] of cases) assert.throws(() => varnel.redact('沪A12345', options), { name: 'TypeError', message });
  assert.throws(() => varnel.redact(12345), TypeError);
});

test('check gives one frozen object per answer', () => {
  assert.equal(varnel.check('沪A1234I'), varnel.check('沪A5678I'));
  assert.ok(Object.isFrozen(varnel.check('沪A12345')));
  assert.notEqual(varnel.check('沪A12345'), varnel.check('沪A1234I'));
});

test('transcript is what varnel-cli --today --check prints', () => {
  for (const plate of ['鄂F12345', '辽Y12345', '沪A0001', 'a12', '粤BD12345']) {
    assert.deepEqual(varnel.transcript(plate), cliLines('--today', '--check', plate).replace(/\n$/, '').split('\n'),
                     plate);
  }
});

test('regions is what varnel-cli --region TEXT --today lists', () => {
  for (const text of ['苏州', '襄阳', '襄樊', '上海', '火星', '市']) {
    const expected = cliLines('--region', text, '--today').split('\n').filter(Boolean).map((line) => {
      const [code, region, source] = line.split('\t');
      return { code, region, source };
    });
    assert.deepEqual(varnel.regions(text), expected, text);
  }
  assert.ok(varnel.regions('襄樊').some((match) => match.source.startsWith('今日，旧称')));
});

test('bad input gives a TypeError or a rejected answer, and the module lives on', () => {
  const calls = ['lookup', 'check', 'today', 'suggest', 'extract', 'regions', 'transcript'];
  for (const bad of [undefined, null, 5, {}, ['沪A0001'], Symbol('沪'), '\uD800', 'a\uDC00b', '沪A\uDBFF']) {
    for (const call of calls) {
      assert.throws(() => varnel[call](bad), TypeError, `${call}(${String(bad)})`);
    }
  }
  const huge = '沪'.repeat(1 << 24);
  assert.deepEqual(varnel.lookup(huge), cliObjects(['x'.repeat(5000)])[0]);
  assert.equal(varnel.check(huge), null);
  assert.equal(varnel.today(huge), null);
  assert.deepEqual(varnel.regions(huge), []);
  assert.deepEqual(varnel.suggest(huge), []);
  assert.throws(() => varnel.extract('沪'.repeat((1 << 20) + 1)), TypeError);
  // The longest text, all plates: each found, and the module lives on.
  assert.equal(varnel.extract('沪A12345\n'.repeat((1 << 20) / 8)).length, (1 << 20) / 8);
  // 4,000 characters are within the UTF-16 limit but over 4,096 UTF-8 bytes.
  assert.equal(varnel.lookup('沪'.repeat(4000)).reason, 'longer than 4096 bytes');
  assert.equal(varnel.check('沪A1234I').position, 7);
});

test('the package is at most 300 KB gzip: its .wasm and its JavaScript', () => {
  const files = ['varnel.js', 'varnel.wasm'];
  const size = files.reduce((sum, name) => sum + gzipSync(readFileSync(path.join(packageDir, name)), { level: 9 }).length, 0);
  console.log(`package: ${size} bytes gzip (${files.join(' + ')})`);
  assert.ok(size <= 300 * 1024, `${size} bytes`);
});

// Readings of the kinds repair knows: spoken, typed, misread, without a
// province, with a province forced on, with confidences and with alternatives.
const readings = [
  '鄂a七b六二三', '鄂a七l六二u', '粤B12O45', '粤 B·1２３-45', 'B12345', '粤224578使',
  { reading: '粤B1234S', confidence: [0.99, 0.99, 0.99, 0.99, 0.99, 0.99, 0.3] },
  { alternatives: [[['粤', 0.55], ['鄂', 0.45]], [['B', 1]], [['1', 1]], [['2', 1]], [['3', 1]], [['4', 1]], [['五', 1]]] },
];

test('repair is what varnel-cli --repair --json writes', () => {
  const expected = cliRepaired(readings);
  readings.forEach((reading, i) => assert.deepEqual(varnel.repair(reading), expected[i], JSON.stringify(reading)));
  assert.ok(expected.every((o) => o.candidates !== undefined));
  assert.deepEqual(varnel.repair('F12345', { province: '粤' }), cliRepaired(['F12345'], '--province', '粤')[0]);
  assert.equal(varnel.repair('B12345', { n: 2 }).candidates.length, 2);
});

test('repair refuses what it cannot read', () => {
  assert.throws(() => varnel.repair({ reading: '粤B12345', confidence: [1] }),
    { name: 'RangeError', message: 'varnel.repair: 1 confidences for a reading of 7 characters' });
  assert.throws(() => varnel.repair('1'.repeat(4097)), { name: 'RangeError', message: 'varnel.repair: longer than 4096 bytes' });
  assert.throws(() => varnel.repair('B1', { province: '广东' }), RangeError);
  for (const [reading, message] of [
    [42, /a string or an object/], [{}, /"reading" or "alternatives"/], [{ reading: 'B', colour: 'x' }, /unknown key "colour"/],
    [{ reading: 'B\x1F' }, /U\+001F/], [{ reading: 'B', confidence: ['1'] }, /confidence 1 must be a number/],
    [{ alternatives: [[['B']]] }, /a pair/], [{ reading: 'B', alternatives: [] }, /one of them/],
  ]) {
    assert.throws(() => varnel.repair(reading), { name: 'TypeError', message }, JSON.stringify(reading));
  }
  assert.throws(() => varnel.repair('B1', { n: -1 }), TypeError);
});
