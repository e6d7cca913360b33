// SPDX-License-Identifier: Apache-2.0
// The npm package's examples in README.md and docs/, run against the built
// package as a user who installed it runs them: each must print what its page
// shows (tests/docs/examples.py runs them).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';

import { packageDir, root } from './support.mjs';

test("the pages' npm examples print what the pages show", () => {
  const run = spawnSync('/usr/bin/python3', [path.join(root, 'tests/docs/examples.py'), 'node', '--node-package', packageDir],
    { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stdout + run.stderr);
  assert.match(run.stdout, /node examples print what their pages show/);
});
