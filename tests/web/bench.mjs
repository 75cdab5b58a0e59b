// The browser build's timings in headless Chromium (run by `scripts/bench web`, not a test):
//   node tests/web/bench.mjs [frames]
// prints the first frame's time after navigation on a first load and on a reload (the HTTP
// cache warm: the server answers revalidations with 304), medians of a few rounds, then the
// page's frame benchmark (?bench-frames=N) at 540x960 pixels, the desktop benchmark's size.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { chromiumPath, phone } from './lib/browser.mjs';
import { site } from './lib/page_watch.mjs';

const frames = Number(process.argv[2] ?? 300);
const rounds = Number(process.env.HORNDASH_BENCH_ROUNDS ?? 3);
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png' };

// A static server that lets the browser cache: every answer carries a validator, and a
// request that presents it gets 304.
function serveCached(folder) {
  const root = resolve(folder);
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? path + 'index.html' : path);
    try {
      const info = await stat(file);
      if (!file.startsWith(root) || !info.isFile()) throw new Error('no file');
      const tag = `"${info.size}-${info.mtimeMs}"`;
      const head = { ETag: tag, 'Cache-Control': 'no-cache',
        'Content-Type': types[extname(file)] ?? 'application/octet-stream' };
      if (req.headers['if-none-match'] === tag) return res.writeHead(304, head).end();
      res.writeHead(200, head).end(await readFile(file));
    } catch {
      res.writeHead(404).end('not found');
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done({
    url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })));
}

// The page's time (from navigation) when its first animation frame had run: the game draws
// in animation frames only.
const firstFrameProbe = () => {
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((t) => {
    callback(t);
    if (window.horndashFirstFrameMs === undefined) window.horndashFirstFrameMs = performance.now();
  });
};
async function firstFrameMs(page, go) {
  await go();
  await page.waitForFunction(() => window.horndashFirstFrameMs !== undefined, null,
    { timeout: 60000, polling: 20 });
  return page.evaluate(() => window.horndashFirstFrameMs);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const spread = (xs) => `${Math.min(...xs).toFixed(0)}..${Math.max(...xs).toFixed(0)}`;

if (!existsSync(join(site, 'horndash.wasm'))) {
  console.error(`bench: no build in ${site}: run scripts/web-build`);
  process.exit(1);
}
const server = await serveCached(site);
const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true });
try {
  const first = [], again = [];
  for (let i = 0; i < rounds; i++) {
    const context = await browser.newContext(phone);
    await context.addInitScript(firstFrameProbe);
    const page = await context.newPage();
    first.push(await firstFrameMs(page, () => page.goto(server.url)));
    again.push(await firstFrameMs(page, () => page.reload()));
    await context.close();
  }
  console.log(`first frame, first load: ${median(first).toFixed(0)} ms (median of ${rounds}, ` +
    `spread ${spread(first)})`);
  console.log(`first frame, reload: ${median(again).toFixed(0)} ms (median of ${rounds}, ` +
    `spread ${spread(again)})`);

  const context = await browser.newContext({ viewport: { width: 540, height: 960 },
    deviceScaleFactor: 1 });
  const page = await context.newPage();
  const lines = [], errors = [];
  page.on('console', (m) => (m.type() === 'error' ? errors : lines).push(m.text()));
  await page.goto(`${server.url}?bench-frames=${frames}`);
  await page.waitForFunction(() => Module.horndashExit !== undefined, null,
    { timeout: 600000, polling: 200 });
  const status = await page.evaluate(() => Module.horndashExit);
  if (status !== 0) throw new Error(`the page's frame benchmark failed: ${errors.join('; ')}`);
  console.log('browser (headless Chromium):');
  for (const l of lines) console.log('  ' + l);
  await context.close();
} finally {
  await browser.close();
  server.close();
}
