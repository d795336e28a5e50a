// The drawing's style text read as tokens: what its selectors depend on, the
// ids its url() values name, and the rewrite that keeps a copy's style in
// its copy.

import assert from 'node:assert/strict';
import test from 'node:test';

import { confinedStyle, styleFacts, urlReferences } from '../css_text.js';

const NOTHING = { position: false, visibility: false, imports: false, contentSubjects: [], emptySubjects: [] };
const subject = (type, ids = [], classes = []) => ({ type, ids, classes });
// The facts with each subject as {type, ids, classes}.
const factsOf = (text) => {
  const facts = styleFacts(text);
  const plain = ({ type, ids, classes }) => ({ type, ids, classes });
  return { ...facts, contentSubjects: facts.contentSubjects.map(plain), emptySubjects: facts.emptySubjects.map(plain) };
};

// Each case: the style sheet, and what its selectors and declarations depend
// on.
const FACTS = [
  ['the words of selectors in a comment are none', '/* :has(rect) :empty g + g */ rect { fill: red }', NOTHING],
  ['nor in a string', 'text::before { content: ":has(x) + :empty ~ g" }', NOTHING],
  ['selectors by names and children alone', 'svg > g#page2 rect.mark, text { fill: #333 }', NOTHING],
  ['the subject of each selector inside :has()', 'g:has(> rect.mark, #a use) { stroke: red }',
    { ...NOTHING, position: true, contentSubjects: [subject('rect', [], ['mark']), subject('use')] }],
  ['a :has() spelt with an escape', 'g:h\\61s(.x) { }', { ...NOTHING, position: true, contentSubjects: [subject(null, [], ['x'])] }],
  ['a namespace before the subject\'s type', 'svg|g:has(*|circle#c) { }',
    { ...NOTHING, position: true, contentSubjects: [subject('circle', ['c'])] }],
  ['the compounds that hold :empty, inside a negation too', 'g.sheet:empty, :not(:empty) { }',
    { ...NOTHING, emptySubjects: [subject('g', [], ['sheet']), subject(null)] }],
  ['a sibling combinator', 'rect + rect { }', { ...NOTHING, position: true }],
  ['the general sibling combinator', 'g ~ g text { }', { ...NOTHING, position: true }],
  ['a pseudo-class of position', 'svg > g:nth-of-type(3) rect { }', { ...NOTHING, position: true }],
  ['another', 'text:first-child { }', { ...NOTHING, position: true }],
  ['a plus inside calc() and a tilde inside an attribute selector are no combinators',
    'rect[class~=a] { width: calc(1px + 2px) }', NOTHING],
  ['a declaration of visibility', '#page2 rect { visibility : hidden }', { ...NOTHING, visibility: true }],
  ['an attribute named visibility is no declaration', '[visibility=hidden] { fill: red }', NOTHING],
  ['an imported sheet', '@import url(more.css); rect { }', { ...NOTHING, imports: true }],
];

for (const [name, text, expected] of FACTS) {
  test(`styleFacts: ${name}`, () => {
    assert.deepEqual(factsOf(text), expected);
  });
}

// Each case: a copy's style text and what the copy holds instead.
const CONFINED = [
  [':host', ':host { fill: red }', ':not(*) { fill: red }'],
  [':host() with other selectors beside it', ':host(#svg1) rect, text { }', ':not(*) rect, text { }'],
  [':host-context()', ':host-context(body) g { }', ':not(*) g { }'],
  ['::slotted()', 'g::slotted(rect) { }', 'g:not(*) { }'],
  ['in capitals', ':HOST { }', ':not(*) { }'],
  ['spelt with an escape', ':h\\6f st { height: 50000px }', ':not(*) { height: 50000px }'],
  ['inside a print rule', '@media print { :host(#svg1) { display: none !important } }',
    '@media print { :not(*) { display: none !important } }'],
  ['-moz-element() of another copy', 'rect { background: -moz-element(#svg2) red }', 'rect { background: none red }'],
  ['element()', 'div { background-image: element(#viewer) }', 'div { background-image: none }'],
  [':root names the copy\'s root', ':root { fill: blue } :root > g { }', ':host > * { fill: blue } :host > * > g { }'],
  ['strings and comments stay as they are', 'text::before { content: ":host" } /* :host */',
    'text::before { content: ":host" } /* :host */'],
  ['a style that reaches nothing outside is left alone', 'svg:hover rect:nth-child(2) { }', 'svg:hover rect:nth-child(2) { }'],
];

for (const [name, text, expected] of CONFINED) {
  test(`confinedStyle: ${name}`, () => {
    assert.equal(confinedStyle(text), expected);
  });
}

test('urlReferences: the ids that url() names, quoted, spaced or in capitals; not in a comment, nor of another file', () => {
  assert.deepEqual(urlReferences('a{fill:url(#a)} b{fill:url( "#b" )} c{fill:url(x.svg#c)} d{fill:URL(#d)} /* url(#e) */'),
    ['a', 'b', 'd']);
});
