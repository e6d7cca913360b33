// SPDX-License-Identifier: Apache-2.0
// check() and lookup() of the npm package in Node, in calls per second, and
// check() beside the regular expression that web forms most often copy for
// Chinese plates, over the same 1,000,000 plates. The regex says yes or no; check() says which kind of
// plate, or why not. Usage: node bench/web_check_bench.mjs [PACKAGE_DIR]
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const varnel = await import(path.join(process.argv[2] ?? path.join(root, 'build/wasm/package'), 'varnel.js'));
await varnel.init();

// The widely copied form (new-energy and ordinary plates, unanchored), as in
// rule collections and utility files such as lawliet467/js-utils regexp/isCarNum.js.
const peer = /([京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼使领A-Z][A-Z](([0-9]{5}[DF])|([DF]([A-HJ-NP-Z0-9])[0-9]{4})))|([京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼使领A-Z][A-Z][A-HJ-NP-Z0-9]{4}[A-HJ-NP-Z0-9挂学警港澳])/;

// 1,000,000 plates from a fixed generator: ordinary, new-energy and police
// plates, with a letter or a province character wrong in some.
const provinces = '京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼';
const letters = 'ABCDEFGHJKLMNPQRSTUVWXYZ';
const serial = '0123456789ABCDEFGHJKLMNPQRSTUVWXYZIO';
let seed = 20261213;
const next = (n) => { seed = (Math.imul(seed, 1103515245) + 12345) >>> 0; return (seed >>> 8) % n; };
const pick = (chars) => chars[next(chars.length)];
const plates = Array.from({ length: 1_000_000 }, () => {
  const head = pick(provinces) + pick(letters);
  switch (next(4)) {
    case 0: return head + pick('DF') + pick(serial) + String(next(10000)).padStart(4, '0');
    case 1: return head + String(next(100000)).padStart(5, '0') + pick('DF');
    case 2: return head + String(next(10000)).padStart(4, '0') + '警';
    default: return head + Array.from({ length: 5 }, () => pick(serial)).join('');
  }
});

function rate(name, call) {
  call(plates[0]);
  let best = 0, accepted = 0;
  for (let round = 0; round < 3; ++round) {
    accepted = 0;
    const start = process.hrtime.bigint();
    for (const plate of plates) if (call(plate)) ++accepted;
    best = Math.max(best, plates.length / (Number(process.hrtime.bigint() - start) / 1e9));
  }
  console.log(`${name.padEnd(34)} ${Math.round(best).toLocaleString('en').padStart(12)} calls/s, ${accepted.toLocaleString('en')} accepted`);
}

console.log(`check() and lookup() over ${plates.length.toLocaleString('en')} plates in Node ${process.version} (best of 3 rounds)`);
rate('varnel check(plate).valid', (plate) => varnel.check(plate).valid);
rate('varnel lookup(plate) (the whole answer)', (plate) => varnel.lookup(plate).outcome !== 'rejected');
rate('the copied regex, peer.test(plate)', (plate) => peer.test(plate));
const disagree = plates.filter((plate) => peer.test(plate) && !varnel.check(plate).valid);
console.log(`the regex accepts ${disagree.length.toLocaleString('en')} plates check() refuses, e.g. ` +
            disagree.slice(0, 3).map((plate) => `${plate} (${varnel.check(plate).reason})`).join(', '));
