// Whether an opening loads the drawing's pictures of the network: only the
// one after the reader's "load them", marked in the session's storage for
// the document's address; every other opening adds the stricter policy.

import assert from 'node:assert/strict';
import test from 'node:test';

import { CARRIED_PICTURES_ONLY, holdNetworkPictures } from '../network_pictures.js';

const ADDRESS = 'file:///home/a/plan%20viewer.htm';
const MARK = `riruride-network-pictures ${ADDRESS}`;

// A session storage as a Map, or one that refuses every use.
function storage(entries) {
  const items = new Map(entries);
  return {
    items,
    getItem: (key) => (items.has(key) ? items.get(key) : null),
    setItem: (key, value) => { items.set(key, String(value)); },
    removeItem: (key) => { items.delete(key); },
  };
}
const refusing = {
  getItem() { throw new Error('SecurityError'); },
  setItem() { throw new Error('SecurityError'); },
  removeItem() { throw new Error('SecurityError'); },
};

// Stands the browser's globals up for one opening at `href`; returns what
// the opening did: the policies added to the head and the reloads asked.
function openAt(href, session) {
  const added = [];
  const opening = { policies: added, reloads: 0 };
  globalThis.window = {
    get sessionStorage() {
      if (session === null) throw new Error('SecurityError');
      return session;
    },
  };
  globalThis.location = { href, reload: () => { opening.reloads += 1; } };
  globalThis.document = {
    createElement: () => {
      const attributes = {};
      return { attributes, setAttribute: (name, value) => { attributes[name] = value; } };
    },
    head: { append: (element) => added.push(element.attributes) },
  };
  return opening;
}

const POLICY = { 'http-equiv': 'Content-Security-Policy', content: CARRIED_PICTURES_ONLY };

test('holdNetworkPictures: an opening without the mark adds the policy; "load them" marks the address and reloads', () => {
  const session = storage([]);
  const opening = openAt(`${ADDRESS}#page=3&zoom=100`, session);
  const held = holdNetworkPictures();
  assert.deepEqual({ shown: held.shown, canLoad: held.canLoad, policies: opening.policies },
    { shown: false, canLoad: true, policies: [POLICY] });
  held.load();
  assert.deepEqual({ items: [...session.items], reloads: opening.reloads }, { items: [[MARK, '1']], reloads: 1 });
});

test('holdNetworkPictures: the opening after "load them" takes the mark and adds no policy, whatever its fragment', () => {
  const session = storage([[MARK, '1'], ['other', 'kept']]);
  const opening = openAt(`${ADDRESS}#page=7`, session);
  const held = holdNetworkPictures();
  assert.deepEqual({ shown: held.shown, policies: opening.policies, items: [...session.items] },
    { shown: true, policies: [], items: [['other', 'kept']] });
});

test('holdNetworkPictures: another document\'s mark counts for nothing', () => {
  const session = storage([['riruride-network-pictures file:///home/a/other.htm', '1']]);
  const opening = openAt(ADDRESS, session);
  assert.equal(holdNetworkPictures().shown, false);
  assert.deepEqual(opening.policies, [POLICY]);
});

for (const [name, session] of [['no session storage at all', null], ['a storage that refuses every use', refusing]]) {
  test(`holdNetworkPictures: ${name}: the policy, and no way to load them`, () => {
    const opening = openAt(ADDRESS, session);
    const held = holdNetworkPictures();
    assert.deepEqual({ shown: held.shown, canLoad: held.canLoad, policies: opening.policies },
      { shown: false, canLoad: false, policies: [POLICY] });
  });
}
