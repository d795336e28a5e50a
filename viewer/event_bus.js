// The one way the viewer's parts talk: each tells the others what happened,
// or what the reader asks for, as an event on this bus, by name with one
// object of details. A part changes only its own state, in answer to events
// or to the reader; it may ask another part only through the object that
// part's create function returned, when viewer.js hands it over.
//
// event            details              raised by                heard by
// gotopage         {page} or {step}     toolbar, keys, find,     layout
//                                       sidebar, page grid, links,
//                                       presenter, layout (the
//                                       address)
// zoom             {setting}            toolbar, keys,           layout
//                                       layout (the address)
// zoomstep         {direction}          toolbar, keys            layout
// zoomat           {factor or setting,  gestures                 layout
//                   clientX, clientY}
// unpin            {}                   keys                     layout
// pagechange       {page}               layout                   toolbar, sidebar, page grid,
//                                                                place, announcer, presenter
// focuspage        {}                   skip link (viewer.js),   layout
//                                       sidebar, page grid
// returnfocus      {control}            find bar, place, export  toolbar
//                                       menu, sidebar, page grid,
//                                       presenter
// zoomchange       {factor, setting}    layout                   toolbar, find, gestures, place
// spread           {spread}             toolbar                  layout
// rotate           {by}                 toolbar, keys            layout
// viewchange       {spread, rotation}   layout                   toolbar, place
// togglepresent    {}                   toolbar, keys            presenter
// presentchange    {on}                 presenter                layout
// togglesidebar    {}                   toolbar                  sidebar
// sidebarchange    {open}               sidebar                  toolbar, layout
// openfind         {}                   toolbar, keys            find bar
// find             {query, step}        find bar                 find
// findclose        {}                   find bar                 find
// findcount        {current, total,     find                     find bar
//                   query}
// scrollintoview   {element}            find                     layout
// print            {}                   toolbar, keys, export    printing
//                                       menu
// printpages       {from, to}           export menu              printing
// printnotice      {message, from, to}  printing                 export menu
// togglegrid       {}                   toolbar, keys            page grid
// gridchange       {open}               page grid                toolbar
// copylink         {}                   toolbar                  place
// savepage         {page, format,       export menu              page export
//                   scale, ground}
// savedrawing      {}                   export menu              page export
// savefailed       {message}            page export              export menu
// scriptsfound     {}                   copies (once, the first  notices
//                                       copy with parts that
//                                       would act)
// runscripts       {}                   notices (the reader)     copies
//
// Every move to a page is a gotopage: {page: k} for page k, {step: n} for n
// pages on from the current one (back when n is negative), which the layout
// resolves; the layout alone knows the current page, and tells it by
// pagechange. The parts that act on the current page (find, the export
// menu) are handed the layout's currentPage() by viewer.js.
//
// A page is named by its number, 1 for the first; a control by its id
// (returnfocus gives the focus back to the toolbar's control that opened
// a bar, a menu or the grid).

// Returns a new bus: on(name, listener) calls listener(details) for each
// event of that name; dispatch(name, details) raises one, and returns once
// every listener has run.
export function createEventBus() {
  var target = new EventTarget();
  return {
    on: function (name, listener) {
      target.addEventListener(name, function (event) { listener(event.detail); });
    },
    dispatch: function (name, details) {
      target.dispatchEvent(new CustomEvent(name, { detail: details || {} }));
    },
  };
}
