// The files the document carries: each spelling of a link to one of them,
// read as the drawing reads it, takes the file's data: URL in the drawing's
// text; every other link stays as it is.

import assert from 'node:assert/strict';
import test from 'node:test';

import { NOTHING, carriedLinks, carryLinks, linkKey } from '../carried_files.js';

const KEYS = [
  ['plain', 'photo.png', 'photo.png'],
  ['blanks, tabs and line ends around', ' \tphoto.png\r\n ', 'photo.png'],
  ['character references resolved once', 'a&amp;b&#x20;&#99;.png&amp;lt;', 'a&b c.png&lt;'],
  ['quotes of a url() taken away', ' "sp ace.png" ', 'sp ace.png'],
  ['quoted by references', '&quot;q.png&quot;', 'q.png'],
  ['quotes that do not pair stay', '"a.png', '"a.png'],
  ['a line end inside reads as a blank', 'a\nb.png', 'a b.png'],
];

for (const [name, value, key] of KEYS) {
  test(`linkKey: ${name}`, () => assert.equal(linkKey(value), key));
}

const PHOTO = 'data:image/png;base64,UE5H';
const FONT = 'data:font/woff2;base64,d09GMg==';
const LINKS = new Map([['photo.png', PHOTO], ['sub/f.woff2', FONT], ['sprite.svg#a', `${PHOTO}#a`]]);

const TEXTS = [
  ['href and xlink:href, either quote',
    '<image xlink:href="photo.png"/><image href=\'photo.png\'/>',
    `<image xlink:href="${PHOTO}"/><image href='${PHOTO}'/>`],
  ['blanks around "=", a prefix of its own, src',
    '<image\n  my:href =\n "photo.png"/><img src="photo.png"/>',
    `<image\n  my:href =\n "${PHOTO}"/><img src="${PHOTO}"/>`],
  ['spelled with references and blanks, as the key reads it',
    '<image href=" ph&#111;to.png "/>', `<image href="${PHOTO}"/>`],
  ['url() of every quoting, in any case, in attributes and sheets',
    '<rect style="fill:url(photo.png)"/><style>@font-face{src:URL( "sub/f.woff2" )}</style>' +
      "<p style='a:url(&quot;photo.png&quot;)'/>",
    `<rect style="fill:url(${PHOTO})"/><style>@font-face{src:URL(${FONT})}</style>` +
      `<p style='a:url(${PHOTO})'/>`],
  ['a fragment is kept after the file',
    '<image href="sprite.svg#a"/>', `<image href="${PHOTO}#a"/>`],
  ['links that would load a file not carried show nothing',
    '<image href="missing.png"/><image href="file:///etc/passwd"/><image href="../../etc/hostname"/>' +
      '<image href="/home/a/p.png"/><image src=""/><use href="other.svg#part"/><p style="a:url(f.woff)"/>',
    `<image href="${NOTHING}"/><image href="${NOTHING}"/><image href="${NOTHING}"/>` +
      `<image href="${NOTHING}"/><image src="${NOTHING}"/><use href="${NOTHING}"/><p style="a:url(${NOTHING})"/>`],
  ['links to the network show nothing, however spelled',
    '<image href="https://example.org/p.png"/><image xlink:href=" HTTP://h/p.png"/>' +
      '<image href="//cdn.example/p.png"/><image href="\\\\cdn\\p.png"/>' +
      '<image href="ht&#10;tp://h/p.png"/><rect style="fill:url( \'https://h/p.png\' )"/>',
    `<image href="${NOTHING}"/><image xlink:href="${NOTHING}"/><image href="${NOTHING}"/>` +
      `<image href="${NOTHING}"/><image href="${NOTHING}"/><rect style="fill:url(${NOTHING})"/>`],
  ['fragments, data: URLs and other schemes stay',
    '<use href="#part"/><rect fill="url(#g)"/><image href="data:image/png;base64,AA"/>' +
      '<image href="httpx://h/p.png"/><use href="javascript:void(0)"/><image href="C:/p.png"/>',
    '<use href="#part"/><rect fill="url(#g)"/><image href="data:image/png;base64,AA"/>' +
      '<image href="httpx://h/p.png"/><use href="javascript:void(0)"/><image href="C:/p.png"/>'],
  ['a hyperlink stays, a picture inside it does not',
    '<a href="https://example.org/"><image href="http://h/p.png"/></a><svg:a\nxlink:href="page2.svg">',
    `<a href="https://example.org/"><image href="${NOTHING}"/></a><svg:a\nxlink:href="page2.svg">`],
  ['no whole attribute or function of that name, no swap',
    '<g data-href="photo.png" x="myurl(photo.png)"/><t>href="photo.png"</t>',
    '<g data-href="photo.png" x="myurl(photo.png)"/><t>href="photo.png"</t>'],
  ['a url() that does not close, or is cut by a line or a tag, stays',
    '<t>url(photo.png</t><t>url("photo.png\n")</t>',
    '<t>url(photo.png</t><t>url("photo.png\n")</t>'],
  ['a value that holds another link is passed over whole',
    '<image href="#x url(photo.png) y"/><image href="photo.png"/>',
    `<image href="#x url(photo.png) y"/><image href="${PHOTO}"/>`],
  ['an attribute that never closes ends the search',
    '<image href="photo.png"/><image href="photo.png', `<image href="${PHOTO}"/><image href="photo.png`],
];

