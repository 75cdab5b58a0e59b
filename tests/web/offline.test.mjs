// Installable and offline: the manifest names the icons the build wrote, and after the first
// visit the service worker serves the whole game with the network off.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { phone } from './lib/browser.mjs';
import { decodePng } from './lib/png.mjs';
import { collectErrors, findKnob, findPlay, poll, tapBand } from './lib/game.mjs';
import { openSuite, site } from './lib/suite.mjs';

const suite = openSuite();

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
  const context = await suite.browser.newContext(phone);
  const page = await context.newPage();
  const errors = collectErrors(page);
  await page.goto(suite.server.url);
  assert.ok((await poll(page, findPlay)).value, 'no menu on the first visit');
  // The worker has cached the files once it is active.
  const version = await page.evaluate(async () => {
    await Promise.race([navigator.serviceWorker.ready,
        new Promise((_, fail) => setTimeout(() => fail(new Error('no service worker')), 20000))]);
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
  await page.goto(suite.server.url + '?seed=1');
  assert.ok((await poll(page, findPlay)).value, 'no menu offline with URL flags');
  assert.deepEqual(fromNetwork, [], 'nothing failed to load');
  assert.deepEqual(errors, [], 'no console errors');
  await context.close();
});
