// Which parts of a copy would act in the viewer's document, read from its
// parsed nodes: here a small tree of elements stands in for the parser's.

import assert from 'node:assert/strict';
import test from 'node:test';

import { activeParts, removeActiveParts } from '../inert.js';

const SVG = 'http://www.w3.org/2000/svg';
const XHTML = 'http://www.w3.org/1999/xhtml';
const XLINK = 'http://www.w3.org/1999/xlink';
const MATHML = 'http://www.w3.org/1998/Math/MathML';

// An element of the tree: `name` is "prefix:local" or "local"; attributes
// are [name, value] pairs, "xlink:href" in the XLink namespace.
class Element {
  constructor(namespace, name, attributes = [], children = []) {
    this.namespaceURI = namespace;
    this.localName = name.slice(name.indexOf(':') + 1);
    this.attributes = attributes.map(([qualified, value]) => ({
      name: qualified,
      localName: qualified.slice(qualified.indexOf(':') + 1),
      namespaceURI: qualified.startsWith('xlink:') ? XLINK : null,
      value,
    }));
    this.parentElement = null;
    this.children = [];
    children.forEach((child) => this.append(child));
  }

  append(child) {
    child.parentElement = this;
    this.children.push(child);
  }

  get firstElementChild() { return this.children[0] ?? null; }

  get nextElementSibling() {
    if (this.parentElement === null) return null;
    const siblings = this.parentElement.children;
    return siblings[siblings.indexOf(this) + 1] ?? null;
  }

  getAttribute(name) { return this.attributes.find((attribute) => attribute.name === name)?.value ?? null; }

  removeAttributeNode(attribute) { this.attributes = this.attributes.filter((kept) => kept !== attribute); }

  remove() {
    const siblings = this.parentElement.children;
    siblings.splice(siblings.indexOf(this), 1);
    this.parentElement = null;
  }
}

const svg = (name, attributes, children) => new Element(SVG, name, attributes, children);
const html = (name, attributes, children) => new Element(XHTML, name, attributes, children);
const drawing = (...children) => svg('svg', [['width', '400'], ['height', '300']], [
  svg('g', [['id', 'page1'], ['width', '400'], ['height', '300']], children)]);
const inForeignObject = (...children) => drawing(svg('foreignObject', [['width', '100'], ['height', '50']], children));

// Names the parts found: the element's local name, "@attribute" for an
// attribute.
const named = (parts) => parts.map(({ element, attribute }) => (
  attribute === null ? element.localName : `${element.localName}@${attribute.name}`));

