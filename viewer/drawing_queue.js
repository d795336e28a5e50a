// The drawing queue: the one part that decides which page's copy, thumbnail
// or grid tile is drawn next, and which is given back. Its clients only say
// how to make and how to release their thing: the copies (copies.js) for the
// pages, the tiles (page_tiles.js) for the pictures in the panel and in the
// grid.
//
// Each scroller (the window for the pages, the panel, the grid) is a lane
// with one IntersectionObserver, which keeps the lane's near set: the items
// within `margin` of the scroller's view. One item is drawn per task, so
// that the viewer answers between them, chosen among every lane's near items
// that hold nothing yet: the pages in view first, then the pictures in view,
// then the pages near the view, then the pictures near theirs; among equals
// the one nearest the middle of its view.
//
// One rule gives items back, in every lane: an item near the view is kept;
// of the others, those left more than FAR_VIEWS views behind go, then, while
// the lane holds more than its bound, the furthest from the last one made.
// The pages' bound follows how many are in view, as a document viewer keeps
// its pages (copyBound); the panel's is 40 pictures, the grid's 160. Items made
// at once (drawNow: find, which cannot wait) are held like any other, so that
// the lane knows what is live. (Printing makes sheets of its own, print.js.)
//
// createDrawingQueue() -> {lane(setup)}
//   lane({pages, scroller, margin, bound, drawable}) -> a lane:
//     pages: true for page copies, false for pictures (drawn after pages);
//     scroller: the scrolling element, null for the window;
//     margin: how far beyond the view an item is near (as rootMargin);
//     bound(visible): how many items it may hold while `visible` are in view;
//     drawable(index): whether the item can be drawn now (optional; the
//       pages outside the layout's window cannot); one that cannot is
//       neither near nor drawn, and is far.
//   lane.add(element, {make(now), release()}) -> the item's index, in the
//     order added; `element` is watched; make(now) draws the item (now:
//     asked by drawNow), release() gives it back.
//   lane.drawNow(index): releases the item if it is held and makes it at
//     once.
//   lane.holds(index): whether the item is held.
//   lane.giveBack(index): releases the item if it is held; it is made
//     again, as any other, when it is near.

// How many of its view's heights away from the view an item is left far
// behind.
var FAR_VIEWS = 3;

// The fewest page copies kept, however few pages are in view.
var FEWEST_COPIES = 10;

// Returns how many page copies are kept while `visible` pages are in view:
// those, as many again, one more, and never fewer than FEWEST_COPIES.
export function copyBound(visible) {
  return Math.max(FEWEST_COPIES, 2 * visible + 1);
}

// The order in which waiting items are drawn: pages in view, pictures in
// view, pages near the view, pictures near theirs.
function rank(candidate) {
  return (candidate.page ? 0 : 1) + (candidate.visible ? 0 : 2);
}

// Returns the index, among `candidates` ({page, visible, distance}: a page
// or a picture, in its view or only near it, and how far from the middle of
// its view), of the one to draw next: by rank, then the nearest, then the
// first; -1 when there is none.
export function nextToDraw(candidates) {
  var best = -1;
  candidates.forEach(function (candidate, index) {
    if (best === -1) {
      best = index;
      return;
    }
    var chosen = candidates[best];
    var order = rank(candidate) - rank(chosen);
    if (order < 0 || (order === 0 && candidate.distance < chosen.distance)) best = index;
  });
  return best;
}

// Returns the indexes, among `held` (the items that are held, in the order
// they were made), of those to give back: none of `kept` (near the view);
// every one of `far` (left far behind), in the order
// held; then, so that no more than `bound` are held, the others furthest
// from index `centre` first (the first held of equally far ones first).
export function itemsToRelease(held, kept, far, centre, bound) {
  var free = held.filter(function (index) { return !kept.has(index); });
  var gone = free.filter(function (index) { return far.has(index); });
  var rest = free.filter(function (index) { return !far.has(index); });
  rest.sort(function (a, b) { return Math.abs(b - centre) - Math.abs(a - centre); });
  return gone.concat(rest.slice(0, Math.max(0, held.length - gone.length - bound)));
}

