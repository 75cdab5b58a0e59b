// The browser build in a phone: the menu is drawn, and a tap on PLAY starts a run.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, phone } from './lib/browser.mjs';
import { serve } from './lib/server.mjs';
import { decodePng, findBand } from './lib/png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.env.HORNDASH_WEB_BUILD ?? join(here, '..', '..', 'build-web');
const shots = join(here, 'out');

// The PLAY button's orange; the level badge is orange too, but small and at the top.
const orange = (r, g, b) => r > 200 && g > 100 && g < 180 && b < 90;
const findPlay = (png) => findBand(decodePng(png), orange, { x0: 0.1, x1: 0.9, y0: 0.5, fill: 0.5 });
// The steering slider's white knob, low in the middle of the screen while a run goes on; the
// road's centre line there is narrower.
const white = (r, g, b) => r > 235 && g > 235 && b > 235;
const findKnob = (png) => {
  const band = findBand(decodePng(png), white, { x0: 0.45, x1: 0.55, y0: 0.8, fill: 0.8 });
  return band && band.bottom - band.top > 40 ? band : null;  // taller than a line of text
};
// Waits are generous: how fast the page comes up is the benchmark's to measure.
const kWaitMs = 20000;

let server, browser;
before(async () => {
  assert.ok(existsSync(join(site, 'horndash.wasm')), `no build in ${site}: run scripts/web-build`);
  mkdirSync(shots, { recursive: true });
  server = await serve(site);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Screenshots until `check` gives a value, for at most `ms`; the last screenshot and value.
async function poll(page, check, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const png = await page.screenshot();
    const value = check(png);
    if (value || Date.now() > end) return { png, value };
    await page.waitForTimeout(50);
  }
}

test('the menu is drawn, a tap on PLAY starts a run, a hidden page rests its audio', async () => {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));

  const start = Date.now();
  await page.goto(server.url);

  const menu = await poll(page, findPlay, kWaitMs);
  writeFileSync(join(shots, 'menu.png'), menu.png);
  const play = menu.value;
  assert.ok(play, `no PLAY button drawn (errors: ${errors.join('; ')})`);
  console.log(`menu drawn ${Date.now() - start} ms after navigation; PLAY at`, play);
  const { width, height } = decodePng(menu.png);
  assert.equal(width, 1170, 'screenshot at device pixels');
  assert.equal(height, 2532);
  assert.ok(play.right - play.left > width / 2, 'PLAY spans most of the screen width');
  assert.ok(play.bottom - play.top > 100, 'PLAY is a button, not a line');

  // Tap its centre, in page pixels.
  await page.touchscreen.tap((play.left + play.right) / 2 / 3, (play.top + play.bottom) / 2 / 3);
  assert.equal(findKnob(menu.png), null, 'no steering slider on the menu');
  const run = await poll(page, (png) => !findPlay(png) && findKnob(png), kWaitMs);
  writeFileSync(join(shots, 'run.png'), run.png);
  assert.equal(findPlay(run.png), null, 'PLAY still shown after the tap');
  assert.ok(findKnob(run.png), 'no steering slider after the tap');
  // Headless Chromium lets audio start before any gesture, so only the hidden page is shown
  // here: its audio rests, and plays again when the page is back.
  const audioIs = (state) => page.waitForFunction(
    (s) => Module.audioStates().length > 0 && Module.audioStates().every((a) => a === s), state,
    { timeout: kWaitMs });
  await audioIs('running');
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
      get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await audioIs('suspended');
  await setHidden(false);
  await audioIs('running');
  assert.deepEqual(errors, [], 'no console errors');
  await context.close();
});
