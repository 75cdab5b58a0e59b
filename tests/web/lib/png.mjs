// Decodes the 8-bit RGB and RGBA PNGs a browser screenshot gives, so tests can read colours.
import { inflateSync } from 'node:zlib';

export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8], colour = data[9], interlace = data[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
        throw new Error(`unsupported PNG: depth ${depth}, colour type ${colour}`);
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(data);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 0xff;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) rgba[(y * width + x) * 4 + k] = line[x * channels + k];
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, rgba };
}

// The bounding box of the largest band of rows in which at least `fill` of the pixels
// between x0 and x1 (fractions of the width) pass `test`, searched from y0 down (a fraction
// of the height). Null when no row does.
export function findBand(image, test, { x0 = 0, x1 = 1, y0 = 0, fill = 0.4 } = {}) {
  const { width, height, rgba } = image;
  const left = Math.floor(x0 * width), right = Math.floor(x1 * width);
  let best = null, start = -1;
  let minX = width, maxX = -1;
  const close = (y) => {
    if (start >= 0 && (!best || y - start > best.bottom - best.top))
      best = { top: start, bottom: y, left: minX, right: maxX };
    start = -1;
    minX = width;
    maxX = -1;
  };
  for (let y = Math.floor(y0 * height); y < height; y++) {
    let count = 0;
    for (let x = left; x < right; x++) {
      const i = (y * width + x) * 4;
      if (test(rgba[i], rgba[i + 1], rgba[i + 2])) {
        count++;
        minX = Math.min(minX, x);
        maxX = Math.max(maxX, x);
      }
    }
    if (count >= fill * (right - left)) {
      if (start < 0) start = y;
    } else {
      close(y);
    }
  }
  close(height);
  return best;
}
