// The drawings that the viewer's behaviour and print tests open, made here
// so that each page's marks are known: page k paints a 40 px square of its
// own colour in slot (k - 1) mod 5 of a row at the top, slots 60 px apart,
// and nothing else reaches the slots; a sheet or a view that shows page k
// shows its colour in its slot and white in the others.

import fs from 'node:fs';
import path from 'node:path';

import { runRiruride } from './checks.mjs';

export const SLOTS = 5;
export const WHITE = [255, 255, 255];

// Returns the colour of page k: its digits as steps of red, green and blue,
// so that pages up to 999 all differ.
export function pageColour(k) {
  return [40 + (k % 10) * 20, 40 + (Math.floor(k / 10) % 10) * 20, 40 + (Math.floor(k / 100) % 10) * 20];
}

// Returns the centre of slot `slot` (0 to SLOTS - 1), in drawing pixels.
export const slotCentre = (slot) => ({ x: 40 + 60 * slot, y: 40 });

// Returns the colour that each slot shows on page k.
export const slotColours = (k) => Array.from({ length: SLOTS }, (_, slot) => (
  slot === (k - 1) % SLOTS ? pageColour(k) : WHITE));

const hex = (colour) => `#${colour.map((value) => value.toString(16).padStart(2, '0')).join('')}`;

// Returns the text of a drawing of `count` pages. `size(k)` gives page k's
// [width, height]; `titles`, when given, names the pages in the metadata's
// outline; `words(k)` gives the texts of page k other than its name
// "Sheet k", each drawn as <text id="word<k>-<i>">.
export function pagesDrawing({ count, size = () => [600, 400], titles = null, words = () => [] }) {
  const lines = ['<?xml version="1.0" encoding="UTF-8"?>',
    '<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="100%">'];
  if (titles) {
    lines.push('<metadata>', '<outline>');
    for (let k = 1; k <= count; k += 1) lines.push(`<page num="${k}" title="${titles(k)}"/>`);
    lines.push('</outline>', '</metadata>');
  }
  for (let k = 1; k <= count; k += 1) {
    const [width, height] = size(k);
    const { x, y } = slotCentre((k - 1) % SLOTS);
    lines.push(`<g id="page${k}" width="${width}" height="${height}" visibility="${k === 1 ? 'visible' : 'hidden'}">`,
      `<rect x="${x - 20}" y="${y - 20}" width="40" height="40" fill="${hex(pageColour(k))}"/>`,
      `<text id="name${k}" x="20" y="110" font-family="sans-serif" font-size="24" fill="#333333">Sheet ${k}</text>`);
    words(k).forEach((word, i) => {
      lines.push(`<text id="word${k}-${i}" x="${20 + 200 * i}" y="170" font-family="sans-serif" font-size="32" fill="#333333">${word}</text>`);
    });
    lines.push('</g>');
  }
  lines.push('</svg>', '');
  return lines.join('\n');
}

// Writes `text` (or copies the repository's file `copy`) as <name>.svg into
// a folder of its own under `dir` and runs riruride on it there, a check of
// the test `t`. Returns the standalone document's path, or null after a
// failed check.
export async function writeDocument(t, exe, dir, name, { text = null, copy = null }) {
  const folder = path.join(dir, name);
  fs.mkdirSync(folder, { recursive: true });
  const source = path.join(folder, `${name}.svg`);
  if (copy) fs.copyFileSync(copy, source);
  else fs.writeFileSync(source, text);
  return runRiruride(t, exe, source, folder, 'standalone', `${name}: riruride writes the standalone document`);
}
