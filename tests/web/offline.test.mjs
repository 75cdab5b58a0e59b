// Installable and offline: the manifest names the icons the build wrote, and after the first
// visit the service worker serves the whole game with the network off.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, phone } from './lib/browser.mjs';
import { serve } from './lib/server.mjs';
import { decodePng } from './lib/png.mjs';
import { collectErrors, findKnob, findPlay, kWaitMs, poll, tapBand } from './lib/game.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.env.HORNDASH_WEB_BUILD ?? join(here, '..', '..', 'build-web');

let server, browser;
before(async () => {
  assert.ok(existsSync(join(site, 'horndash.wasm')), `no build in ${site}: run scripts/web-build`);
  server = await serve(site);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test('the manifest makes a full-screen portrait app with 192 and 512 pixel icons', () => {
  const manifest = JSON.parse(readFileSync(join(site, 'manifest.json'), 'utf8'));
  assert.equal(manifest.name, 'Horn Dash');
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'portrait');
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
  const sizes = manifest.icons.map((icon) => {
    const png = decodePng(readFileSync(join(site, icon.src)));
    assert.equal(`${png.width}x${png.height}`, icon.sizes, `${icon.src} is the size it claims`);
    return icon.sizes;
  });
  assert.deepEqual(sizes.sort(), ['192x192', '512x512']);
  // The worker caches every file the page needs, under a version made of their content.
  const worker = readFileSync(join(site, 'sw.js'), 'utf8');
  assert.match(worker, /var VERSION = '[0-9a-f]{16}'/);
  for (const file of ['index.html', 'horndash.js', 'horndash.wasm', 'horndash.data',
    'manifest.json', 'icon-192.png', 'icon-512.png'])
    assert.ok(worker.includes(`'${file}'`), `the worker caches ${file}`);
});

test('after the first visit a reload with the network off still draws the menu and plays', async () => {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = collectErrors(page);
  await page.goto(server.url);
  assert.ok((await poll(page, findPlay)).value, 'no menu on the first visit');
  // The worker has cached the files once it is active.
  const version = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    return names.filter((n) => n.startsWith('horndash-'));
  });
  assert.equal(version.length, 1, `one cached copy: ${version}`);
  assert.ok(readFileSync(join(site, 'sw.js'), 'utf8').includes(version[0].slice('horndash-'.length)));

  await context.setOffline(true);
  // A failed network request would be seen here.
  const fromNetwork = [];
  page.on('requestfailed', (r) => fromNetwork.push(r.url()));
  await page.reload();
  const menu = await poll(page, findPlay);
  assert.ok(menu.value, `no menu offline: ${errors.join('; ')}`);
  await tapBand(page, menu.value);
  assert.ok((await poll(page, (png) => !findPlay(png) && findKnob(png))).value, 'no run offline');
  // URL flags are the same page: also served offline.
  await page.goto(server.url + '?seed=1');
  assert.ok((await poll(page, findPlay)).value, 'no menu offline with URL flags');
  assert.deepEqual(fromNetwork, [], 'nothing failed to load');
  assert.deepEqual(errors, [], 'no console errors');
  await context.close();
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
      await navigator.serviceWorker.ready;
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
      assert.ok(Date.now() - t0 < 5 * kWaitMs, `the old copy stays: ${names}`);
      await page.waitForTimeout(200);
      names = await page.evaluate(async () => {
        const active = (await navigator.serviceWorker.getRegistration())?.active?.state;
        const names = (await caches.keys()).filter((n) => n.startsWith('horndash-'));
        return active === 'activated' ? names : [];
      });
    }
    // (Headless Chromium here takes about a minute to fetch the new worker's script.)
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
