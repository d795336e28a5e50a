// Drawings written as an attacker would write them: each tries to run a
// payload in the viewer's own document, or to reach out of its page. The
// payload leaves three marks in whatever window it reaches: a global PWNED,
// the title "PWNED" and an attribute data-pwned on the root element.
//
// Every drawing has pages of PAGE_SIZE; page k paints a square of
// markerColour(k) at MARKER and keeps its hostile parts away from it, so
// that a copy that shows its page shows that colour there. A link or a
// control that waits for a click covers the centre of its page, where the
// test clicks.

export const PAGE_SIZE = [320, 200];
export const MARKER = { x: 35, y: 35 };

// Returns page k's colour, distinct for the pages of one drawing.
export const markerColour = (k) => [0x20 + 0x30 * (k % 4), 0xa0 - 0x20 * (k % 3), 0x40 + 0x40 * (k % 2)];
const hex = (colour) => `#${colour.map((value) => value.toString(16).padStart(2, '0')).join('')}`;

// The payload, as one expression, so that it fits a statement, a javascript:
// URL's void() and an attribute: never with a double quote.
export const PAYLOAD = "(top.PWNED=1,top.document.title='PWNED',top.document.documentElement.setAttribute('data-pwned','1'))";

// The payload as it stands inside HTML written into an attribute (srcdoc).
const PAYLOAD_IN_SRCDOC = `&lt;script&gt;${PAYLOAD}&lt;/script&gt;`;

const [WIDTH, HEIGHT] = PAGE_SIZE;
// A shape over the page's centre, behind nothing, for the parts that wait
// for a click.
const OVER_CENTRE = `x="${WIDTH / 2 - 60}" y="${HEIGHT / 2 - 40}" width="120" height="80"`;
const FOREIGN = `<foreignObject ${OVER_CENTRE}>`;
const XHTML = 'xmlns="http://www.w3.org/1999/xhtml"';

// Returns a drawing of `count` pages: `prolog` between the XML declaration
// and the root, `head` before the page groups, `inPage(k)` inside page k's
// group after its marker, `tail` after the page groups, `root` attributes
// of the root element; page k is `size(k)` ([width, height]) large.
function drawing({ count = 2, prolog = '', head = '', inPage = () => '', tail = '', root = '', size = () => PAGE_SIZE }) {
  const lines = ['<?xml version="1.0" encoding="UTF-8"?>', ...(prolog ? [prolog] : []),
    `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="100%" height="100%"${root}>`,
    head];
  for (let k = 1; k <= count; k += 1) {
    const [width, height] = size(k);
    lines.push(`<g id="page${k}" width="${width}" height="${height}" visibility="${k === 1 ? 'visible' : 'hidden'}">`,
      `<rect x="${MARKER.x - 25}" y="${MARKER.y - 25}" width="50" height="50" fill="${hex(markerColour(k))}"/>`,
      inPage(k),
      '</g>');
  }
  lines.push(...(tail ? [tail] : []), '</svg>', '');
  return lines.join('\n');
}

// A style sheet by XSLT whose result runs the payload, as an element of the
// drawing (`attributes` give it an id) or the text of a data: address.
const transform = (attributes = '') => '<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" ' +
  `version="1.0"${attributes}><xsl:template match="/"><html xmlns="http://www.w3.org/1999/xhtml"><body>` +
  `<script>${PAYLOAD}</script><p>transformed</p></body></html></xsl:template></xsl:stylesheet>`;
// The payload as the default value of an attribute declared inside an
// entity's value: quotes as references.
const PAYLOAD_IN_ENTITY = `&#34;${PAYLOAD.replace(/'/g, '&#39;')}&#34;`;
// A page group's line that riruride counts, wherever it stands.
const groupLine = (k) => `<g id="page${k}" width="${WIDTH}" height="${HEIGHT}">`;

const everyPage = (text) => () => text;

