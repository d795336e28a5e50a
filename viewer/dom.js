// The viewer's own elements: each made with its attributes and children in
// one call, and the buttons, each with its picture and its name for
// assistive technology.

export var SVG_NS = 'http://www.w3.org/2000/svg';

// The buttons' pictures, drawn on a 16 x 16 grid as lines of one weight
// (1.5 px, round ends), in the text's colour.
var ICONS = {
  sidebarToggle: 'M2.75 3.25h10.5v9.5H2.75zM6.25 3.25v9.5',
  viewGrid: 'M2.75 2.75h4v4h-4zM9.25 2.75h4v4h-4zM2.75 9.25h4v4h-4zM9.25 9.25h4v4h-4z',
  firstPage: 'M3.5 3.25h9M4 11.5l4-4 4 4',
  previous: 'M4 10l4-4 4 4',
  next: 'M4 6l4 4 4-4',
  lastPage: 'M3.5 12.75h9M4 4.5l4 4 4-4',
  zoomOut: 'M3.5 8h9',
  zoomIn: 'M3.5 8h9M8 3.5v9',
  viewFind: 'M7 2.75a4.25 4.25 0 1 1 0 8.5 4.25 4.25 0 0 1 0-8.5zM10.25 10.25l3.5 3.5',
  viewPresent: 'M2.25 3.25h11.5v8H2.25zM8 11.25v2M5.5 13.25h5M6.75 5.5v3.5l3-1.75z',
  print: 'M4.75 5.75v-3h6.5v3M4.75 11.25h-2v-5.5h10.5v5.5h-2M4.75 9.25h6.5v4h-6.5z',
  exportMenuToggle: 'M8 2.75v7M5 6.75l3 3 3-3M2.75 10.25v3h10.5v-3',
  copyLink: 'M6.5 9.5l3-3M7.25 4.75l1.5-1.5a2.47 2.47 0 0 1 3.5 3.5l-1.5 1.5M8.75 11.25l-1.5 1.5a2.47 2.47 0 0 1-3.5-3.5l1.5-1.5',
  toolbarMore: 'M3.5 7.25a.75.75 0 1 1 0 1.5.75.75 0 0 1 0-1.5zM8 7.25a.75.75 0 1 1 0 1.5.75.75 0 0 1 0-1.5zM12.5 7.25a.75.75 0 1 1 0 1.5.75.75 0 0 1 0-1.5z',
  spreadNone: 'M5.25 2.75h5.5v10.5h-5.5z',
  spreadOdd: 'M1.75 4.25h3.5v7.5h-3.5zM7 4.25h3.5v7.5H7zM10.5 4.25H14v7.5h-3.5z',
  spreadEven: 'M2 4.25h3.5v7.5H2zM5.5 4.25H9v7.5H5.5zM10.75 4.25h3.5v7.5h-3.5z',
  rotateClockwise: 'M12.75 8a4.75 4.75 0 1 1-1.4-3.36M12.25 2.5v2.75H9.5',
  rotateCounter: 'M3.25 8a4.75 4.75 0 1 0 1.4-3.36M3.75 2.5v2.75H6.5',
  presentPrevious: 'M10 3.5L5.5 8l4.5 4.5',
  presentNext: 'M6 3.5l4.5 4.5L6 12.5',
  findPrevious: 'M4 10l4-4 4 4',
  findNext: 'M4 6l4 4 4-4',
  findClose: 'M4 4l8 8M12 4l-8 8',
  gridClose: 'M4 4l8 8M12 4l-8 8',
  linkClose: 'M4 4l8 8M12 4l-8 8',
  presentClose: 'M4 4l8 8M12 4l-8 8',
};

// The windows too narrow for the outline panel and the pages side by side,
// and those where the panel opens over the pages: the narrow ones, and a
// touch screen's up to a tablet's width (viewer.css says the same).
var NARROW_QUERY = '(max-width: 699px)';
var PANEL_OVER_PAGES_QUERY = '(max-width: 699px), (pointer: coarse) and (max-width: 899px)';

// Returns whether the window is narrow: a phone's, or a small window.
export function isNarrowWindow() {
  return window.matchMedia(NARROW_QUERY).matches;
}

// Returns whether the outline panel opens over the pages.
export function isPanelOverPages() {
  return window.matchMedia(PANEL_OVER_PAGES_QUERY).matches;
}

// Returns a new element of `name` with the attributes and children given
// (a string child is a text node).
export function element(name, attributes, children) {
  var made = document.createElement(name);
  Object.keys(attributes || {}).forEach(function (key) { made.setAttribute(key, attributes[key]); });
  (children || []).forEach(function (child) {
    made.append(typeof child === 'string' ? document.createTextNode(child) : child);
  });
  return made;
}

// Returns the picture of the button `id`.
function icon(id) {
  var picture = document.createElementNS(SVG_NS, 'svg');
  picture.setAttribute('viewBox', '0 0 16 16');
  picture.setAttribute('width', '16');
  picture.setAttribute('height', '16');
  picture.setAttribute('aria-hidden', 'true');
  var path = document.createElementNS(SVG_NS, 'path');
  path.setAttribute('d', ICONS[id]);
  path.setAttribute('fill', 'none');
  path.setAttribute('stroke', 'currentColor');
  path.setAttribute('stroke-width', '1.5');
  path.setAttribute('stroke-linecap', 'round');
  path.setAttribute('stroke-linejoin', 'round');
  picture.append(path);
  return picture;
}

// Moves the focus to `target` without scrolling; an element that takes no
// focus of its own (a page's box) takes it from the script alone.
export function focusElement(target) {
  if (target.tabIndex < 0 && !target.hasAttribute('tabindex')) target.setAttribute('tabindex', '-1');
  target.focus({ preventScroll: true });
}

// Returns whether `target` is shown: laid out somewhere, in no hidden part.
export function isShown(target) {
  return target !== null && target.getClientRects().length !== 0;
}

// Calls close() when Escape is pressed, while isOpen(), on a control inside
// `panel` or on a toggle of it (a control whose aria-controls names it);
// the key goes no further.
export function closeOnEscape(panel, isOpen, close) {
  document.addEventListener('keydown', function (event) {
    if (event.key !== 'Escape' || !isOpen() || !(event.target instanceof Element)) return;
    if (!panel.contains(event.target) && event.target.closest('[aria-controls="' + panel.id + '"]') === null) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    close();
  }, true);
}

// Returns the button `id` with its picture, named by `label`; with
// `spelled`, the label is written beside the picture (a menu's item).
export function button(id, label, spelled) {
  var content = spelled ? [icon(id), element('span', {}, [label])] : [icon(id)];
  var attributes = spelled ? { id: id, type: 'button', 'aria-label': label } :
    { id: id, type: 'button', title: label, 'aria-label': label };
  return element('button', attributes, content);
}
