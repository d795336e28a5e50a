// The link to a page of the document at its zoom.

import assert from 'node:assert/strict';
import test from 'node:test';

import { documentAddress, placeLink } from '../place.js';

const LINKS = [
  ['file:///home/a/zuvaduv_multiview.htm', 3, '150', 'file:///home/a/zuvaduv_multiview.htm#page=3&zoom=150'],
  ['file:///home/a/zuvaduv_multiview.htm#page=9&zoom=auto', 4, 'page-width',
    'file:///home/a/zuvaduv_multiview.htm#page=4&zoom=page-width'],
  ['file:///C:/Users/%E5%9B%B3/x.htm#', 1, '62.5', 'file:///C:/Users/%E5%9B%B3/x.htm#page=1&zoom=62.5'],
  ['file:///w/x.htm?v=2#page7', 12, 'auto', 'file:///w/x.htm?v=2#page=12&zoom=auto'],
];

for (const [address, page, zoom, link] of LINKS) {
  test(`placeLink(${address}, ${page}, ${zoom})`, () => assert.equal(placeLink(address, page, zoom), link));
}

test('documentAddress drops the fragment alone', () => {
  assert.equal(documentAddress('file:///w/x.htm?v=2#page=3&zoom=100'), 'file:///w/x.htm?v=2');
  assert.equal(documentAddress('file:///w/x.htm'), 'file:///w/x.htm');
});
