// Finding the game's screens and buttons in screenshots, and reaching into a page before the
// program starts.
import { decodePng, findBand } from './png.mjs';

export const kWaitMs = 30000;

// The PLAY button's orange, in the lower half (the level badge above is orange too).
const orange = (r, g, b) => r > 200 && g > 100 && g < 180 && b < 90;
export const findPlay = (png) =>
  findBand(decodePng(png), orange, { x0: 0.1, x1: 0.9, y0: 0.5, fill: 0.5 });
// The steering slider's white knob, low in the middle while a run goes on.
const white = (r, g, b) => r > 235 && g > 235 && b > 235;
export const findKnob = (png) => {
  const band = findBand(decodePng(png), white, { x0: 0.45, x1: 0.55, y0: 0.8, fill: 0.8 });
  return band && band.bottom - band.top > 40 ? band : null;
};
// The menu's small buttons in one row below PLAY: SHOP, SOUND, BUZZ, RATE from left to right.
const green = (r, g, b) => r < 120 && g > 160 && b < 140;
const purple = (r, g, b) => r > 110 && r < 190 && g < 140 && b > 190;
export const findBuzz = (png) =>
  findBand(decodePng(png), green, { x0: 0.54, x1: 0.66, y0: 0.75, fill: 0.6 });
export const findRate = (png) =>
  findBand(decodePng(png), purple, { x0: 0.76, x1: 0.88, y0: 0.75, fill: 0.6 });

// Screenshots until `check` gives a value, for at most `ms`; the last screenshot and value.
export async function poll(page, check, ms = kWaitMs) {
  const end = Date.now() + ms;
  for (;;) {
    const png = await page.screenshot();
    const value = check(png);
    if (value || Date.now() > end) return { png, value };
    await page.waitForTimeout(50);
  }
}

// The centre of a band found in a screenshot, in page pixels.
export async function centre(page, band) {
  const ratio = await page.evaluate(() => devicePixelRatio);
  return { x: (band.left + band.right) / 2 / ratio, y: (band.top + band.bottom) / 2 / ratio };
}

export async function tapBand(page, band, { touch = true } = {}) {
  const { x, y } = await centre(page, band);
  if (touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

// Console errors and uncaught exceptions of a page, as they come.
export function collectErrors(page) {
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));
  return errors;
}

// Runs `fn(arg)` in the page after the program's files have loaded and before its main runs
// (the page's Module is caught as the page sets it), e.g. to change a packaged file.
export async function beforeMain(context, fn, arg) {
  await context.addInitScript(({ source, arg }) => {
    const hook = new Function('arg', `(${source})(arg)`);
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (value) => {
        module = value;
        if (!value || value.hookedForTest) return;
        value.hookedForTest = true;
        const ready = value.onRuntimeInitialized;
        value.onRuntimeInitialized = function () {
          hook(arg);
          if (ready) return ready.apply(this, arguments);
        };
      },
    });
  }, { source: fn.toString(), arg });
}