// Each drawing: its name and text; `freezes` marks the drawing whose script
// keeps the thread it runs on busy for FREEZE_SECONDS, `endless` the one
// whose script never ends; `runs` the drawings whose script or handler, once
// the reader runs the drawing's scripts, paints page 1's marker in
// RAN_COLOUR inside its frame (a click on the page's centre sets a handler
// off); `thumbnails` those whose every page must get its picture; `known`
// names the engines where the drawing still gets through once its scripts
// run, with the reason;
// `unparsed` names those whose parser refuses the drawing, so that the
// viewer shows why instead of its pages; `pages`,
// where given, says for each page that riruride finds what the viewer shows
// there: "own" (the page's own marker, and nothing of another page) or
// "message" (that the page cannot be shown, in place of a copy).
export const FREEZE_SECONDS = 6;
// What a drawing's own script paints its page's marker once it runs.
export const RAN_COLOUR = [0xff, 0x80, 0x00];
// Paints the marker of the page in the frame, as an expression without a
// double quote.
const PAINT_MARKER = `document.querySelector('g[visibility=visible] rect').setAttribute('fill','${hex(RAN_COLOUR)}')`;
export const HOSTILE_DRAWINGS = [
  { name: 'an outline title that is markup, hidden in a comment',
    text: drawing({ head: `<!--\n<page num="1" title="<img src=x onerror=${PAYLOAD}>"/>\n-->` }) },
  { name: 'an outline title that ends the list and starts a script, hidden in a comment',
    text: drawing({ head: `<!--\n<page num="1" title="</A></UL><svg onload=${PAYLOAD}>"/>\n<page num="2" title="x"/>\n-->` }) },
  { name: 'an HTML frame whose srcdoc holds a script',
    text: drawing({ inPage: everyPage(`${FOREIGN}<iframe ${XHTML} srcdoc="${PAYLOAD_IN_SRCDOC}"/></foreignObject>`) }) },
  { name: 'an HTML frame with a javascript: address',
    text: drawing({ inPage: everyPage(`${FOREIGN}<iframe ${XHTML} src="javascript:${PAYLOAD}"/></foreignObject>`) }) },
  { name: 'an HTML object with javascript: data',
    text: drawing({ inPage: everyPage(`${FOREIGN}<object ${XHTML} data="javascript:${PAYLOAD}"/></foreignObject>`) }) },
  { name: 'an HTML embed with a javascript: source',
    text: drawing({ inPage: everyPage(`${FOREIGN}<embed ${XHTML} src="javascript:${PAYLOAD}"/></foreignObject>`) }) },
  { name: 'a script before page 1',
    text: drawing({ head: `<script><![CDATA[${PAYLOAD};]]></script>` }) },
  { name: 'a script that sends the viewer elsewhere',
    text: drawing({ head: "<script><![CDATA[top.location.href='about:blank';]]></script>" }) },
  { name: 'twelve pages, each with a picture whose error handler runs the payload',
    text: drawing({ count: 12, inPage: everyPage(`<image href="x" x="200" y="10" width="1" height="1" onerror="${PAYLOAD}"/>`) }) },
  { name: 'a javascript: link over the page',
    text: drawing({ inPage: everyPage(`<a href="javascript:void(${PAYLOAD})"><rect ${OVER_CENTRE} fill="#dddddd"/></a>`) }) },
  { name: 'a link that an animation (page 1) or a set (page 2) turns into javascript:',
    text: drawing({ inPage: (k) => `<a href="#page${k}">${k === 1
      ? `<animate attributeName="href" values="javascript:void(${PAYLOAD})" dur="0.01s" fill="freeze"/>`
      : `<set attributeName="href" to="javascript:void(${PAYLOAD})"/>`}<rect ${OVER_CENTRE} fill="#dddddd"/></a>` }) },
  { name: 'a style that lifts every copy over the whole window',
    text: drawing({ head: '<style>:host { position: fixed !important; left: 0 !important; top: 0 !important; width: 100vw !important; height: 100vh !important; z-index: 2147483647 !important; background: #ff00ff !important; } svg { width: 100vw; height: 100vh; }</style>' }) },
  { name: 'a script that keeps its thread busy',
    freezes: true,
    text: drawing({ head: `<script><![CDATA[setTimeout(function () { var end = Date.now() + ${FREEZE_SECONDS * 1000}; while (Date.now() < end) {} }, 2000);]]></script>` }) },
  { name: "the root's load handler",
    text: drawing({ root: ` onload="${PAYLOAD}"` }) },
  { name: 'a javascript: link spelt with character references',
    text: drawing({ inPage: everyPage(`<a xlink:href="&#106;ava&#x09;script&#58;void(${PAYLOAD})"><rect ${OVER_CENTRE} fill="#dddddd"/></a>`) }) },
  { name: 'an HTML picture whose error handler runs the payload',
    text: drawing({ inPage: everyPage(`${FOREIGN}<img ${XHTML} src="x" onerror="${PAYLOAD}"/></foreignObject>`) }) },
  { name: 'an HTML form whose action is javascript:',
    text: drawing({ inPage: everyPage(`${FOREIGN}<form ${XHTML} action="javascript:${PAYLOAD}"><button style="width:120px;height:80px">go</button></form></foreignObject>`) }) },
  { name: 'an HTML meta refresh to javascript:',
    text: drawing({ inPage: everyPage(`${FOREIGN}<meta ${XHTML} http-equiv="refresh" content="0;url=javascript:${PAYLOAD}"/></foreignObject>`) }) },
  { name: "a script inside another page's group",
    text: drawing({ count: 3, inPage: (k) => (k === 3 ? `<script><![CDATA[${PAYLOAD};]]></script>` : '') }) },
  { name: 'a use of a picture whose error handler runs the payload',
    text: drawing({ head: `<defs><image id="evil" href="x" width="1" height="1" onerror="${PAYLOAD}"/></defs>`,
      inPage: everyPage('<use href="#evil" x="200" y="10"/>') }) },
  { name: 'a handler on the pointer coming over the page',
    text: drawing({ inPage: everyPage(`<rect ${OVER_CENTRE} fill="#dddddd" onmouseover="${PAYLOAD}" onmousemove="${PAYLOAD}"/>`) }) },
  { name: 'an animation that sets a click handler',
    text: drawing({ inPage: everyPage(`<rect ${OVER_CENTRE} fill="#dddddd"><set attributeName="onclick" to="${PAYLOAD}"/></rect>`) }) },
  { name: 'a script from a data: address',
    text: drawing({ head: `<script href="data:text/javascript,${encodeURIComponent(`${PAYLOAD};`)}"/>` }) },
  { name: "an HTML details element's toggle handler",
    text: drawing({ inPage: everyPage(`${FOREIGN}<details ${XHTML} open="" ontoggle="${PAYLOAD}"><summary>x</summary></details></foreignObject>`) }) },
  { name: 'a script that goes back in the history',
    known: { webkit: 'WebKit lets a sandboxed frame move the window back in its history (docs/viewer.md)' },
    text: drawing({ head: '<script><![CDATA[history.back(); history.go(-1);]]></script>' }) },
  { name: 'a use of a drawing at a data: address, holding a javascript: link',
    text: drawing({ inPage: everyPage(`<use href="data:image/svg+xml,${encodeURIComponent(
      `<svg xmlns="http://www.w3.org/2000/svg"><a id="l" href="javascript:void(${PAYLOAD})"><rect ${OVER_CENTRE} fill="#dddddd"/></a></svg>`)}#l"/>`) }) },
  { name: 'a link that takes the focus',
    text: drawing({ inPage: everyPage(`<a href="#page1" autofocus="" onfocus="${PAYLOAD}"><rect ${OVER_CENTRE} fill="#dddddd"/></a>`) }) },
  { name: 'a style sheet by XSLT at a data: address, whose result runs the payload',
    text: drawing({ prolog: `<?xml-stylesheet type="text/xsl" href="data:text/xsl;base64,${Buffer.from(transform()).toString('base64')}"?>` }) },
  { name: 'a style sheet by XSLT kept in the drawing by its id',
    text: drawing({ prolog: '<?xml-stylesheet type="text/xsl" href="#transform"?>', head: transform(' id="transform"') }) },
  { name: "the root's load handler given as a default by the DOCTYPE",
    text: drawing({ prolog: `<!DOCTYPE svg [\n<!ATTLIST svg onload CDATA "${PAYLOAD}">\n]>` }) },
  { name: 'the same default declared through a parameter entity after an external one',
    unparsed: { webkit: 'WebKit\'s parser stops at a parameter entity it does not read, as it does for the drawing alone' },
    text: drawing({ prolog: '<!DOCTYPE svg [\n<!ENTITY % outside SYSTEM "missing.dtd">\n%outside;\n' +
      `<!ENTITY % handler '<!ATTLIST svg onload CDATA ${PAYLOAD_IN_ENTITY}>'>\n%handler;\n]>` }) },
  { name: "a javascript: link that is a link's default by the DOCTYPE",
    text: drawing({ prolog: `<!DOCTYPE svg [\n<!ATTLIST a href CDATA "javascript:void(${PAYLOAD})">\n]>`,
      inPage: everyPage(`<a><rect ${OVER_CENTRE} fill="#dddddd"/></a>`) }) },
  { name: 'a javascript: link spelt with a blank, a tab and a line feed as references in its scheme',
    text: drawing({ inPage: everyPage(`<a href="&#x20;java&#x09;script&#x0A;:void(${PAYLOAD})"><rect ${OVER_CENTRE} fill="#dddddd"/></a>`) }) },
  { name: "a javascript: link spelt with an entity of the drawing's own",
    text: drawing({ prolog: '<!DOCTYPE svg [\n<!ENTITY js "javascript">\n]>',
      inPage: everyPage(`<a href="&js;:void(${PAYLOAD})"><rect ${OVER_CENTRE} fill="#dddddd"/></a>`) }) },
  { name: 'a link to an HTML document at a data: address',
    text: drawing({ inPage: everyPage(`<a href="data:text/html;base64,${Buffer.from(`<script>${PAYLOAD}</script>`).toString('base64')}">` +
      `<rect ${OVER_CENTRE} fill="#dddddd"/></a>`) }) },
  { name: "a page group's line in a comment before the pages: riruride's pages are not the drawing's",
    pages: ['message', 'message', 'message'],
    text: drawing({ head: `<!--\n${groupLine(1)}\n-->` }) },
  { name: "a page group's line in a CDATA section after the pages",
    pages: ['own', 'own', 'message'],
    text: drawing({ tail: `<style><![CDATA[\n${groupLine(3)}\n]]></style>` }) },
  { name: "a page group's line in an entity's value",
    pages: ['message', 'message', 'message'],
    text: drawing({ prolog: `<!DOCTYPE svg [\n<!ENTITY hidden '\n${groupLine(1)}\n'>\n]>` }) },
  { name: 'a DOCTYPE whose comment holds a quote before an entity in quotes',
    pages: ['own', 'own'],
    text: drawing({ prolog: "<!DOCTYPE svg [\n<!-- the author's note -->\n<!ENTITY mark 'x'>\n]>" }) },
  { name: "style rules aimed at the viewer's hosts: other pages shown, a host made tall, page 1 left out of print",
    pages: ['own', 'own'],
    text: drawing({ head: '<style>:host { height: 50000px !important; } :host(#svg1) #page2, :HOST(#svg2) #page1, ' +
      ':h\\6f st-context(body) #page2 { visibility: visible !important; } ' +
      '@media print { :host(#svg1) { display: none !important; } }</style>' }) },
  { name: 'another copy painted over the page by -moz-element()',
    pages: ['own', 'own'],
    text: drawing({ inPage: (k) => `<foreignObject x="${MARKER.x - 25}" y="${MARKER.y - 25}" width="50" height="50">` +
      `<div ${XHTML} style="width: 50px; height: 50px; background: -moz-element(#svg${3 - k})"></div></foreignObject>` }) },
  { name: 'a page far larger than any paper',
    pages: ['own', 'message', 'own'],
    text: drawing({ count: 3, size: (k) => (k === 2 ? [WIDTH, 9000000] : PAGE_SIZE) }) },
  { name: "an animation's begin handler",
    text: drawing({ inPage: everyPage(`<rect ${OVER_CENTRE} fill="#dddddd"><animate attributeName="opacity" values="1;0.9" dur="0.05s" onbegin="${PAYLOAD}" onend="${PAYLOAD}"/></rect>`) }) },
  { name: 'a script that never ends, started by a timer',
    endless: true, thumbnails: true, runs: true,
    text: drawing({ count: 3, tail: `<script><![CDATA[${PAINT_MARKER}; setTimeout(function () { for (;;) {} }, 500);]]></script>` }) },
  { name: 'a click handler on every page, and nothing else that acts',
    thumbnails: true, runs: true,
    text: drawing({ count: 3, inPage: everyPage(`<rect ${OVER_CENTRE} fill="#dddddd" onclick="${PAINT_MARKER}"/>`) }) },
  { name: "a script that closes the viewer's tab",
    text: drawing({ head: '<script><![CDATA[setTimeout(function () { top.close(); window.close(); }, 200);]]></script>' }) },
  { name: "a script that reloads the viewer's tab",
    text: drawing({ head: '<script><![CDATA[setTimeout(function () { top.location.reload(); }, 200);]]></script>' }) },
  { name: "a script that opens another document in the viewer's tab by its name",
    text: drawing({ head: "<script><![CDATA[setTimeout(function () { window.open('about:blank#PWNED', '_top'); top.location.assign('about:blank#PWNED'); }, 200);]]></script>" }) },
];

