// A player's first moments on a phone: the menu comes up, the first tap starts the sound and
// the run, and a finger on the slider steers the bull.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { chromiumPath, phone } from './lib/browser.mjs';
import { serve } from './lib/server.mjs';
import { decodePng, findBand } from './lib/png.mjs';
import { site, watch } from './lib/page_watch.mjs';

const shots = join(dirname(fileURLToPath(import.meta.url)), 'out');
// How fast the menu comes up is the benchmark's figure; this bound only catches a page that
// hangs or crawls.
const kMenuBoundMs = 15000;
const kWaitMs = 20000;

const orange = (r, g, b) => r > 200 && g > 100 && g < 180 && b < 90;
const findPlay = (png) => findBand(decodePng(png), orange, { x0: 0.1, x1: 0.9, y0: 0.5, fill: 0.5 });
const white = (r, g, b) => r > 235 && g > 235 && b > 235;
// The slider's knob, white and centred when a run starts; the road's centre line below it is
// narrower.
const findKnob = (png) => {
  const band = findBand(decodePng(png), white, { x0: 0.45, x1: 0.55, y0: 0.8, fill: 0.8 });
  return band && band.bottom - band.top > 40 ? band : null;
};
// The bull's brown hide, between the road ahead and the slider; its median column.
const brown = (r, g, b) => r > 90 && r - b > 60 && g < 0.72 * r && b < 130;
function bullColumn(png) {
  const { width, height, rgba } = decodePng(png);
  const xs = [];
  for (let y = Math.floor(0.42 * height); y < 0.7 * height; y += 2) {
    for (let x = 0; x < width; x += 2) {
      const i = (y * width + x) * 4;
      if (brown(rgba[i], rgba[i + 1], rgba[i + 2])) xs.push(x);
    }
  }
  if (xs.length < 500) return null;
  xs.sort((a, b) => a - b);
  return xs[xs.length >> 1] / width;  // a fraction of the width
}

// A phone's rule for sound, which headless Chromium does not follow: a touch counts as the
// player's gesture only when the finger lifts, so audio resumed at touchstart (as emscripten's
// own once-only listener does) stays suspended.
const phoneAudioRule = () => {
  let activated = false;
  for (const type of ['touchend', 'mouseup', 'keydown', 'click'])
    window.addEventListener(type, () => { activated = true; }, true);
  const resume = AudioContext.prototype.resume;
  AudioContext.prototype.resume = function () {
    return activated ? resume.call(this) : Promise.resolve();
  };
};

let server, browser;
before(async () => {
  assert.ok(existsSync(join(site, 'horndash.wasm')), `no build in ${site}: run scripts/web-build`);
  mkdirSync(shots, { recursive: true });
  server = await serve(site);
  // As on a phone, a page's audio waits for the player's first gesture.
  browser = await chromium.launch({ executablePath: chromiumPath(), headless: true,
    args: ['--autoplay-policy=user-gesture-required'] });
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function poll(page, check, ms = kWaitMs) {
  const end = Date.now() + ms;
  for (;;) {
    const png = await page.screenshot();
    const value = check(png);
    if (value || Date.now() > end) return { png, value };
    await page.waitForTimeout(50);
  }
}

test('the menu comes up, the first tap starts the sound and the run, a finger steers', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(phoneAudioRule);
  const page = await context.newPage();
  const seen = watch(page);

  const start = Date.now();
  await page.goto(server.url);
  const menu = await poll(page, findPlay, kMenuBoundMs);
  const menuMs = Date.now() - start;
  console.log(`menu drawn ${menuMs} ms after navigation`);
  assert.ok(menu.value, `no PLAY button within ${kMenuBoundMs} ms (errors: ${seen.errors})`);

  // Before any gesture the sound must wait; were it let run, make it wait as a phone would.
  await page.waitForFunction(() => Module.audioStates().length > 0, null, { timeout: kWaitMs });
  const early = await page.evaluate(() => Module.audioStates());
  if (!early.every((s) => s === 'suspended')) {
    await page.evaluate(() => Promise.all(Object.values(AL.contexts).map((c) => c.audioCtx.suspend())));
  }
  assert.deepEqual(await page.evaluate(() => Module.audioStates()), ['suspended']);

  const play = menu.value;
  await page.touchscreen.tap((play.left + play.right) / 6, (play.top + play.bottom) / 6);
  await page.waitForFunction(() => Module.audioStates().every((s) => s === 'running'), null,
    { timeout: kWaitMs }).catch(async () => assert.fail('the sound did not start after the ' +
      `first tap: ${await page.evaluate(() => Module.audioStates())}`));
  const run = await poll(page, (png) => !findPlay(png) && findKnob(png));
  assert.ok(run.value, 'the tap on PLAY started a run with the slider shown');

  // Drag the knob with one finger: right and hold, then left and hold. Page pixels.
  const knob = run.value;
  console.log('knob at', knob);
  const y = (knob.top + knob.bottom) / 6;
  let x = (knob.left + knob.right) / 6;
  const cdp = await context.newCDPSession(page);
  const touch = (type, px) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: px, y }] });
  const columnBefore = bullColumn(run.png);
  assert.ok(columnBefore !== null, 'the bull is on screen');
  await touch('touchStart', x);
  const slide = async (to) => {
    for (const step of [0.25, 0.5, 0.75, 1]) await touch('touchMove', x + (to - x) * step);
    x = to;
    await page.waitForTimeout(700);
    return page.screenshot();
  };
  const rightPng = await slide(x + 110);
  const right = bullColumn(rightPng);
  const leftPng = await slide(x - 220);
  const left = bullColumn(leftPng);
  await touch('touchEnd');
  writeFileSync(join(shots, 'steer-right.png'), rightPng);
  writeFileSync(join(shots, 'steer-left.png'), leftPng);
  console.log(`bull at ${columnBefore.toFixed(3)}, dragged right ${right?.toFixed(3)}, ` +
    `then left ${left?.toFixed(3)} of the width`);
  assert.ok(right !== null && right > columnBefore + 0.08, 'a drag to the right moves the bull right');
  assert.ok(left !== null && left < right - 0.16, 'a drag to the left moves it back left');
  assert.deepEqual(seen.errors, [], 'no console errors');
  await context.close();
});
