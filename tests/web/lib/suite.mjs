// The set-up every browser test file shares: the build's folder served on the loopback
// address and one headless Chromium, opened before the file's tests and closed after them.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './browser.mjs';
import { serve } from './server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const site = process.env.HORNDASH_WEB_BUILD ?? join(here, '..', '..', '..', 'build-web');
// Screenshots the tests keep for a person to look at.
export const shots = join(here, '..', 'out');

// `port` fixes the server's port (0: any free one); `args` go to Chromium. The returned
// object's `server` and `browser` are set once the file's tests may run.
export function openSuite({ port = 0, args = [] } = {}) {
  const suite = { server: null, browser: null };
  before(async () => {
    assert.ok(existsSync(join(site, 'horndash.wasm')), `no build in ${site}: run scripts/web-build`);
    mkdirSync(shots, { recursive: true });
    suite.server = await serve(site, port);
    suite.browser = await launch(args);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}