const CASES = [
  ['shapes, text, links to pages and pictures', drawing(
    svg('rect', [['width', '10'], ['height', '10'], ['fill', 'url(#shade)']]),
    svg('text', [['x', '1']]),
    svg('a', [['href', '#page2']], [svg('rect')]),
    svg('a', [['xlink:href', 'https://example.org/plan?a=1']]),
    svg('image', [['href', 'data:image/png;base64,iVBORw0KGgo=']]),
    svg('animate', [['attributeName', 'fill'], ['values', 'red;blue']]),
    svg('set', [['attributeName', 'visibility'], ['to', 'visible']]),
    new Element('http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd', 'sodipodi:namedview', [['pagecolor', '#fff']]),
    new Element(MATHML, 'math', [], [new Element(MATHML, 'mi')])), []],
  ['HTML that only shows text and boxes', inForeignObject(
    html('div', [['style', 'color: red']], [html('p', [], [html('b'), html('img', [['src', 'dot.png']])]),
      html('table', [], [html('tr', [], [html('td')])]), html('style'), html('a', [['href', 'page.html']])])), []],
  ['a script', drawing(svg('script', [['type', 'text/ecmascript']])), ['script']],
  ['a script of another namespace', drawing(new Element('urn:x', 'x:script')), ['script']],
  ['an HTML script', inForeignObject(html('script')), ['script']],
  ['event handlers', drawing(
    svg('rect', [['onclick', 'x()']]),
    svg('image', [['href', 'x'], ['onerror', 'x()']]),
    svg('animate', [['attributeName', 'fill'], ['onbegin', 'x()']])),
  ['rect@onclick', 'image@onerror', 'animate@onbegin']],
  ["the root's onload", svg('svg', [['onload', 'x()']]), ['svg@onload']],
  ['an event handler in capitals', drawing(svg('rect', [['ONCLICK', 'x()']])), ['rect@ONCLICK']],
  ['script URLs in links, spelt in every way', drawing(
    svg('a', [['href', 'javascript:x()']]),
    svg('a', [['xlink:href', ' JaVaScRiPt:x()']]),
    svg('a', [['href', 'java\tscr\nipt:x()']]),
    svg('a', [['href', 'vbscript:x']])),
  ['a@href', 'a@xlink:href', 'a@href', 'a@href']],
  ['script URLs with blanks and control characters inside or before the scheme', drawing(
    svg('a', [['href', 'java script:x()']]),
    svg('a', [['href', 'jav\x01ascript:x()']]),
    svg('a', [['href', ' \x00vb\x7Fscript:x']])),
  ['a@href', 'a@href', 'a@href']],
  ['links to documents at data: URLs', drawing(
    svg('a', [['href', 'data:text/html,<script>x()</script>']]),
    svg('a', [['xlink:href', 'DATA: image/svg+xml;base64,PHN2Zz4=']]),
    inForeignObject(html('a', [['href', 'data:application/xhtml+xml,<html/>']]))),
  ['a@href', 'a@xlink:href', 'a@href']],
  ['pictures at data: URLs, and links to them, are no documents', drawing(
    svg('image', [['href', 'data:image/svg+xml,<svg/>']]),
    svg('a', [['href', 'data:image/png;base64,AAAA']]),
    svg('a', [['href', 'data:,plain text']])), []],
  ['a base that is a script URL', drawing(svg('g', [['xml:base', 'javascript:x()//']])), ['g@xml:base']],
  ['an animation that sets a link', drawing(
    svg('animate', [['attributeName', 'href'], ['values', '#a;#b']]),
    svg('set', [['attributeName', ' xlink:href '], ['to', '#b']])), ['animate', 'set']],
  ['an animation that sets an event handler', drawing(svg('set', [['attributeName', 'onclick'], ['to', 'x()']])), ['set']],
  ['an animation to a script URL', drawing(svg('animate', [['attributeName', 'fill'], ['values', 'red;javascript:x()']])),
    ['animate@values']],
  ['HTML frames, objects, embeds, forms, meta, base, media', inForeignObject(
    html('iframe', [['srcdoc', '<p>']]), html('object', [['data', 'a.svg']]), html('embed', [['src', 'a.svg']]),
    html('form', [], [html('button')]), html('meta', [['http-equiv', 'refresh']]), html('base', [['href', 'x']]),
    html('link', [['rel', 'stylesheet']]), html('video')),
  ['iframe', 'object', 'embed', 'form', 'meta', 'base', 'link', 'video']],
  ['an HTML element name in capitals', inForeignObject(html('IFRAME')), ['IFRAME']],
  ['an HTML image with an error handler', inForeignObject(html('img', [['src', 'x'], ['onerror', 'x()']])), ['img@onerror']],
  ['what lies inside a part that acts is not listed again', inForeignObject(
    html('object', [['onload', 'x()']], [html('script')])), ['object']],
];

for (const [name, root, expected] of CASES) {
  test(`activeParts: ${name}`, () => {
    assert.deepEqual(named(activeParts(root)), expected);
  });
}

test('activeParts walks any depth of nesting', () => {
  const root = drawing();
  let inner = root.firstElementChild;
  for (let depth = 0; depth < 100000; depth += 1) {
    const group = svg('g');
    inner.append(group);
    inner = group;
  }
  inner.append(svg('script'));
  inner.append(svg('rect', [['onclick', 'x()']]));
  root.append(svg('rect', [['onmouseover', 'x()']]));
  assert.deepEqual(named(activeParts(root)), ['script', 'rect@onclick', 'rect@onmouseover']);
});

test('removeActiveParts leaves an inert tree with the rest in place', () => {
  const root = drawing(
    svg('rect', [['id', 'kept'], ['onclick', 'x()'], ['fill', 'red']]),
    svg('script'),
    svg('a', [['href', 'javascript:x()']], [svg('text', [['id', 'label']])]),
    svg('foreignObject', [], [html('div', [], [html('iframe'), html('span')])]));
  removeActiveParts(activeParts(root));
  assert.deepEqual(activeParts(root), []);
  const page = root.firstElementChild;
  assert.deepEqual(page.children.map((child) => child.localName), ['rect', 'a', 'foreignObject']);
  assert.deepEqual(page.children[0].attributes.map((attribute) => attribute.name), ['id', 'fill']);
  assert.equal(page.children[1].firstElementChild.getAttribute('id'), 'label');
  assert.deepEqual(page.children[2].firstElementChild.children.map((child) => child.localName), ['span']);
});