// Returns the rectangle of the lane's view: its scroller's, or the window's.
function viewOf(scroller) {
  if (scroller !== null) return scroller.getBoundingClientRect();
  return { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
}

// Returns {visible, distance, views} of an item whose box is `box` in
// `view`: whether it shows there, how far its middle is from the view's,
// and how many of the view's heights lie between them (0 when it shows).
function placeIn(box, view) {
  var height = Math.max(1, view.bottom - view.top);
  var visible = box.bottom > view.top && box.top < view.bottom && box.right > view.left && box.left < view.right &&
    box.width > 0 && box.height > 0;
  var distance = Math.hypot((box.left + box.right - view.left - view.right) / 2,
    (box.top + box.bottom - view.top - view.bottom) / 2);
  var gap = Math.max(0, view.top - box.bottom, box.top - view.bottom);
  return { visible: visible, distance: distance, views: gap / height };
}

function createLane(setup, schedule) {
  var elements = [];
  var things = [];
  var indexOf = new Map();
  var near = new Set();
  // The items held, in the order they were made (a Map keeps it).
  var held = new Map();
  var last = 0;
  var observer = null;
  if (typeof IntersectionObserver === 'function') {
    observer = new IntersectionObserver(function (entries) {
      entries.forEach(function (entry) {
        var index = indexOf.get(entry.target);
        if (entry.isIntersecting) near.add(index);
        else near.delete(index);
      });
      schedule();
    }, { root: setup.scroller, rootMargin: setup.margin });
  }

  function isDrawable(index) {
    return !setup.drawable || setup.drawable(index);
  }

  function isNear(index) {
    return near.has(index) && isDrawable(index);
  }

  // Calls `visit(index, place)` for each of `indexes`, `place` being where
  // it stands in the view (placeIn).
  function measure(indexes, visit) {
    var view = null;
    indexes.forEach(function (index) {
      if (view === null) view = viewOf(setup.scroller);
      visit(index, placeIn(elements[index].getBoundingClientRect(), view));
    });
  }

  function make(index, now) {
    held.delete(index);
    held.set(index, true);
    last = index;
    things[index].make(now);
  }

  function release(index) {
    if (!held.delete(index)) return;
    things[index].release();
  }

  var lane = {
    add: function (element, thing) {
      var index = elements.length;
      elements.push(element);
      things.push(thing);
      indexOf.set(element, index);
      // Without an observer every item counts as near.
      if (observer !== null) observer.observe(element);
      else near.add(index);
      schedule();
      return index;
    },
    drawNow: function (index) {
      release(index);
      make(index, true);
      schedule();
    },
    holds: function (index) { return held.has(index); },
    giveBack: function (index) {
      release(index);
      schedule();
    },
    // Adds the lane's near items that hold nothing to `candidates`.
    addWaiting: function (candidates) {
      var waiting = Array.from(near).filter(function (index) { return !held.has(index) && isDrawable(index); });
      measure(waiting, function (index, place) {
        candidates.push({ page: setup.pages, visible: place.visible, distance: place.distance, lane: lane, index: index });
      });
    },
    draw: function (index) { make(index, false); },
    // Gives back what the rule says the lane need not hold.
    trim: function () {
      var keep = new Set();
      var gone = new Set();
      var visible = 0;
      var nearby = Array.from(near).filter(isNear);
      nearby.forEach(function (index) { keep.add(index); });
      var others = Array.from(held.keys()).filter(function (index) { return !keep.has(index); });
      if (others.length === 0) return;
      measure(others, function (index, place) {
        if (!isDrawable(index) || place.views > FAR_VIEWS) gone.add(index);
      });
      // The bound grows with the items in view: below the least, they need
      // no counting.
      if (held.size - gone.size > setup.bound(0)) {
        measure(nearby, function (index, place) {
          if (place.visible) visible += 1;
        });
      }
      itemsToRelease(Array.from(held.keys()), keep, gone, last, setup.bound(visible)).forEach(release);
    },
  };
  return lane;
}

export function createDrawingQueue() {
  var lanes = [];
  var scheduled = false;

  function schedule() {
    if (scheduled) return;
    scheduled = true;
    setTimeout(drawNext, 0);
  }

  // Gives back what each lane need not hold, draws one item, and comes back
  // for the next while any waits.
  function drawNext() {
    scheduled = false;
    lanes.forEach(function (lane) { lane.trim(); });
    var candidates = [];
    lanes.forEach(function (lane) { lane.addWaiting(candidates); });
    var chosen = nextToDraw(candidates);
    if (chosen === -1) return;
    var item = candidates[chosen];
    item.lane.draw(item.index);
    item.lane.trim();
    if (candidates.length > 1) schedule();
  }

  return {
    lane: function (setup) {
      var lane = createLane(setup, schedule);
      lanes.push(lane);
      return { add: lane.add, drawNow: lane.drawNow, holds: lane.holds, giveBack: lane.giveBack };
    },
  };
}
