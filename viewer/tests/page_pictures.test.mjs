// A page's picture is its copy as an SVG image of the page's size, scaled as
// a whole to whatever size it is drawn at.

import assert from 'node:assert/strict';
import test from 'node:test';

import { pictureText } from '../page_pictures.js';

test('pictureText: the copy inside a root of the page\'s size with a view box of that size', () => {
  assert.equal(pictureText('<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>', 600, 400),
    '<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400" viewBox="0 0 600 400">' +
    '<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg></svg>');
});

test('pictureText: a page of fractional size keeps it', () => {
  assert.equal(pictureText('<g/>', 793.7, 1122.5),
    '<svg xmlns="http://www.w3.org/2000/svg" width="793.7" height="1122.5" viewBox="0 0 793.7 1122.5"><g/></svg>');
});
