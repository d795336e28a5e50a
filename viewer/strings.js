// The words of the viewer's controls: Japanese when the browser's language is
// Japanese, English otherwise. The script is kept ASCII, so the Japanese words
// are written as escapes.

export var WORDS = {
  en: {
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
    pageUnread: 'This page could not be read as the drawing\'s page {0}.',
    pageTooLarge: 'Page {0} is larger than the viewer shows: at most 200 inches (19,200 pixels) a side.',
    styleMayDiffer: 'Drawn without the other pages: its style may differ.',
    saveNotParsed: 'the page\'s file does not parse: {0}',
    savePictureFailed: 'the browser cannot draw the page as a picture.',
    saveTooLarge: 'the picture is too large for this browser.',
    saveOther: 'an unexpected error: {0}',
  },
  ja: {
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
    pageUnread: '\u3053\u306E\u30DA\u30FC\u30B8\u306F\u56F3\u9762\u306E{0}\u30DA\u30FC\u30B8\u76EE\u3068\u3057\u3066\u8AAD\u307F\u53D6\u308C\u307E\u305B\u3093\u3067\u3057\u305F\u3002',
    pageTooLarge: '{0}\u30DA\u30FC\u30B8\u76EE\u306F\u5927\u304D\u3059\u304E\u308B\u305F\u3081\u8868\u793A\u3067\u304D\u307E\u305B\u3093\uFF08\u4E00\u8FBA\u306F\u6700\u5927200\u30A4\u30F3\u30C1\u300119,200\u30D4\u30AF\u30BB\u30EB\u3067\u3059\uFF09\u3002',
    styleMayDiffer: '\u307B\u304B\u306E\u30DA\u30FC\u30B8\u3092\u7701\u3044\u3066\u8868\u793A: \u30B9\u30BF\u30A4\u30EB\u304C\u7570\u306A\u308B\u5834\u5408\u304C\u3042\u308A\u307E\u3059',
    saveNotParsed: '\u30DA\u30FC\u30B8\u306E\u30D5\u30A1\u30A4\u30EB\u3092\u89E3\u6790\u3067\u304D\u307E\u305B\u3093: {0}',
    savePictureFailed: '\u30D6\u30E9\u30A6\u30B6\u30FC\u3067\u30DA\u30FC\u30B8\u3092\u753B\u50CF\u3068\u3057\u3066\u63CF\u753B\u3067\u304D\u307E\u305B\u3093\u3002',
    saveTooLarge: '\u753B\u50CF\u304C\u3053\u306E\u30D6\u30E9\u30A6\u30B6\u30FC\u3067\u6271\u3048\u308B\u5927\u304D\u3055\u3092\u8D85\u3048\u3066\u3044\u307E\u3059\u3002',
    saveOther: '\u4E88\u671F\u3057\u306A\u3044\u30A8\u30E9\u30FC: {0}',
  },
};

// The document's own fixed texts, in Japanese whatever the browser's
// language: the notice ("if the page still shows its old content, refresh
// it"), the headings of the table of contents ("table of contents") and of
// the pages ("contents"), and that of the page numbers.
export var FIXED_TEXTS = {
  notice: '(\u30DA\u30FC\u30B8\u306E\u5185\u5BB9\u304C\u4EE5\u524D\u306E\u307E\u307E' +
    '\u306A\u3089\u3001\u6700\u65B0\u306E\u60C5\u5831\u306B\u66F4\u65B0\u3092\u5B9F\u884C' +
    '\u3057\u3066\u304F\u3060\u3055\u3044)',
  tableOfContents: '\u76EE\u6B21',
  contents: '\u5185\u5BB9',
  pageBar: 'Page',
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
