// The phone's services from the page: a vibration on a hit while "Vibrate" is on, and the
// store page opened in a new tab, only for an http or https address.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { phone } from './lib/browser.mjs';
import { beforeMain, collectErrors, findBuzz, findKnob, findPlay, findRate, kWaitMs, poll,
  tapBand } from './lib/game.mjs';
import { openSuite, shots } from './lib/suite.mjs';

const suite = openSuite();

// A page whose navigator.vibrate and window.open only count their calls.
async function stubbedPage() {
  const context = await suite.browser.newContext(phone);
  await context.addInitScript(() => {
    window.vibrations = [];
    window.opened = [];
    Object.defineProperty(navigator, 'vibrate', { configurable: true,
      value: (ms) => { window.vibrations.push(ms); return true; } });
    window.open = (...args) => { window.opened.push(args); return null; };
  });
  return { context };
}

// Plays from the menu with a seed, so both runs meet the same obstacles; resolves to the
// vibrations seen within `ms` (or as soon as one comes, when `untilFirst`).
async function runAndCount(page, { ms, untilFirst }) {
  const menu = await poll(page, findPlay);
  assert.ok(menu.value, 'no PLAY on the menu');
  await tapBand(page, menu.value);
  const run = await poll(page, (png) => !findPlay(png) && findKnob(png));
  assert.ok(run.value, 'no run after the tap on PLAY');
  const start = Date.now();
  const end = start + ms;
  while (Date.now() < end) {
    const n = await page.evaluate(() => window.vibrations.length);
    if (untilFirst && n > 0) break;
    await page.waitForTimeout(100);
  }
  return { vibrations: await page.evaluate(() => window.vibrations), after: Date.now() - start };
}

test('a hit vibrates the phone while "Vibrate" is on, and not once it is switched off', async () => {
  const { context } = await stubbedPage();
  const page = await context.newPage();
  const errors = collectErrors(page);
  await page.goto(suite.server.url + '?seed=3');
  // A fresh profile has "Vibrate" on.
  const on = await runAndCount(page, { ms: kWaitMs, untilFirst: true });
  assert.ok(on.vibrations.length > 0, 'no vibration within the run');
  // One pulse is the impact's length (a soft impact lasts 60 ms).
  assert.deepEqual([...new Set(on.vibrations)], [60], `pulse lengths ${on.vibrations}`);
  console.log(`first vibration ${on.after} ms into the run`);

  // The menu's BUZZ button turns it off; the profile keeps that across the reload.
  await page.goto(suite.server.url + '?seed=3');
  const menu = await poll(page, (png) => findPlay(png) && findBuzz(png));
  assert.ok(menu.value, 'no BUZZ button on the menu');
  await tapBand(page, findBuzz(menu.png));
  const switched = await poll(page, (png) => !findBuzz(png));
  writeFileSync(join(shots, 'buzz-off.png'), switched.png);
  assert.ok(switched.value, 'BUZZ still shows "on" after the tap');
  await page.reload();
  await page.evaluate(() => { window.vibrations.length = 0; });
  // The same seed and twice the time the first hit took: the same obstacles are met.
  const off = await runAndCount(page, { ms: Math.max(2 * on.after, 4000), untilFirst: false });
  assert.deepEqual(off.vibrations, [], 'vibrated with "Vibrate" off');
  assert.deepEqual(errors, [], 'no console errors');
  await context.close();
});

test('RATE opens the store page in a new tab, and only an http or https address', async () => {
  const cases = [
    { url: 'https://example.com/horndash?from=game', opens: true },
    { url: 'http://example.com/horndash', opens: true },
    { url: 'javascript:alert(1)', opens: false },
    { url: 'file:///etc/passwd', opens: false },
  ];
  for (const { url, opens } of cases) {
    const { context } = await stubbedPage();
    await beforeMain(context, (address) => {
      const settings = JSON.parse(FS.readFile('/assets/settings.json', { encoding: 'utf8' }));
      settings.store_page_url = address;
      FS.writeFile('/assets/settings.json', JSON.stringify(settings));
    }, url);
    const page = await context.newPage();
    const errors = collectErrors(page);
    await page.goto(suite.server.url);
    if (opens) {
      const menu = await poll(page, (png) => findPlay(png) && findRate(png));
      assert.ok(menu.value, `${url}: no RATE button on the menu`);
      await tapBand(page, findRate(menu.png));
      await page.waitForFunction(() => window.opened.length > 0, null, { timeout: kWaitMs });
      await page.waitForTimeout(300);
      assert.deepEqual(await page.evaluate(() => window.opened), [[url, '_blank', 'noopener']],
        `${url}: one new tab, without a way back to the game`);
      assert.deepEqual(errors, [], `${url}: no console errors`);
    } else {
      // The settings check refuses it before the game starts: nothing can open it.
      await page.waitForFunction(() => Module.horndashExit !== undefined, null,
        { timeout: kWaitMs });
      assert.equal(await page.evaluate(() => Module.horndashExit), 2, url);
      assert.ok(errors.some((e) => e.includes('store_page_url') && e.includes('http')),
        `${url}: the message names the setting: ${errors.join('; ')}`);
      assert.deepEqual(await page.evaluate(() => window.opened), [], `${url} was opened`);
    }
    await context.close();
  }
});
