// The viewer's own elements: each made with its attributes and children in
// one call, and the buttons, each with its picture and its name for
// assistive technology.

export var SVG_NS = 'http://www.w3.org/2000/svg';

// The buttons' pictures, drawn on a 16 x 16 grid.
var ICONS = {
  sidebarToggle: 'M2 3h12v1.5H2zM2 7.25h12v1.5H2zM2 11.5h12V13H2z',
  viewGrid: 'M2 2h5v5H2zM9 2h5v5H9zM2 9h5v5H2zM9 9h5v5H9z',
  firstPage: 'M3 3h10v1.5H3zM8 6l5 6H3z',
  previous: 'M8 4l5.5 7h-11z',
  next: 'M8 12L2.5 5h11z',
  lastPage: 'M3 11.5h10V13H3zM8 10L3 4h10z',
  zoomOut: 'M3 7.25h10v1.5H3z',
  zoomIn: 'M7.25 3h1.5v4.25H13v1.5H8.75V13h-1.5V8.75H3v-1.5h4.25z',
  viewFind: 'M6.5 2a4.5 4.5 0 0 1 3.6 7.2l3.6 3.6-1.06 1.06-3.6-3.6A4.5 4.5 0 1 1 6.5 2zm0 1.5a3 3 0 1 0 0 6 3 3 0 0 0 0-6z',
  print: 'M4 2h8v3H4zM2 6h12v6h-2v2H4v-2H2zm3 4v2.5h6V10z',
  exportMenuToggle: 'M2 2h7v4H7.5V3.5h-4v9h4V10H9v4H2zM11 5l4 3-4 3V9H6V7h5z',
  findPrevious: 'M8 4l5.5 7h-11z',
  findNext: 'M8 12L2.5 5h11z',
  findClose: 'M3.5 4.56L4.56 3.5 8 6.94 11.44 3.5l1.06 1.06L9.06 8l3.44 3.44-1.06 1.06L8 9.06 4.56 12.5 3.5 11.44 6.94 8z',
  copyLink: 'M6.5 9.5l3-3 1 1-3 3zM7 4.5l1.75-1.75a2.5 2.5 0 0 1 3.5 3.5L10.5 8l-1-1 1.75-1.75a1.1 1.1 0 0 0-1.5-1.5L8 5.5zM9 11.5l-1.75 1.75a2.5 2.5 0 0 1-3.5-3.5L5.5 8l1 1-1.75 1.75a1.1 1.1 0 0 0 1.5 1.5L8 10.5z',
  toolbarMore: 'M2 6.5h3v3H2zM6.5 6.5h3v3h-3zM11 6.5h3v3h-3z',
  gridClose: 'M3.5 4.56L4.56 3.5 8 6.94 11.44 3.5l1.06 1.06L9.06 8l3.44 3.44-1.06 1.06L8 9.06 4.56 12.5 3.5 11.44 6.94 8z',
  linkClose: 'M3.5 4.56L4.56 3.5 8 6.94 11.44 3.5l1.06 1.06L9.06 8l3.44 3.44-1.06 1.06L8 9.06 4.56 12.5 3.5 11.44 6.94 8z',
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
  path.setAttribute('fill', 'currentColor');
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

// Returns the button `id` with its picture, named by `label`.
export function button(id, label) {
  return element('button', { id: id, type: 'button', title: label, 'aria-label': label }, [icon(id)]);
}