for (const [name, text, expected] of TEXTS) {
  test(`carryLinks: ${name}`, () => assert.equal(carryLinks(text, LINKS), expected));
}

// When the reader has asked for the pictures of the network, http: and
// https: links stay; paths, file: and //host still show nothing.
test('carryLinks: with the network asked for, only http: and https: links stay', () => {
  const text = '<image href="https://example.org/p.png"/><image xlink:href=" HTTP://h/p.png"/>' +
    '<rect style="fill:url(\'http://h/q.png\')"/><image href="//cdn.example/p.png"/>' +
    '<image href="file:///etc/passwd"/><image href="missing.png"/><image href="photo.png"/>';
  assert.equal(carryLinks(text, LINKS, true),
    '<image href="https://example.org/p.png"/><image xlink:href=" HTTP://h/p.png"/>' +
    `<rect style="fill:url('http://h/q.png')"/><image href="${NOTHING}"/>` +
    `<image href="${NOTHING}"/><image href="${NOTHING}"/><image href="${PHOTO}"/>`);
});

test('carryLinks: the same text when no link is to be swapped', () => {
  const text = '<use href="#a"/><rect fill="url(#g)"/><a href="other.svg"/>';
  assert.equal(carryLinks(text, LINKS), text);
});

// A search that went back over the text for each "url(" would not end
// within the test's time here.
test('carryLinks: past a long embedded picture and many url( that never close', () => {
  const picture = `<image href="data:image/png;base64,${'A'.repeat(2_000_000)}"/>`;
  const unclosed = 'url(photo.png '.repeat(100_000);
  const text = `${picture}<t>${unclosed}</t><image href="photo.png"/>`;
  const carried = carryLinks(text, LINKS);
  assert.equal(carried, `${picture}<t>${unclosed}</t><image href="${PHOTO}"/>`);
});

// The characters that stand for `bytes`, one per byte, as the data has them.
const characters = (bytes) => String.fromCharCode(...bytes);
const utf16le = (text) => characters([...text].flatMap((c) => [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8]));

test('carriedLinks: every spelling of a file, in the drawing\'s encoding, leads to its data: URL', () => {
  const carriers = { 'file-1': 'UE5H\r\n', 'file-2': 'd09G\r\nMg==\r\n' };
  const files = [
    { refs: ['photo.png', './photo.png', ' ph&#111;to.png'], type: 'image/png', carrier: 'file-1' },
    { refs: [characters([0x90, 0x7d, '.'.charCodeAt(0), 0x77, 0x6f, 0x66, 0x66, 0x32])], type: 'font/woff2', carrier: 'file-2' },
    { refs: ['gone.png'], type: 'image/png', carrier: 'file-3' },
  ];
  const links = carriedLinks(files, 'shift_jis', (id) => carriers[id] ?? null);
  assert.deepEqual([...links], [
    ['photo.png', PHOTO], ['./photo.png', PHOTO], ['\u56f3.woff2', FONT],
  ]);
  const wide = carriedLinks([{ refs: [utf16le('図.png')], type: 'image/png', carrier: 'file-1' }], 'utf-16le',
    (id) => carriers[id]);
  assert.deepEqual([...wide], [['図.png', PHOTO]]);
});
