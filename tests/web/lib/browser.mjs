// Debian's Chromium under playwright-core, with a phone's screen.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

// HORNDASH_CHROMIUM names the browser binary; else Debian's, else `chromium` on PATH. Debian's
// /usr/bin/chromium is a wrapper script that playwright cannot drive: take the real binary.
export function chromiumPath() {
  const candidates = [process.env.HORNDASH_CHROMIUM, '/usr/lib/chromium/chromium',
    ...(process.env.PATH ?? '').split(delimiter).filter(Boolean).map((d) => join(d, 'chromium'))];
  for (const c of candidates) {
    if (!c) continue;
    try {
      accessSync(c, constants.X_OK);
      return c;
    } catch {}
  }
  throw new Error('no Chromium found: run scripts/setup, or set HORNDASH_CHROMIUM');
}

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
  hasTouch: true };

// `args`: Chromium's own flags.
export async function launch(args = []) {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}
