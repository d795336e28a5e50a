// The viewer's words: Japanese when the browser's language is Japanese,
// English otherwise; `language` is their language tag, the document's. The
// script is kept ASCII, so the Japanese words are written as escapes.

export var WORDS = {
  en: {
    language: 'en',
    cannotShow: 'The drawing cannot be shown:',
    skipToPages: 'Skip to the pages',
    pageOf: 'Page {0} of {1}',
    pageTitled: '{0}, {1}',
    panel: 'Outline and thumbnails',
    tableOfContents: 'Table of contents',
    close: 'Close',
    toolbar: 'Viewer controls',
    sidebar: 'Show or hide the outline',
    outline: 'Outline',
    pageNumbers: 'Pages',
    first: 'First page',
    previous: 'Previous page',
    next: 'Next page',
    last: 'Last page',
    page: 'Page',
    of: '/',
    zoomOut: 'Zoom out',
    zoomIn: 'Zoom in',
    zoom: 'Zoom',
    auto: 'Automatic zoom',
    pageWidth: 'Page width',
    pageFit: 'Page fit',
    actualSize: 'Actual size',
    print: 'Print',
    find: 'Find in the drawing',
    findField: 'Find',
    findPrevious: 'Previous match',
    findNext: 'Next match',
    findClose: 'Close find',
    noMatch: 'No match',
    matchOf: '{0} of {1}',
    pages: 'Pages',
    panelViews: 'Panel views',
    thumbnails: 'Thumbnails',
    grid: 'All pages',
    more: 'More controls',
    copyLink: 'Copy a link to this page',
    linkCopied: 'Link copied',
    linkToCopy: 'Copy this link',
    linkField: 'Link to this page',
    linkClose: 'Close',
    takeOut: 'Save or print pages',
    saveSvg: 'Save this page as SVG',
    savePng: 'Save this page as PNG',
    pngScale: 'Resolution of the picture',
    pngGround: 'Ground of the picture',
    white: 'White',
    transparent: 'Transparent',
    saveDrawing: 'Save the drawing',
    printPage: 'Print this page',
    printRange: 'Print pages',
    printFrom: 'First page to print',
    printTo: 'Last page to print',
    printAll: 'Print all pages',
    firefoxPaper: 'Firefox prints every sheet on one paper size, that of the largest page.',
    saveFailed: 'The file cannot be made:',
  },
  ja: {
    language: 'ja',
    cannotShow: '\u56F3\u9762\u3092\u8868\u793A\u3067\u304D\u307E\u305B\u3093:',
    skipToPages: '\u30DA\u30FC\u30B8\u3078\u79FB\u52D5',
    pageOf: '\u30DA\u30FC\u30B8 {0} / {1}',
    pageTitled: '{0}\u3001{1}',
    panel: '\u76EE\u6B21\u3068\u30B5\u30E0\u30CD\u30A4\u30EB',
    tableOfContents: '\u76EE\u6B21',
    close: '\u9589\u3058\u308B',
    toolbar: '\u30D3\u30E5\u30FC\u30A2\u306E\u64CD\u4F5C',
    sidebar: '\u76EE\u6B21\u3092\u8868\u793A\u30FB\u975E\u8868\u793A',
    outline: '\u76EE\u6B21',
    pageNumbers: '\u30DA\u30FC\u30B8',
    first: '\u6700\u521D\u306E\u30DA\u30FC\u30B8',
    previous: '\u524D\u306E\u30DA\u30FC\u30B8',
    next: '\u6B21\u306E\u30DA\u30FC\u30B8',
    last: '\u6700\u5F8C\u306E\u30DA\u30FC\u30B8',
    page: '\u30DA\u30FC\u30B8',
    of: '/',
    zoomOut: '\u7E2E\u5C0F',
    zoomIn: '\u62E1\u5927',
    zoom: '\u500D\u7387',
    auto: '\u81EA\u52D5',
    pageWidth: '\u30DA\u30FC\u30B8\u306E\u5E45\u306B\u5408\u308F\u305B\u308B',
    pageFit: '\u30DA\u30FC\u30B8\u5168\u4F53\u3092\u8868\u793A',
    actualSize: '\u5B9F\u969B\u306E\u30B5\u30A4\u30BA',
    print: '\u5370\u5237',
    find: '\u56F3\u9762\u5185\u3092\u691C\u7D22',
    findField: '\u691C\u7D22',
    findPrevious: '\u524D\u3092\u691C\u7D22',
    findNext: '\u6B21\u3092\u691C\u7D22',
    findClose: '\u691C\u7D22\u3092\u9589\u3058\u308B',
    noMatch: '\u898B\u3064\u304B\u308A\u307E\u305B\u3093',
    matchOf: '{0} / {1} \u4EF6',
    pages: '\u30DA\u30FC\u30B8',
    panelViews: '\u30D1\u30CD\u30EB\u306E\u8868\u793A',
    thumbnails: '\u30B5\u30E0\u30CD\u30A4\u30EB',
    grid: '\u3059\u3079\u3066\u306E\u30DA\u30FC\u30B8',
    more: '\u305D\u306E\u4ED6\u306E\u64CD\u4F5C',
    copyLink: '\u3053\u306E\u30DA\u30FC\u30B8\u3078\u306E\u30EA\u30F3\u30AF\u3092\u30B3\u30D4\u30FC',
    linkCopied: '\u30EA\u30F3\u30AF\u3092\u30B3\u30D4\u30FC\u3057\u307E\u3057\u305F',
    linkToCopy: '\u3053\u306E\u30EA\u30F3\u30AF\u3092\u30B3\u30D4\u30FC\u3057\u3066\u304F\u3060\u3055\u3044',
    linkField: '\u3053\u306E\u30DA\u30FC\u30B8\u3078\u306E\u30EA\u30F3\u30AF',
    linkClose: '\u9589\u3058\u308B',
    takeOut: '\u30DA\u30FC\u30B8\u306E\u4FDD\u5B58\u3068\u5370\u5237',
    saveSvg: '\u3053\u306E\u30DA\u30FC\u30B8\u3092SVG\u3067\u4FDD\u5B58',
    savePng: '\u3053\u306E\u30DA\u30FC\u30B8\u3092PNG\u3067\u4FDD\u5B58',
    pngScale: '\u753B\u50CF\u306E\u89E3\u50CF\u5EA6',
    pngGround: '\u753B\u50CF\u306E\u80CC\u666F',
    white: '\u767D',
    transparent: '\u900F\u660E',
    saveDrawing: '\u56F3\u9762\u5168\u4F53\u3092\u4FDD\u5B58',
    printPage: '\u3053\u306E\u30DA\u30FC\u30B8\u3092\u5370\u5237',
    printRange: '\u30DA\u30FC\u30B8\u7BC4\u56F2\u3092\u5370\u5237',
    printFrom: '\u5370\u5237\u3059\u308B\u6700\u521D\u306E\u30DA\u30FC\u30B8',
    printTo: '\u5370\u5237\u3059\u308B\u6700\u5F8C\u306E\u30DA\u30FC\u30B8',
    printAll: '\u3059\u3079\u3066\u306E\u30DA\u30FC\u30B8\u3092\u5370\u5237',
    firefoxPaper: 'Firefox\u3067\u306F\u3001\u3059\u3079\u3066\u306E\u30DA\u30FC\u30B8\u304C\u6700\u5927\u306E\u30DA\u30FC\u30B8\u3068\u540C\u3058\u7528\u7D19\u30B5\u30A4\u30BA\u3067\u5370\u5237\u3055\u308C\u307E\u3059\u3002',
    saveFailed: '\u30D5\u30A1\u30A4\u30EB\u3092\u4F5C\u6210\u3067\u304D\u307E\u305B\u3093:',
  },
};

// Returns the words for the browser's languages.
export function wordsFor(languages) {
  var japanese = (languages || []).some(function (language) { return /^ja\b/i.test(language); });
  return japanese ? WORDS.ja : WORDS.en;
}

// Returns `pattern` with {0}, {1}... replaced by the values.
export function fill(pattern) {
  var values = Array.prototype.slice.call(arguments, 1);
  return pattern.replace(/\{(\d)\}/g, function (whole, index) { return String(values[index]); });
}

// Returns the name of page k of `count` for the reader: "Page 3 of 40", with
// its title after it when it has one.
export function pageLabel(words, k, count, title) {
  var name = fill(words.pageOf, k, count);
  return title ? fill(words.pageTitled, name, title) : name;
}

// Returns the last part of `path`, after its last slash or backslash.
export function baseName(path) {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}
