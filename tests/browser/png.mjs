// Reading, cutting and comparing the PNG screenshots the browsers give: 8-bit
// RGB or RGBA, not interlaced. Anything else is an error.

import zlib from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// Returns { width, height, channels, rows } with each row's filter undone;
// throws on a PNG of another kind.
export function readPng(png) {
  if (!png.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG');
  const chunks = [];
  let header = null;
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = data;
    if (type === 'IDAT') chunks.push(data);
    at += 12 + length;
  }
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  const [depth, colourType, , , interlace] = header.subarray(8);
  const channels = { 2: 3, 6: 4 }[colourType];
  if (depth !== 8 || !channels || interlace !== 0) {
    throw new Error(`PNG of depth ${depth}, colour type ${colourType}, interlace ${interlace}: not read here`);
  }
  const rows = unfilter(zlib.inflateSync(Buffer.concat(chunks)), width * channels, channels);
  return { width, height, channels, rows };
}

// Returns the rows of a PNG's inflated image data, each filter undone.
function unfilter(data, stride, channels) {
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let at = 0; at < data.length; at += stride + 1) {
    const filter = data[at];
    const row = Buffer.from(data.subarray(at + 1, at + 1 + stride));
    for (let i = 0; i < stride; i += 1) {
      const left = i >= channels ? row[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      row[i] = (row[i] + predict(filter, left, up, upLeft)) & 0xff;
    }
    rows.push(row);
    previous = row;
  }
  return rows;
}

function predict(filter, left, up, upLeft) {
  if (filter === 1) return left;
  if (filter === 2) return up;
  if (filter === 3) return (left + up) >> 1;
  if (filter !== 4) return 0;
  const p = left + up - upLeft;
  const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
  return a <= b && a <= c ? left : b <= c ? up : upLeft;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// Returns the PNG of `rows`, each `width` pixels of `channels` (3: RGB, 4:
// RGBA) bytes.
export function writePng(width, rows, channels) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(rows.length, 4);
  header.set([8, channels === 4 ? 6 : 2, 0, 0, 0], 8);
  const data = Buffer.concat(rows.map((row) => Buffer.concat([Buffer.from([0]), row])));
  return Buffer.concat([SIGNATURE, chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(data)),
    chunk('IEND', Buffer.alloc(0))]);
}

// Returns the part of the PNG at { x, y, width, height }, clipped to the
// picture, as a PNG of its own.
export function cropPng(png, { x, y, width, height }) {
  const image = readPng(png);
  const left = Math.max(0, Math.round(x));
  const top = Math.max(0, Math.round(y));
  const right = Math.min(image.width, Math.round(x + width));
  const bottom = Math.min(image.height, Math.round(y + height));
  if (right <= left || bottom <= top) throw new Error('the part to cut lies outside the picture');
  const rows = image.rows.slice(top, bottom)
    .map((row) => row.subarray(left * image.channels, right * image.channels));
  return writePng(right - left, rows, image.channels);
}

// Returns the RGBA bytes of pixel (x, y) of an image that readPng gave.
function rgbaAt(image, x, y) {
  const at = x * image.channels;
  const pixel = image.rows[y].subarray(at, at + image.channels);
  return image.channels === 4 ? pixel : Buffer.from([...pixel, 255]);
}

// Returns how many pixels differ between two PNGs of the same size, and the
// PNG of the differences: red where they differ, the first one paled
// elsewhere.
export function comparePngs(first, second) {
  const a = readPng(first);
  const b = readPng(second);
  let differing = 0;
  const rows = a.rows.map((_, y) => {
    const row = Buffer.alloc(a.width * 4);
    for (let x = 0; x < a.width; x += 1) {
      const pixel = rgbaAt(a, x, y);
      const same = pixel.equals(rgbaAt(b, x, y));
      if (!same) differing += 1;
      const pale = 192 + (pixel[0] + pixel[1] + pixel[2]) / 12;
      row.set(same ? [pale, pale, pale, 255] : [255, 0, 0, 255], x * 4);
    }
    return row;
  });
  return { differing, diff: writePng(a.width, rows, 4) };
}
