// PNG images as the browsers' screenshots give them: 8-bit RGB or RGBA, not
// interlaced. Enough to compare two screenshots pixel by pixel and to write
// the picture of their differences.

import zlib from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const CHANNELS = { 2: 3, 6: 4 };

// Returns the Paeth predictor of a (the byte to the left), b (above) and c
// (above left).
function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the row filters in place: returns the rows' bytes without their
// filter bytes.
function unfilter(data, width, height, channels) {
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = data[y * (stride + 1)];
    const row = data.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const at = y * stride;
    for (let i = 0; i < stride; i += 1) {
      const a = i >= channels ? out[at + i - channels] : 0;
      const b = y > 0 ? out[at + i - stride] : 0;
      const c = i >= channels && y > 0 ? out[at + i - stride - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predictor === undefined) throw new Error(`unknown PNG row filter ${filter}`);
      out[at + i] = (row[i] + predictor) & 0xff;
    }
  }
  return out;
}

// Returns {width, height, rgba} of the PNG in `bytes`, four bytes a pixel;
// throws on a PNG of another kind.
export function decodePng(bytes) {
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG image');
  let width = 0;
  let height = 0;
  let channels = 0;
  const compressed = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = CHANNELS[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) {
        throw new Error(`PNG of depth ${body[8]}, colour type ${body[9]}, interlace ${body[12]}`);
      }
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    at += 12 + length;
  }
  const pixels = unfilter(zlib.inflateSync(Buffer.concat(compressed)), width, height, channels);
  if (channels === 4) return { width, height, rgba: pixels };
  const rgba = Buffer.alloc(width * height * 4, 0xff);
  for (let i = 0, j = 0; i < pixels.length; i += 3, j += 4) pixels.copy(rgba, j, i, i + 3);
  return { width, height, rgba };
}

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

// Returns the PNG of an RGBA image, four bytes a pixel.
export function encodePng({ width, height, rgba }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y += 1) {
    rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  }
  return Buffer.concat([SIGNATURE, chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0))]);
}

// Returns how many pixels differ between two images of the same size, and
// the picture of the differences: red where they differ, the first image
// paled elsewhere.
export function comparePixels(first, second) {
  const rgba = Buffer.alloc(first.rgba.length);
  let differing = 0;
  for (let i = 0; i < rgba.length; i += 4) {
    const same = first.rgba.readUInt32BE(i) === second.rgba.readUInt32BE(i);
    if (!same) differing += 1;
    const grey = (first.rgba[i] + first.rgba[i + 1] + first.rgba[i + 2]) / 3;
    const pale = 192 + grey / 4;
    rgba.set(same ? [pale, pale, pale, 255] : [255, 0, 0, 255], i);
  }
  return { differing, diff: { width: first.width, height: first.height, rgba } };
}
