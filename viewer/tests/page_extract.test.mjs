// A page taken out of the drawing as a file of its own: what it keeps of the
// drawing, what it leaves out, and the part of the drawing it shows.

import assert from 'node:assert/strict';
import test from 'node:test';

import { copyPlan } from '../copy_text.js';
import { findPageGroups, rootOf } from '../markup.js';
import { extractPage, pageFileName } from '../page_extract.js';

// The drawing as drawing.js reads it, without the skeleton (which needs the
// browser's parser and which the extraction does not use).
function drawingOf(text) {
  const groups = findPageGroups(text);
  return { text, groups, root: rootOf(text), ...copyPlan(text, groups) };
}

const SIZE = { width: 400, height: 300 };
const ROOT = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="300">';
const page = (k, content, visibility = k === 1 ? 'visible' : 'hidden') =>
  `<g id="page${k}" width="400" height="300" visibility="${visibility}">${content}</g>\n`;

test('a page of a drawing without style sheets: the shared part and its own group, nothing of the others', () => {
  const text = '<?xml version="1.0" encoding="Shift_JIS"?>\n' + ROOT + '\n' +
    '<defs><linearGradient id="red"><stop offset="0" stop-color="red"/></linearGradient></defs>\n' +
    page(1, '<rect width="10" height="10"/>') + page(2, '<circle r="5" fill="url(#red)"/>') +
    page(3, '<path d="M0 0"/>') + '</svg>\n';
  assert.equal(extractPage(drawingOf(text), 2, SIZE),
    '<?xml version="1.0" encoding="UTF-8"?>\n' +
    '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="300" viewBox="0 0 400 300">\n' +
    '<defs><linearGradient id="red"><stop offset="0" stop-color="red"/></linearGradient></defs>\n' +
    '<g id="page2" width="400" height="300" visibility="visible"><circle r="5" fill="url(#red)"/></g>\n' +
    '</svg>\n');
});

// Each case: the drawing, the page taken out, and pieces of text that the
// file must hold and must not hold.
const CASES = [
  {
    name: 'a <use> of an element in another page keeps that element, hidden with its group',
    text: ROOT + page(1, '<rect id="green" width="5" height="5"/><text>first</text>') +
      page(2, '<use xlink:href="#green" x="10"/>') + '</svg>',
    k: 2,
    holds: ['<g id="page1" width="400" height="300" visibility="hidden"><rect id="green" width="5" height="5"/></g>',
      '<use xlink:href="#green" x="10"/>'],
    lacks: ['first'],
  },
  {
    name: 'a gradient in another page, and the gradient it inherits from, followed through',
    text: ROOT + page(1, '<defs><linearGradient id="gold" href="#base"/></defs><rect width="1" height="1"/>') +
      page(2, '<rect fill="url(\'#gold\')" width="5" height="5"/>') +
      page(3, '<g><radialGradient id="base"><stop offset="1"/></radialGradient></g><text>third</text>') + '</svg>',
    k: 2,
    holds: ['<g id="page1" width="400" height="300" visibility="hidden"><defs><linearGradient id="gold" href="#base"/></defs></g>',
      '<g id="page3" width="400" height="300" visibility="hidden"><g><radialGradient id="base"><stop offset="1"/></radialGradient></g></g>'],
    lacks: ['<rect width="1" height="1"/>', 'third'],
  },
  {
    name: 'an element nested deep in another page keeps its ancestors\' start tags, not their other children',
    text: ROOT + page(1, '<g class="a"><circle r="1"/><g class="b"><path id="p" d="M1 1"/><path d="M2 2"/></g></g>') +
      page(2, '<use href="#p"/>') + '</svg>',
    k: 2,
    holds: ['<g class="a"><g class="b"><path id="p" d="M1 1"/></g></g>'],
    lacks: ['<circle r="1"/>', 'M2 2'],
  },
  {
    name: 'with a style sheet, every group keeps its place for selectors by id and by position',
    text: ROOT + '<style>#page3 .mark { fill: blue } svg > g:nth-of-type(3) rect { stroke: red }</style>' +
      page(1, '<text>first</text>') + page(2, '<text>second</text>') + page(3, '<rect class="mark"/>') + '</svg>',
    k: 3,
    holds: ['<style>#page3 .mark { fill: blue } svg > g:nth-of-type(3) rect { stroke: red }</style>',
      '<g id="page1" width="400" height="300" visibility="hidden"></g>',
      '<g id="page2" width="400" height="300" visibility="hidden"></g>',
      '<g id="page3" width="400" height="300" visibility="visible"><rect class="mark"/></g>'],
    lacks: ['first', 'second'],
  },
  {
    name: 'a style sheet inside another page\'s group is kept, with what it refers to',
    text: ROOT + page(1, '<text>first</text><defs><style>#page2 text { font-family: Drawn }' +
      '@font-face { font-family: Drawn; src: url(#drawn) }</style><font id="drawn"><glyph unicode="a"/></font></defs>') +
      page(2, '<text>second</text>') + '</svg>',
    k: 2,
    holds: ['<defs><style>#page2 text { font-family: Drawn }@font-face { font-family: Drawn; src: url(#drawn) }</style>' +
      '<font id="drawn"><glyph unicode="a"/></font></defs>'],
    lacks: ['first'],
  },
  {
    name: 'fonts outside the pages are shared and stay',
    text: ROOT + '<defs><font id="f"><font-face font-family="F"/><glyph unicode="x"/></font></defs>' +
      '<style>@font-face { font-family: G; src: url("data:font/woff2;base64,AAAA") }</style>' +
      page(1, '<text font-family="F">x</text>') + page(2, '<text font-family="G">y</text>') + '</svg>',
    k: 2,
    holds: ['<font id="f"><font-face font-family="F"/><glyph unicode="x"/></font>',
      '@font-face { font-family: G; src: url("data:font/woff2;base64,AAAA") }', '<text font-family="G">y</text>'],
    lacks: ['>x</text>'],
  },
  {
    name: 'scripts, event handlers and script URLs are left out, wherever they are',
    text: '<svg xmlns="http://www.w3.org/2000/svg" onload="go()" width="400" height="300">' +
      '<script><![CDATA[ if (a < b) go(); ]]></script>' +
      page(1, '<rect onclick="go()" width="1" height="1"/>') +
      page(2, '<svg:script xmlns:svg="http://www.w3.org/2000/svg">go()</svg:script>' +
        '<a href="javascript&#58;go()"><text ONMOUSEOVER=\'go()\' x="1">two</text></a>') + '</svg>',
    k: 2,
    holds: ['<a><text x="1">two</text></a>', 'width="400" height="300" viewBox="0 0 400 300">'],
    lacks: ['go()', 'script'],
  },
  {
    name: 'a group that sets visibility inside is kept whole: its parts may show',
    text: ROOT + page(1, '<text visibility="visible">shows</text>') + page(2, '<text>two</text>') + '</svg>',
    k: 2,
    holds: ['<text visibility="visible">shows</text>'],
    lacks: [],
  },
  {
    name: 'page 1 keeps the others hidden and leaves out their content',
    text: ROOT + page(1, '<text>one</text>') + page(2, '<text>two</text>') + '</svg>',
    k: 1,
    holds: ['<g id="page1" width="400" height="300" visibility="visible"><text>one</text></g>'],
    lacks: ['two', 'page2'],
  },
];

