// One playing tab per origin: a second tab of the game shows the in-use screen and leaves the
// saved data alone; it may play once the first tab has gone. Both where Web Locks exist
// (a secure context) and where the page falls back to a BroadcastChannel (plain http on a LAN
// address), where the game must still play and print nothing alarming.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, phone } from './lib/browser.mjs';
import { launchInsecure, lanUrl } from './lib/insecure.mjs';
import { serve } from './lib/server.mjs';
import { collectErrors, findKnob, findPlay, kWaitMs, poll, tapBand } from './lib/game.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.env.HORNDASH_WEB_BUILD ?? join(here, '..', '..', 'build-web');
const shots = join(here, 'out');

let server, browser, insecure;
before(async () => {
  assert.ok(existsSync(join(site, 'horndash.wasm')), `no build in ${site}: run scripts/web-build`);
  mkdirSync(shots, { recursive: true });
  server = await serve(site);
  browser = await launch();
  insecure = await launchInsecure();
});
after(async () => {
  await browser?.close();
  await insecure?.close();
  await server?.close();
});

const busyText = (page) => page.evaluate(() => {
  const box = document.getElementById('busy');
  return box && !box.hidden ? box.innerText : '';
});

async function playing(page) {
  const menu = await poll(page, findPlay);
  return menu.value;
}

// Two tabs in one browser profile; the second is refused until the first goes.
async function secondTab(chromium, url, how) {
  const context = await chromium.newContext(phone);
  const first = await context.newPage();
  const firstErrors = collectErrors(first);
  await first.goto(url);
  assert.ok(await playing(first), `${how}: the first tab draws no menu`);
  assert.equal(await first.evaluate(() => Module.horndashTab.how), how);

  const second = await context.newPage();
  const secondErrors = collectErrors(second);
  await second.goto(url);
  await second.waitForFunction(() => Module.horndashTab && Module.horndashTab.state === 'refused',
    null, { timeout: kWaitMs });
  assert.match(await busyText(second), /already open in another tab/);
  writeFileSync(join(shots, `second-tab-${how}.png`), await second.screenshot());
  // Refused: no program started, the saved data was never mounted.
  await second.waitForTimeout(1000);
  assert.equal(await second.evaluate(() => typeof FS !== 'undefined' &&
    FS.analyzePath('/data').exists), false, `${how}: the refused tab mounted the data folder`);
  assert.equal(await second.evaluate(() => Module.horndashExit), undefined);
  assert.equal(await second.evaluate(() => Module.calledRun === true), false,
    `${how}: the refused tab started the game`);

  // The first keeps playing: a tap on PLAY starts its run.
  await first.bringToFront();
  const menu = await poll(first, findPlay);
  await tapBand(first, menu.value);
  assert.ok((await poll(first, (png) => !findPlay(png) && findKnob(png))).value,
    `${how}: the first tab stopped playing`);

  // The first goes: the second offers to play, and plays after a reload.
  await first.close({ runBeforeUnload: true });
  await second.bringToFront();
  await second.waitForFunction(() => Module.horndashTab.state === 'free', null,
    { timeout: kWaitMs });
  assert.match(await busyText(second), /other tab has closed/);
  assert.ok(await second.isVisible('#busy-play'), 'a "Play here" button');
  writeFileSync(join(shots, `second-tab-freed-${how}.png`), await second.screenshot());
  await second.reload();
  assert.ok(await playing(second), `${how}: the second tab cannot play after the first went`);
  assert.equal(await busyText(second), '');
  assert.deepEqual([...firstErrors, ...secondErrors], [], `${how}: no console errors`);
  await context.close();
}

test('a second tab shows the in-use screen until the first goes (Web Locks)', async () => {
  await secondTab(browser, server.url, 'locks');
});

test('on a plain-http LAN address the game plays, without a worker, and checks tabs by broadcast', async () => {
  const url = lanUrl(server.url);
  const context = await insecure.newContext(phone);
  const page = await context.newPage();
  const errors = collectErrors(page);
  const warnings = [];
  page.on('console', (m) => m.type() === 'warning' && warnings.push(m.text()));
  await page.goto(url);
  assert.equal(await page.evaluate(() => isSecureContext), false, 'the address is not secure');
  const menu = await poll(page, findPlay);
  assert.ok(menu.value, `no menu on ${url}: ${errors.join('; ')}`);
  await tapBand(page, menu.value);
  assert.ok((await poll(page, (png) => !findPlay(png) && findKnob(png))).value, 'no run');
  assert.equal(await page.evaluate(() => 'serviceWorker' in navigator), false);
  assert.equal(await page.evaluate(() => Module.horndashTab.how), 'broadcast');
  assert.deepEqual(errors, [], 'no console errors');
  assert.deepEqual(warnings.filter((w) => /horndash/.test(w)), [], 'no warnings of ours');
  await context.close();

  await secondTab(insecure, url, 'broadcast');
});

test('the "Play here" button of a freed tab starts the game without a reload', async () => {
  const context = await browser.newContext(phone);
  const first = await context.newPage();
  await first.goto(server.url);
  assert.ok(await playing(first));
  const second = await context.newPage();
  const errors = collectErrors(second);
  await second.goto(server.url);
  await second.waitForFunction(() => Module.horndashTab.state === 'refused', null,
    { timeout: kWaitMs });
  await first.close();
  await second.waitForFunction(() => Module.horndashTab.state === 'free', null,
    { timeout: kWaitMs });
  await second.click('#busy-play');
  assert.ok(await playing(second), 'no menu after "Play here"');
  assert.equal(await busyText(second), '');
  assert.deepEqual(errors, [], 'no console errors');
  await context.close();
});