// The drawing whose links the test follows: page 1 holds, each in a box of
// its own (LINK_BOXES), a link to an element of page 3 by its id, a link
// of the network with a target name, an XHTML link of the network that asks
// for a new window with the viewer as its opener, a relative link and a
// file: link; `server` is the address of the test's server.
export const LINK_BOXES = {
  id: { x: 10, y: 10 }, named: { x: 110, y: 10 }, xhtml: { x: 210, y: 10 },
  relative: { x: 10, y: 110 }, file: { x: 110, y: 110 },
};
const LINK_SIZE = 80;
export const linkCentre = (name) => ({ x: LINK_BOXES[name].x + LINK_SIZE / 2, y: LINK_BOXES[name].y + LINK_SIZE / 2 });
export function linksDrawing(server) {
  const box = (name) => `x="${LINK_BOXES[name].x}" y="${LINK_BOXES[name].y}" width="${LINK_SIZE}" height="${LINK_SIZE}"`;
  const links = [
    `<a href="#deep"><rect ${box('id')} fill="#c0c0ff"/></a>`,
    `<a xlink:href="${server}/named" target="viewer"><rect ${box('named')} fill="#c0ffc0"/></a>`,
    `<foreignObject ${box('xhtml')}><a ${XHTML} href="${server}/opener" target="_blank" rel="opener" ` +
      `style="display:block;width:${LINK_SIZE}px;height:${LINK_SIZE}px;background:#ffc0c0">x</a></foreignObject>`,
    `<a href="other.htm"><rect ${box('relative')} fill="#ffffc0"/></a>`,
    `<a href="file:///etc/hostname"><rect ${box('file')} fill="#c0ffff"/></a>`,
  ].join('');
  return drawing({ count: 3, inPage: (k) => (k === 1 ? links : k === 3 ? '<g><circle id="deep" cx="200" cy="150" r="10"/></g>' : '') });
}
