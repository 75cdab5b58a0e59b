// Watching the game's page: what it prints, its errors, its level ends and its exit.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const site = process.env.HORNDASH_WEB_BUILD ?? join(here, '..', '..', '..', 'build-web');

// Collects the page's console from now on: `lines` (logs), `errors` (console errors and
// uncaught exceptions) and `ends` (the bot's level lines, parsed, each with `at`, the time it
// arrived).
export function watch(page) {
  const seen = { lines: [], errors: [], ends: [] };
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') {
      seen.errors.push(text);
    } else if (m.type() === 'log') {
      seen.lines.push(text);
      if (text.startsWith('{"level"')) seen.ends.push({ ...JSON.parse(text), at: Date.now() });
    }
  });
  page.on('pageerror', (e) => seen.errors.push(String(e)));
  return seen;
}

// Waits until the program has reported its end and its last save has landed; its status.
export async function waitExit(page, timeout = 60000) {
  await page.waitForFunction(() => Module.horndashExit !== undefined, null, { timeout });
  await page.waitForFunction(() => !Module.horndashData.busy && !Module.horndashData.timer);
  return page.evaluate(() => Module.horndashExit);
}

// The profile as `?dump-profile` prints it in a page of its own: { status, profile, errors }
// (profile null when the dump printed none).
export async function dumpProfile(context, url) {
  const page = await context.newPage();
  const seen = watch(page);
  await page.goto(url + '?dump-profile');
  const status = await waitExit(page);
  await page.close();
  const line = seen.lines.find((l) => l.startsWith('{'));
  return { status, profile: line ? JSON.parse(line) : null, errors: seen.errors };
}
