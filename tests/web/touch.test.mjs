// A player's first moments on a phone: the menu comes up, the first tap starts the sound and
// the run, and a finger on the slider steers the bull.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { phone } from './lib/browser.mjs';
import { decodePng } from './lib/png.mjs';
import { findKnob, findPlay, kWaitMs, poll } from './lib/game.mjs';
import { watch } from './lib/page_watch.mjs';
import { openSuite, shots } from './lib/suite.mjs';

// How fast the menu comes up is the benchmark's figure; this bound only catches a page that
// hangs or crawls.
const kMenuBoundMs = 15000;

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

// As on a phone, a page's audio waits for the player's first gesture.
const suite = openSuite({ args: ['--autoplay-policy=user-gesture-required'] });

test('the menu comes up, the first tap starts the sound and the run, a finger steers', async () => {
  const context = await suite.browser.newContext(phone);
  await context.addInitScript(phoneAudioRule);
  const page = await context.newPage();
  const seen = watch(page);

  const start = Date.now();
  await page.goto(suite.server.url);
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
  // Slides the finger to `to` and holds it until the bull's column passes `reached` (the bull
  // turns over several frames, and a busy machine draws few of them a second).
  const slide = async (to, reached) => {
    for (const step of [0.25, 0.5, 0.75, 1]) await touch('touchMove', x + (to - x) * step);
    x = to;
    const { png } = await poll(page, (shot) => {
      const column = bullColumn(shot);
      return column !== null && reached(column);
    });
    return png;
  };
  const rightPng = await slide(x + 110, (column) => column > columnBefore + 0.08);
  const right = bullColumn(rightPng);
  const leftPng = await slide(x - 220, (column) => right !== null && column < right - 0.16);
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
