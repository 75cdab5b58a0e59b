// A new build served over an installed one: its worker caches the new files, takes over and
// deletes the old copy. Its own file, since headless Chromium here takes about a minute to
// fetch a changed worker script and the files' tests run side by side.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, phone } from './lib/browser.mjs';
import { serve } from './lib/server.mjs';
import { collectErrors, findPlay, kWaitMs, poll } from './lib/game.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.env.HORNDASH_WEB_BUILD ?? join(here, '..', '..', 'build-web');

let browser;
before(async () => {
  assert.ok(existsSync(join(site, 'horndash.wasm')), `no build in ${site}: run scripts/web-build`);
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

test('a new build replaces the cached copy, and the old one is deleted', async () => {
  // A copy of the build served from its own folder, rebuilt in place with a new version.
  const copy = mkdtempSync(join(tmpdir(), 'horndash-web-'));
  cpSync(site, copy, { recursive: true, filter: (src) => !src.includes('/cmake') });
  const local = await serve(copy);
  try {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const errors = collectErrors(page);
    await page.goto(local.url);
    assert.ok((await poll(page, findPlay)).value);
    const cached = () => page.evaluate(async () => {
      await Promise.race([navigator.serviceWorker.ready,
        new Promise((_, fail) => setTimeout(() => fail(new Error('no service worker')), 20000))]);
      return (await caches.keys()).filter((n) => n.startsWith('horndash-'));
    });
    const first = await cached();
    assert.equal(first.length, 1);

    // What a new build does: another index.html, so another version in the worker.
    const index = readFileSync(join(copy, 'index.html'), 'utf8').replace('<title>Horn Dash</title>',
      '<title>Horn Dash!</title>');
    writeFileSync(join(copy, 'index.html'), index);
    const worker = readFileSync(join(copy, 'sw.js'), 'utf8')
      .replace(/var VERSION = '[0-9a-f]+'/, "var VERSION = '0123456789abcdef'");
    writeFileSync(join(copy, 'sw.js'), worker);
    // The browser looks for a new worker on each navigation; the page itself still comes
    // from the old copy this once.
    await page.reload();
    assert.equal(await page.title(), 'Horn Dash', 'the cached page until the new copy takes over');
    const t0 = Date.now();
    for (let names = first; names.join() !== 'horndash-0123456789abcdef';) {
      // Headless Chromium takes about a minute to notice the new worker, longer on a busy machine.
      assert.ok(Date.now() - t0 < 16 * kWaitMs, `the old copy stays: ${names}`);
      await page.waitForTimeout(200);
      names = await page.evaluate(async () => {
        const active = (await navigator.serviceWorker.getRegistration())?.active?.state;
        const names = (await caches.keys()).filter((n) => n.startsWith('horndash-'));
        return active === 'activated' ? names : [];
      });
    }
    console.log(`the new copy took over after ${Date.now() - t0} ms`);
    await page.reload();
    assert.equal(await page.title(), 'Horn Dash!', 'the new page is served');
    assert.ok((await poll(page, findPlay)).value, 'the new build plays');
    assert.deepEqual(errors, [], 'no console errors');
    await context.close();
  } finally {
    await local.close();
    rmSync(copy, { recursive: true, force: true });
  }
});
