// A page that goes in the middle of play, closed or killed, reopens on a consistent profile
// that holds every level end it had saved.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { phone } from './lib/browser.mjs';
import { watch, dumpProfile } from './lib/page_watch.mjs';
import { openSuite } from './lib/suite.mjs';

const suite = openSuite();

// When the page goes, counted from the bot's level ends (the bot's levels take about a tenth
// of a second each here), and how: closed (the page gets its pagehide) or its renderer killed
// (nothing more runs, as when a phone drops a tab).
const moments = [
  { name: 'before the first level ends', ends: 0, delayMs: 100, how: 'kill' },
  { name: 'as a level ends', ends: 1, delayMs: 0, how: 'kill' },
  { name: 'in the middle of a level', ends: 2, delayMs: 40, how: 'kill' },
  { name: 'closed as a level ends', ends: 1, delayMs: 0, how: 'close' },
  { name: 'closed in the middle of a level', ends: 1, delayMs: 50, how: 'close' },
  { name: 'a few levels on', ends: 4, delayMs: 60, how: 'kill' },
  // Killed once a level end is surely saved: that one must be there, however busy the machine.
  { name: 'once a level end is saved', ends: 1, delayMs: 0, how: 'kill', saved: true },
];

// The profile after the first `count` level ends, from `start`: each level adds its cash and
// each completed level moves the level text on by one.
function profileAfter(start, ends, count) {
  const done = ends.slice(0, count);
  return {
    cash: (start.Cash?.value ?? 0) + done.reduce((sum, e) => sum + e.cash, 0),
    levelText: (start.LevelText?.value ?? 0) + done.filter((e) => e.outcome === 'complete').length,
  };
}

test('a page closed or killed mid-run reopens consistent, with no saved level end lost', async () => {
  // One origin's IndexedDB across all the moments: each round goes on from the last profile.
  const context = await suite.browser.newContext(phone);
  let start = {};
  let durableEnds = 0;
  for (const moment of moments) {
    const page = await context.newPage();
    const seen = watch(page);
    // The count of finished saves when each level end was seen: a level end is surely in
    // IndexedDB once two more saves have finished (the one running then may have begun before
    // it).
    const savesAtEnd = [];
    page.on('console', async (m) => {
      if (!m.text().startsWith('{"level"')) return;
      const i = savesAtEnd.length;
      savesAtEnd.push(Infinity);
      savesAtEnd[i] = await page.evaluate(() => Module.horndashData.saves).catch(() => Infinity);
    });
    await page.goto(suite.server.url + '?autoplay&levels=8&seed=1');
    if (moment.ends === 0) {
      await page.waitForFunction(() => window.Module?.horndashData?.loaded);
    } else {
      await waitFor(() => seen.ends.length >= moment.ends);
    }
    if (moment.delayMs) await page.waitForTimeout(moment.delayMs);
    if (moment.ends === 0) assert.equal(seen.ends.length, 0, `${moment.name}: too late`);
    if (moment.saved) {
      await waitFor(() => savesAtEnd.length > 0 && savesAtEnd[0] !== Infinity);
      await page.waitForFunction((n) => Module.horndashData.saves >= n + 2, savesAtEnd[0]);
    } else {
      const exited = await page.evaluate(() => Module.horndashExit);
      assert.equal(exited, undefined, `${moment.name}: the bot was still playing`);
    }
    const saves = await page.evaluate(() => Module.horndashData.saves);
    if (moment.how === 'kill') {
      const crashed = new Promise((resolve) => page.once('crash', resolve));
      const cdp = await context.newCDPSession(page);
      cdp.send('Page.crash').catch(() => {});  // never answers: the page is gone
      await crashed;
    }
    await page.close();
    assert.deepEqual(seen.errors, [], `${moment.name}: no console errors while playing`);

    const durable = savesAtEnd.filter((s) => saves >= s + 2).length;
    durableEnds += durable;
    const dump = await dumpProfile(context, suite.server.url);
    if (dump.status === 1 && durable === 0 && !start.Cash) {
      // Gone before its first save: there is no profile yet, and it says so.
      assert.ok(dump.errors.some((e) => e.includes('does not exist')), dump.errors.join('; '));
      continue;
    }
    assert.equal(dump.status, 0, `${moment.name}: the profile opens: ${dump.errors.join('; ')}`);
    assert.deepEqual(dump.errors, [], `${moment.name}: no errors reading the profile`);
    // A profile that had no saved state yet starts as a new player's: no cash, at the level
    // the first level line names.
    const from = start.LevelText ? start
      : { Cash: { value: 0 }, LevelText: { value: seen.ends[0]?.levelText ?? dump.profile.LevelText?.value } };
    const got = { cash: dump.profile.Cash?.value ?? 0, levelText: dump.profile.LevelText?.value ?? 0 };
    // The profile is the one after some level end, never between: at least every level end
    // known saved, at most every one printed.
    // A won level pays its cash when the panel's count ends and moves on only at NEXT: a page
    // gone in between holds the cash and the level just won, which the player plays again.
    const matches = [];
    for (let k = durable; k <= seen.ends.length; k++) {
      const want = profileAfter(from, seen.ends, k);
      const beforeNext = k > 0 && seen.ends[k - 1].outcome === 'complete';
      if (want.cash === got.cash && (want.levelText === got.levelText ||
          (beforeNext && want.levelText - 1 === got.levelText))) matches.push(k);
    }
    assert.ok(matches.length > 0, `${moment.name}: profile ${JSON.stringify(got)} after ` +
      `${seen.ends.length} level ends (${durable} saved) from ${JSON.stringify(from)}: ` +
      seen.ends.map((e) => `${e.outcome} +${e.cash}`).join(', '));
    console.log(`${moment.name}: ${seen.ends.length} level ends seen, ${durable} known saved, ` +
      `the profile is the one after ${matches.join(' or ')}`);
    start = dump.profile;
  }
  assert.ok(durableEnds > 0, 'some level end was known saved when its page went');
  await context.close();
});

async function waitFor(check, ms = 60000) {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 2));
  }
}
