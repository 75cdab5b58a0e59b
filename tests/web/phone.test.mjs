// The page as a phone's screen: the canvas fills the viewport at the device pixel ratio (at
// most 2), follows a rotation, the menu fits every portrait shape from 9:16 to 9:21, nothing
// scrolls, zooms, selects or opens a menu; and a desktop browser still plays by mouse and keys.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { phone } from './lib/browser.mjs';
import { decodePng, findBand } from './lib/png.mjs';
import { collectErrors, findKnob, findPlay, kWaitMs, poll, tapBand } from './lib/game.mjs';
import { openSuite, shots } from './lib/suite.mjs';

const suite = openSuite();

// A landscape window's PLAY is narrower, in the middle; so is the slider's knob.
const orange = (r, g, b) => r > 200 && g > 100 && g < 180 && b < 90;
const white = (r, g, b) => r > 235 && g > 235 && b > 235;
const findWidePlay = (png) =>
  findBand(decodePng(png), orange, { x0: 0.4, x1: 0.6, y0: 0.5, fill: 0.9 });
const findWideKnob = (png) => {
  const band = findBand(decodePng(png), white, { x0: 0.48, x1: 0.52, y0: 0.75, fill: 0.8 });
  return band && band.bottom - band.top > 15 ? band : null;
};

const canvasSize = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight };
});
// Waits until the drawing buffer is `width` x `height` device pixels.
const canvasBecomes = (page, width, height) => page.waitForFunction(([w, h]) => {
  const c = document.getElementById('canvas');
  return c.width === w && c.height === h;
}, [width, height], { timeout: kWaitMs }).then(() => canvasSize(page));

test('the menu fits portrait screens from 9:16 to 9:21 at a capped pixel ratio', async () => {
  for (const [width, height, ratio, drawn] of [
    [390, 693, 3, 2],   // 9:16, a 3x phone drawn at 2x
    [390, 844, 3, 2],   // 9:19.5
    [390, 910, 3, 2],   // 9:21
    [360, 740, 1.5, 1.5],  // below the cap: the device's own ratio
  ]) {
    const name = `${width}x${height}@${ratio}`;
    const context = await suite.browser.newContext({ ...phone, viewport: { width, height },
      deviceScaleFactor: ratio });
    const page = await context.newPage();
    const errors = collectErrors(page);
    await page.goto(suite.server.url);
    const menu = await poll(page, findPlay);
    writeFileSync(join(shots, `menu-${width}x${height}.png`), menu.png);
    const play = menu.value;
    assert.ok(play, `${name}: no PLAY button`);
    const shot = decodePng(menu.png);
    assert.ok(play.top > shot.height / 2 && play.bottom < shot.height - 10, `${name}: PLAY rows ${play.top}-${play.bottom} of ${shot.height}`);
    assert.ok(play.left > 0 && play.right < shot.width - 1, `${name}: PLAY inside the width`);
    assert.ok(play.bottom - play.top > 30 * ratio, `${name}: PLAY is a button`);
    const canvas = await canvasSize(page);
    assert.deepEqual(canvas, { width: Math.round(width * drawn), height: Math.round(height * drawn),
      cssWidth: width, cssHeight: height }, `${name}: the drawing buffer`);
    assert.deepEqual(errors, [], `${name}: no console errors`);
    await context.close();
  }
});

test('the canvas follows a rotation to landscape and back', async () => {
  const context = await suite.browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(suite.server.url);
  assert.ok((await poll(page, findPlay)).value);
  await canvasBecomes(page, 780, 1688);
  await page.setViewportSize({ width: 844, height: 390 });
  assert.deepEqual(await canvasBecomes(page, 1688, 780),
    { width: 1688, height: 780, cssWidth: 844, cssHeight: 390 });
  await page.setViewportSize({ width: 390, height: 844 });
  await canvasBecomes(page, 780, 1688);
  const menu = await poll(page, findPlay);
  assert.ok(menu.value, 'PLAY is back after the rotation');
  // A tap still lands where it is drawn.
  await tapBand(page, menu.value);
  assert.ok((await poll(page, (png) => !findPlay(png) && findKnob(png))).value, 'no run after the tap');
  await context.close();
});

test('no scroll, zoom, pull-to-refresh, selection or long-press menu', async () => {
  const context = await suite.browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(suite.server.url);
  assert.ok((await poll(page, findPlay)).value);
  const page_ = await page.evaluate(() => {
    const style = (el) => getComputedStyle(el);
    const canvas = document.getElementById('canvas');
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    canvas.dispatchEvent(menu);
    return {
      viewport: document.querySelector('meta[name=viewport]').content,
      canvasTouch: style(canvas).touchAction,
      bodyTouch: style(document.body).touchAction,
      overscroll: [style(document.documentElement).overscrollBehaviorY, style(document.body).overscrollBehaviorY],
      select: style(document.body).userSelect,
      overflow: style(document.body).overflow,
      menuPrevented: menu.defaultPrevented,
      scrollable: document.documentElement.scrollHeight > innerHeight,
    };
  });
  assert.match(page_.viewport, /user-scalable=no/);
  assert.match(page_.viewport, /maximum-scale=1/);
  assert.deepEqual([page_.canvasTouch, page_.bodyTouch], ['none', 'none'], 'touch-action');
  assert.deepEqual(page_.overscroll, ['none', 'none'], 'overscroll-behavior');
  assert.equal(page_.select, 'none');
  // Only Safari knows the long-press callout; Chromium drops the property, so read the page.
  const html = await (await page.request.get(suite.server.url)).text();
  assert.match(html, /-webkit-touch-callout: none/);
  assert.equal(page_.overflow, 'hidden');
  assert.equal(page_.menuPrevented, true, 'the long-press menu is prevented');
  assert.equal(page_.scrollable, false);
  // A swipe down on the menu moves nothing.
  const devtools = await context.newCDPSession(page);
  await devtools.send('Input.synthesizeScrollGesture', { x: 195, y: 300, yDistance: 300,
    gestureSourceType: 'touch' });
  assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
  await context.close();
});

test('a desktop browser plays by mouse and by keys', async () => {
  for (const how of ['mouse', 'keys']) {
    const context = await suite.browser.newContext({ viewport: { width: 1000, height: 700 } });
    const page = await context.newPage();
    const errors = collectErrors(page);
    await page.goto(suite.server.url);
    const menu = await poll(page, findWidePlay);
    assert.ok(menu.value, `${how}: no PLAY`);
    assert.deepEqual(await canvasSize(page), { width: 1000, height: 700, cssWidth: 1000,
      cssHeight: 700 });
    if (how === 'mouse') {
      await tapBand(page, menu.value, { touch: false });
    } else {
      await page.locator('#canvas').focus();
      await page.keyboard.press('Enter');
    }
    assert.equal(findWideKnob(menu.png), null, 'no slider on the menu');
    const run = await poll(page, (png) => !findWidePlay(png) && findWideKnob(png));
    writeFileSync(join(shots, `desktop-${how}.png`), run.png);
    assert.ok(run.value, `${how}: no run`);
    assert.deepEqual(errors, [], `${how}: no console errors`);
    await context.close();
  }
});
