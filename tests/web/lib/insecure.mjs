// Chromium reaching the test server through a made-up host name: a plain-http address other
// than localhost, as a phone on the LAN sees the game, which is no secure context.
import { chromium } from 'playwright-core';
import { chromiumPath } from './browser.mjs';

export const kLanHost = 'horndash-lan.test';

export async function launchInsecure() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true,
    args: [`--host-resolver-rules=MAP ${kLanHost} 127.0.0.1`] });
}

// The server's address under that name.
export const lanUrl = (url) => url.replace('127.0.0.1', kLanHost);