for (const { name, text, k, holds, lacks } of CASES) {
  test(name, () => {
    const file = extractPage(drawingOf(text), k, SIZE);
    for (const piece of holds) assert.ok(file.includes(piece), `holds ${piece}\nin ${file}`);
    for (const piece of lacks) assert.ok(!file.includes(piece), `lacks ${piece}\nin ${file}`);
  });
}

test('the file names the language of a drawing that names none', () => {
  const bare = ROOT + page(1, '<text>one</text>') + '</svg>';
  assert.match(extractPage(drawingOf(bare), 1, SIZE, 'ja'), /viewBox="0 0 400 300" xml:lang="ja">/);
  const small = bare.replace('width="400"', 'width="200"');
  assert.match(extractPage(drawingOf(small), 1, SIZE, 'ja'), /viewBox="0 0 400 300" xml:lang="ja"><svg /);
  const named = bare.replace('width="400"', 'xml:lang="en" width="400"');
  assert.doesNotMatch(extractPage(drawingOf(named), 1, SIZE, 'ja'), /"ja"/);
});

// Each: the root's start tag, the page's size, and how the file opens and
// closes: a root whose box is the page's keeps its viewBox, sized to the
// page; any other keeps its own size inside an outer root of the page's.
const NS = 'xmlns="http://www.w3.org/2000/svg"';
const ROOTS = [
  ['a root of the page\'s size, without a viewBox', `<svg ${NS} width="400" height="300">`, [400, 300],
    `<svg ${NS} width="400" height="300" viewBox="0 0 400 300">`, '</g></svg>'],
  ['a root of 100 % with a viewBox at another place', `<svg ${NS} width="100%" height="100%" viewBox="100 50 200 150">`,
    [450, 300], `<svg ${NS} viewBox="100 50 200 150" width="450" height="300">`, '</g></svg>'],
  ['a root in millimetres the page\'s size', `<svg ${NS} width="254mm" height="96" viewBox="0 0 10 10">`, [960, 96],
    `<svg ${NS} viewBox="0 0 10 10" width="960" height="96">`, '</g></svg>'],
  ['a root smaller than the page, with a background',
    `<svg ${NS} width="200" height="120" style="fill: red; background: #fff0d0" onload="go()">`, [300, 200],
    `<svg ${NS} width="300" height="200" viewBox="0 0 300 200" style="background: #fff0d0">` +
    `<svg ${NS} width="200" height="120" style="fill: red; background: #fff0d0">`, '</g></svg></svg>'],
  ['a root larger than the page, placed and scaled', `<svg ${NS} width="1600" height="1200" viewBox="100 50 800 600">`,
    [400, 300], `<svg ${NS} width="400" height="300" viewBox="0 0 400 300"><svg ${NS} width="1600" height="1200" ` +
    'viewBox="100 50 800 600">', '</g></svg></svg>'],
  ['a root of 80 % of the page', `<svg ${NS} width="80%" height="100%">`, [400, 300],
    `<svg ${NS} width="400" height="300" viewBox="0 0 400 300"><svg ${NS} width="80%" height="100%">`,
    '</g></svg></svg>'],
];

for (const [name, rootTag, [width, height], opens, closes] of ROOTS) {
  test(`the file's root: ${name}`, () => {
    const text = `${rootTag}<g id="page1" visibility="visible"><text>one</text></g></svg>`;
    const file = extractPage(drawingOf(text), 1, { width, height });
    assert.ok(file.startsWith(`<?xml version="1.0" encoding="UTF-8"?>${opens}<g id="page1"`), file);
    assert.ok(file.endsWith(closes), file);
  });
}

test('file names come from the drawing\'s name and the page', () => {
  assert.equal(pageFileName('/home/a/plans/Site plan.svg', 3, 'svg'), 'Site plan-page3.svg');
  assert.equal(pageFileName('C:\\drawings\\floor.SVG', 12, 'png', '-300dpi'), 'floor-page12-300dpi.png');
  assert.equal(pageFileName('', 1, 'svg'), 'drawing-page1.svg');
});
