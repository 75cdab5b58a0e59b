// The browser build in a phone: the menu is drawn, and a tap on PLAY starts a run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { phone } from './lib/browser.mjs';
import { decodePng } from './lib/png.mjs';
import { findKnob, findPlay, kWaitMs, poll } from './lib/game.mjs';
import { openSuite, shots } from './lib/suite.mjs';

const suite = openSuite();

test('the menu is drawn, a tap on PLAY starts a run, a hidden page rests its audio', async () => {
  const context = await suite.browser.newContext(phone);
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));

  const start = Date.now();
  await page.goto(suite.server.url);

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
