// SPDX-License-Identifier: Apache-2.0
// The package's calls over the engine's WebAssembly edge (wasm/web_api.cpp):
// JavaScript strings in, plain objects out. The engine writes each answer as
// the JSON text varnel-cli writes; this side only moves strings and parses.
// `loadCore` is the Emscripten module's factory, `coreOptions` gives what it
// needs to find its WebAssembly where this file was loaded from, and
// `loadKeyedHash`, where there is one (Node), gives HMAC-SHA-256 as
// (key, message bytes) => 32 bytes, for redact's style "hash".

// eslint-disable-next-line no-unused-vars
function varnelApi(loadCore, coreOptions, loadKeyedHash = async () => null) {
  // Longer than this many UTF-16 units, a text is longer than the bytes the
  // engine reads as a plate, and is not copied in at all (the engine itself
  // answers the texts of fewer units but more bytes). Told by the engine.
  let longestPlate = 0;
  const tooLong = (text) => typeof text === 'string' && text.length > longestPlate;
  // The longest text extract() takes, in UTF-16 units: as many as the bytes of
  // the engine's longest line of text. Its answer, some hundred bytes a plate,
  // then stays well within the engine's memory.
  let longestText = 0;
  let loading = null;
  let core = null;
  let keyedHash = null;
  let inputAt = 0; // the engine's room for text, and its size in bytes
  let inputSize = 0;
  const checks = []; // parsed check answers, by the engine's id for them
  // The parts of lookup answers that many plates share, parsed once, by the
  // engine's ids: searches with today's places, and checks (each + 1, 0 for
  // none); and the names of each entry's own members, told by the engine.
  // 8.3× the lookups a second of parsing each whole answer (182,000 → 1,518,000; bench/web_check_bench.mjs).
  const findingParts = [];
  const checkParts = [];
  let entryNames = [];
  let lastLookupAt = 0; // where the engine tells how the last lookup stands, an Int32Array's index

  function init() {
    loading ??= Promise.resolve()
      .then(coreOptions)
      .then(loadCore)
      .then(async (loaded) => {
        keyedHash = await loadKeyedHash();
        core = loaded;
        longestPlate = core._varnel_web_longest_entry();
        longestText = core._varnel_web_longest_text_line();
        entryNames = answer(core._varnel_web_entry_names());
        lastLookupAt = core._varnel_web_last_lookup() / Int32Array.BYTES_PER_ELEMENT;
      })
      .catch((error) => { loading = null; throw error; });
    return loading;
  }

  // Copies `text` into the engine's input and returns its length in UTF-8
  // bytes; a TypeError for what is no text.
  function put(call, text) {
    if (core === null) throw new Error(`varnel.${call}: call "await init()" first`);
    if (typeof text !== 'string') {
      throw new TypeError(`varnel.${call}: expected a string, got ${text === null ? 'null' : typeof text}`);
    }
    if (!isWellFormed(text)) throw new TypeError(`varnel.${call}: the string holds a lone surrogate`);
    const most = text.length * 3 + 1; // with the NUL that stringToUTF8 ends with
    if (most > inputSize) {
      inputAt = core._varnel_web_input(most);
      inputSize = most;
    }
    return core.stringToUTF8(text, inputAt, most);
  }

  const isWellFormed = String.prototype.isWellFormed
    ? (text) => text.isWellFormed()
    : (text) => !/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(text);

  function answer(length) {
    return JSON.parse(core.UTF8ToString(core._varnel_web_result(), length));
  }

  // An object the engine writes once for many answers, its values shared by
  // them, so frozen throughout.
  function sharedPart(length) {
    const freeze = (value) => {
      if (value !== null && typeof value === 'object') Object.values(value).forEach(freeze);
      return Object.freeze(value);
    };
    return freeze(answer(length));
  }

  // The entry's own members, then the shared ones, in the order the engine
  // writes them; with a colour or types, the whole answer at once. Each own
  // member is null (-2), the text given (-1), or so many bytes of text in the
  // result, after those of the members before it.
  function lookup(plate, options) {
    const { color, types = false } = options ?? {};
    if (color !== undefined || types) return lookupSeen(plate, color);
    if (tooLong(plate) && core !== null) {
      return answer(core._varnel_web_lookup(0, 1));
    }
    const length = put('lookup', plate);
    const finding = core._varnel_web_lookup_entry(length);
    if (finding < 0) return answer(core._varnel_web_lookup(0, 1));
    const heap = core.HEAP32;
    const entry = {};
    let at = core._varnel_web_result();
    for (let i = 0; i < entryNames.length; ++i) {
      const value = heap[lastLookupAt + 1 + i];
      entry[entryNames[i]] = value === -2 ? null : value === -1 ? plate : core.UTF8ToString(at, value);
      at += Math.max(value, 0);
    }
    const check = heap[lastLookupAt];
    return Object.assign(entry,
      findingParts[finding] ??= sharedPart(core._varnel_web_finding_part(finding)),
      checkParts[check + 1] ??= sharedPart(core._varnel_web_check_part(check)));
  }

  // The plate's text and the colour's go in together, the colour last.
  function lookupSeen(plate, color) {
    if (color !== undefined && typeof color !== 'string') {
      throw new TypeError(`varnel.lookup: color must be a string, got ${color === null ? 'null' : typeof color}`);
    }
    if (typeof plate !== 'string') put('lookup', plate); // refuses it
    const overlong = tooLong(plate);
    const colourText = color ?? '';
    const length = put('lookup', (overlong ? '' : plate) + colourText);
    const colourLength = core.lengthBytesUTF8(colourText);
    const written = core._varnel_web_lookup_seen(length - colourLength, colourLength, color === undefined ? 0 : 1,
      overlong ? 1 : 0);
    if (written < 0) {
      throw new TypeError(`varnel.lookup: ${core.UTF8ToString(core._varnel_web_result(), -written - 1)}`);
    }
    return answer(written);
  }

  function check(plate) {
    if (tooLong(plate) && core !== null) return null;
    const length = put('check', plate);
    const id = core._varnel_web_check(length);
    if (id < 0) return null;
    // Shared by every plate with the same answer, so frozen.
    return (checks[id] ??= Object.freeze(answer(core._varnel_web_check_answer(id))));
  }

  function today(plate) {
    return lookup(plate).today;
  }

  // A text too long for a plate gets the answers of the empty text: rejected, nothing found.
  function transcript(plate) {
    const length = put('transcript', tooLong(plate) ? '' : plate);
    return answer(core._varnel_web_transcript(length));
  }

  function suggest(plate) {
    const length = put('suggest', tooLong(plate) ? '' : plate);
    return answer(core._varnel_web_suggest(length));
  }

  function extract(text) {
    if (core !== null && typeof text === 'string' && text.length > longestText) {
      throw new TypeError(`varnel.extract: the text is longer than ${longestText} UTF-16 units`);
    }
    const length = put('extract', text);
    const written = core._varnel_web_extract(length);
    if (written < 0) {
      const line = core.UTF8ToString(core._varnel_web_result());
      throw new TypeError(`varnel.extract: line ${line} is longer than 1 MiB, the most a line of text may hold`);
    }
    return answer(written);
  }

  // Every character of the text back, a byte-order mark and NUL too.
  const wholeText = new TextDecoder('utf-8', { ignoreBOM: true });
  // The styles of redact, by the engine's number for each.
  const redactStyles = ['mask', 'tag', 'hash'];
  // Fewer bytes of key would let a guess of the key, over the few plates there are, undo the pseudonyms.
  const shortestKey = 16;

  function redact(text, options = {}) {
    const { style = 'mask', token, key, validOnly = false } = options ?? {};
    const number = redactStyles.indexOf(style);
    if (number < 0) throw new TypeError(`varnel.redact: style must be "mask", "tag" or "hash", not ${JSON.stringify(style)}`);
    if (token !== undefined && (style !== 'tag' || typeof token !== 'string' || token === '')) {
      throw new TypeError('varnel.redact: token, a text that is not empty, belongs with style "tag"');
    }
    if (key !== undefined && style !== 'hash') throw new TypeError('varnel.redact: key belongs with style "hash"');
    if (style === 'hash') {
      if (core !== null && keyedHash === null) {
        throw new TypeError('varnel.redact: style "hash" needs Node\'s crypto module, which this place lacks');
      }
      const bytes = typeof key === 'string' ? new TextEncoder().encode(key) : key;
      if (!(bytes instanceof Uint8Array) || bytes.length < shortestKey) {
        throw new TypeError(`varnel.redact: style "hash" needs a key, a string or Uint8Array of at least ${shortestKey} bytes`);
      }
      if (core !== null) core.keyedHash = (message) => keyedHash(bytes, message);
    }
    const tokenText = token ?? '';
    if (core !== null && typeof text === 'string' && text.length > longestText) {
      throw new TypeError(`varnel.redact: the text is longer than ${longestText} UTF-16 units`);
    }
    const length = put('redact', typeof text === 'string' ? text + tokenText : text);
    const tokenLength = core.lengthBytesUTF8(tokenText);
    const written = core._varnel_web_redact(length - tokenLength, tokenLength, number, validOnly ? 1 : 0);
    const at = core._varnel_web_result();
    return wholeText.decode(core.HEAPU8.subarray(at, at + written));
  }

  // The reading as wasm/web_api.cpp's varnel_web_repair reads it: fields
  // parted by U+001F, which no text may hold.
  const fieldEnd = '\x1F';

  function repair(reading, options = {}) {
    const { province = '', n = 5 } = options ?? {};
    const fail = (message) => { throw new TypeError(`varnel.repair: ${message}`); };
    const text = (value, what) => {
      if (typeof value !== 'string') fail(`${what} must be a string`);
      if (value.includes(fieldEnd)) fail(`${what} holds the character U+001F`);
      return value;
    };
    const probability = (value, what) => (typeof value === 'number' ? String(value) : fail(`${what} must be a number`));
    if (!Number.isInteger(n) || n < 0) fail('n must be a whole number, 0 or more');
    const fields = [text(province, 'province'), String(n)];
    const given = typeof reading === 'string' ? { reading } : reading;
    if (given === null || typeof given !== 'object') fail('expected a string or an object');
    const { reading: read, confidence = [], alternatives, ...unknown } = given;
    if (Object.keys(unknown).length > 0) fail(`unknown key "${Object.keys(unknown)[0]}" (reading, confidence, alternatives)`);
    if ((read === undefined) === (alternatives === undefined)) fail('expected "reading" or "alternatives", one of them');
    if (read !== undefined) {
      if (!Array.isArray(confidence)) fail('confidence must be an array of numbers');
      fields.push('T', text(read, 'reading'), ...confidence.map((c, i) => probability(c, `confidence ${i + 1}`)));
    } else {
      if (!Array.isArray(alternatives) || given.confidence !== undefined) fail('alternatives is an array of places, without confidence');
      fields.push('A');
      alternatives.forEach((place, i) => {
        if (!Array.isArray(place)) fail(`alternatives ${i + 1} is not an array`);
        fields.push(String(place.length));
        for (const choice of place) {
          if (!Array.isArray(choice) || choice.length !== 2) fail(`alternatives ${i + 1}: each alternative is a pair [character, probability]`);
          fields.push(text(choice[0], `alternatives ${i + 1}`), probability(choice[1], `alternatives ${i + 1}: a probability`));
        }
      });
    }
    const length = put('repair', fields.join(fieldEnd));
    const repaired = answer(core._varnel_web_repair(length));
    if (repaired.error !== undefined) throw new RangeError(`varnel.repair: ${repaired.error}`);
    return repaired;
  }

  function regions(text) {
    const length = put('regions', tooLong(text) ? '' : text);
    return answer(core._varnel_web_regions(length));
  }

  function dataDate() {
    if (core === null) throw new Error('varnel.dataDate: call "await init()" first');
    return core.UTF8ToString(core._varnel_web_result(), core._varnel_web_data_date());
  }

  return { init, lookup, check, today, suggest, extract, redact, repair, regions, transcript, dataDate };
}
