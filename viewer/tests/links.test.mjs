// Where a link of the drawing leads the reader: to a page of the drawing, to
// a new tab, or nowhere.

import assert from 'node:assert/strict';
import test from 'node:test';

import { findPageGroups } from '../markup.js';
import { linkTarget, pageHolding } from '../links.js';

const TARGETS = [
  ['an id', '#part', { page: 'part' }],
  ['a page group\'s id, blanks around', ' \t#page3\n', { page: 'page3' }],
  ['an id spelt with percent escapes', '#%E5%9B%B3', { page: '\u56f3' }],
  ['a malformed escape, as written', '#a%zz', { page: 'a%zz' }],
  ['a bare "#"', '#', null],
  ['https', 'https://example.org/a?b#c', { open: 'https://example.org/a?b#c' }],
  ['http in capitals, with a tab inside', 'HT\tTP://example.org/', { open: 'http://example.org/' }],
  ['mailto', 'mailto:someone@example.org', { open: 'mailto:someone@example.org' }],
  ['a relative path', 'other.svg#page2', null],
  ['an absolute path', '/etc/passwd', null],
  ['file:', 'file:///etc/passwd', null],
  ['javascript:', 'javascript:alert(1)', null],
  ['data:', 'data:text/html,x', null],
  ['a host without a scheme', '//example.org/', null],
  ['an http: URL that does not parse', 'http://exa mple.org:x/', null],
];

for (const [name, href, expected] of TARGETS) {
  test(`linkTarget: ${name}`, () => assert.deepEqual(linkTarget(href), expected));
}

const DRAWING_TEXT = [
  '<svg xmlns="http://www.w3.org/2000/svg">',
  '<defs><rect id="shared"/></defs>',
  '<g id="page1" width="10" height="10"><rect id="first"/></g>',
  '<g id="page2" width="10" height="10"><g><circle id="deep&amp;er"/></g><rect id="other"/></g>',
  '<g id="page3" width="10" height="10"><text>id="first"</text><rect data-id="other" xml:id="x3"/></g>',
  '</svg>',
].join('\n');
const DRAWING = { text: DRAWING_TEXT, groups: findPageGroups(DRAWING_TEXT) };

const HOLDERS = [
  ['an element of page 1', 'first', 1],
  ['a page group by its own id', 'page3', 3],
  ['an element nested in page 2, its id with a reference', 'deep&er', 2],
  ['an xml:id', 'x3', 3],
  ['an element outside the page groups', 'shared', 0],
  ['an id no element has (the text and data-id do not count)', 'none', 0],
  ['the text of an attribute that is no id', 'other', 2],
];

for (const [name, id, page] of HOLDERS) {
  test(`pageHolding: ${name}`, () => assert.equal(pageHolding(DRAWING, id), page));
}
