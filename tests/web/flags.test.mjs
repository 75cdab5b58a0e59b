// The command line in the URL, and the profile kept in IndexedDB across a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { phone } from './lib/browser.mjs';
import { openSuite } from './lib/suite.mjs';

// IndexedDB is per origin: the reload must come back to the same port.
const kPort = Number(process.env.HORNDASH_WEB_TEST_PORT ?? 8361);
const kWaitMs = 60000;

const suite = openSuite({ port: kPort });

// Opens the page with these URL parameters and waits until the program reports its end;
// what it printed, and its exit status.
async function runPage(page, query) {
  const lines = [], errors = [];
  const onConsole = (m) => {
    if (m.type() === 'error') errors.push(m.text());
    else if (m.type() === 'log') lines.push(m.text());
  };
  page.on('console', onConsole);
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(suite.server.url + query);
  await page.waitForFunction(() => Module.horndashExit !== undefined, null, { timeout: kWaitMs });
  // The exit's own save has to land before the page may go.
  await page.waitForFunction(() => !Module.horndashData.busy && !Module.horndashData.timer);
  const status = await page.evaluate(() => Module.horndashExit);
  page.off('console', onConsole);
  return { lines, errors, status };
}

const json = (lines) => lines.filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));

test('the bot plays two levels from URL flags; a reload keeps the progress in IndexedDB', async () => {
  const context = await suite.browser.newContext(phone);
  const page = await context.newPage();

  // Inspection never creates a profile: on a fresh origin there is none to print.
  const fresh = await runPage(page, '?dump-profile');
  assert.equal(fresh.status, 1, 'a dump of no profile fails');
  assert.ok(fresh.errors.some((e) => e.includes('does not exist')), fresh.errors.join('; '));
  const before = {};

  const played = await runPage(page, '?autoplay&levels=2&seed=1');
  assert.equal(played.status, 0, played.errors.join('; '));
  const ends = json(played.lines);
  assert.equal(ends.length, 2, `two level lines: ${played.lines.join('\n')}`);
  for (const end of ends) assert.ok(['complete', 'fail'].includes(end.outcome), JSON.stringify(end));
  const summary = played.lines.find((l) => l.startsWith('SUMMARY'));
  assert.match(summary ?? '', /^SUMMARY levels=2 wins=\d sim_s=/);
  assert.deepEqual(played.errors, [], 'no console errors');

  const after = await runPage(page, '?dump-profile');
  assert.equal(after.status, 0, after.errors.join('; '));
  const profile = json(after.lines)[0];
  // Each level adds its cash; each completed level moves the level text on by one.
  const start = (key) => before[key]?.value ?? 0;
  const cash = ends.reduce((sum, end) => sum + end.cash, start('Cash'));
  const levelText = start('LevelText') + ends.filter((end) => end.outcome === 'complete').length;
  assert.equal(profile.Cash?.value, cash, `Cash after the reload: ${after.lines.join('\n')}`);
  assert.equal(profile.LevelText?.value, levelText, 'LevelText after the reload');
  assert.notDeepEqual(profile, before, 'the fresh profile changed');

  // The rollback journal leaves every commit in the main file: IndexedDB holds no WAL.
  const files = await page.evaluate(() => FS.readdir('/data').concat(
    ...FS.readdir('/data').filter((n) => n !== '.' && n !== '..' && FS.isDir(FS.stat('/data/' + n).mode))
      .map((n) => FS.readdir('/data/' + n).map((f) => n + '/' + f))));
  assert.ok(files.some((f) => f.endsWith('profile.db')), `the profile is in /data: ${files}`);
  assert.ok(!files.some((f) => f.endsWith('-wal')), `no WAL files: ${files}`);
  await context.close();
});

test('a wrong URL flag gets the same message as on the command line', async () => {
  const context = await suite.browser.newContext(phone);
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  for (const [query, message] of [
    ['?levels=none', "--levels: 'none' is not a level count"],
    ['?frobnicate', "unknown option '--frobnicate'"],
    ['?screenshot=a.png', '--screenshot is not available in the browser'],
  ]) {
    errors.length = 0;
    await page.goto(suite.server.url + query);
    await page.waitForFunction(() => Module.horndashExit !== undefined, null, { timeout: kWaitMs });
    assert.equal(await page.evaluate(() => Module.horndashExit), 2, query);
    assert.ok(errors.some((e) => e.includes(message)), `${query}: ${errors.join('; ')}`);
  }
  await context.close();
});
