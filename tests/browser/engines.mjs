// One way to drive the three browser engines the viewer must work in:
// Chromium and Firefox through puppeteer-core, WebKit (WebKitGTK's
// MiniBrowser) through its WebDriver, WebKitWebDriver, under an Xvfb of our
// own. The tests see the same small page API in all three.
//
//   const missing = await whyEngineCannotRun('chromium' | 'firefox' | 'webkit');
//     null, or what is missing (the browser, the driver, Xvfb or the npm
//     package) and what to install: a test skips with that reason.
//   const engine = await launchEngine('chromium' | 'firefox' | 'webkit', { language, scripts, fileAccess, dark });
//     `language` (optional, e.g. 'ja') is the browser's language, navigator.language;
//     `dark: true` (Firefox only) starts a browser whose pages see dark
//     surroundings (prefers-color-scheme: dark), as a dark system theme gives;
//     `scripts: false` starts a browser that runs no script of a page (the
//     tests' own evaluate() still runs);
//     `fileAccess: true` (Chromium only) lets a file:// page read and script
//     other file:// documents, as old browsers did (--allow-file-access-from-files);
//     throws what is missing when the engine cannot run here.
//   engine.name, engine.version, engine.canPrint
//   const page = await engine.newPage({ width, height }, { initScript, device, recordRequests });
//                                      a view of that size
//     `initScript` (optional; Chromium and Firefox) is the source of a script
//     run in every document the page loads, its frames' too, before the
//     document's own scripts;
//     `device` (optional; Chromium only) is { deviceScaleFactor, isMobile,
//     hasTouch }: the view is a phone's or a tablet's, touch screen and all;
//     `recordRequests: true` (Chromium and Firefox) keeps the requests the
//     page makes, for page.requests().
//   await engine.close();
//
//   await page.goto(url)               a file:// URL, #fragment included; waits for load
//   await page.setViewport({ width, height })
//   await page.evaluate(fn, arg)       fn(arg) run in the page; its (awaited) JSON result
//   await page.waitFor(fn, arg, { timeout, polling })
//                                      fn(arg)'s first truthy result; throws after timeout ms
//   await page.evaluateInFrame(findFrame, fn, arg)
//                                      fn(arg) run in the document of the <iframe> that
//                                      findFrame(arg) returns in the page
//   await page.press('PageDown' | 'n' | 'Control+f' | 'Shift+Enter' | 'Meta+0' ...)
//   await page.type(text)              types into the focused element
//   await page.click(selector)         a real mouse click on the element's centre
//   await page.hover(selector)         the mouse moved onto the element's centre
//   await page.clickAt({ x, y, button })
//                                      a real click of the mouse's 'left' (the default) or
//                                      'middle' button at (x, y) in the view
//   await page.tap(selector)           Chromium with a touch device: a tap on the element's centre
//   await page.touch(type, points)     Chromium only: one touch event, type 'touchStart',
//                                      'touchMove', 'touchEnd' or 'touchCancel', with the
//                                      fingers down at points [{ x, y }] (in the view)
//   await page.wheel({ x, y, deltaY, modifiers })
//                                      Chromium and Firefox: the mouse moved to (x, y) and
//                                      its wheel turned by deltaY px with the keys held
//                                      (e.g. ['Control'])
//   await page.touchpadPinch({ x, y, scale })
//                                      Chromium only: a touchpad's pinch at (x, y) that
//                                      spreads the fingers by `scale`
//   await page.emulateMedia({ type, colorScheme, forcedColors })
//                                      Chromium only: 'screen' or 'print', 'light' or 'dark',
//                                      forced colours 'active' or 'none'
//   await page.accessibleNodes()       Chromium only: the accessibility tree's nodes that
//                                      are not ignored, each { role, name, parent } (the index
//                                      of its parent in the list, or -1), in document order
//   await page.screenshot()            the view, as a PNG Buffer
//   await page.elementScreenshot(selector)  the element, scrolled into view, as a PNG Buffer
//                                      (in WebKit only its part inside the view)
//   await page.url()                   location.href, fragment included
//   await page.pdf(options)            Chromium and Firefox only (engine.canPrint): the
//                                      browser's print path, with the document's @page sizes
//   page.errors()                      the page's uncaught script errors so far, or null
//                                      where the engine cannot report them (WebKit)
//   page.dialogs()                     the types of the dialogs the page has opened so far
//                                      ('alert', 'beforeunload'...), each answered "no" (a
//                                      page that asks before it is left stays), or null
//                                      where the engine cannot tell (WebKit)
//   await page.openedTabs()            Chromium only: the tabs opened since the page was,
//                                      each { url, opener } (whether its window.opener is set)
//   page.requests()                    with recordRequests, the addresses the page has
//                                      requested so far but those of the documents it
//                                      went to (page.goto) and data: and blob: ones, in
//                                      order: in Chromium every request that left the
//                                      page (a CDP interception, which a document's
//                                      policy blocks before), in Firefox those of the
//                                      network alone (its WebDriver BiDi tells of no
//                                      file: request); null otherwise
//   await page.close()
//
// What differs in WebKit: one page at a time (its driver serves one session,
// the MiniBrowser is that session's window); no script errors reported; no
// printing; no initScript; a view at least about 450 px wide; "Control++"
// reaches the page as key "=" with ctrlKey, and Meta as metaKey set on key
// "Alt".

import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { HERE } from './checks.mjs';
import { cropPng } from './png.mjs';

export const ENGINES = ['chromium', 'firefox', 'webkit'];

// No sandbox (tests run as root in CI), no /dev/shm (small in containers) and
// no traffic of the browser's own: none of these changes what a page may do.
const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// puppeteer's Firefox profile lets file:// pages read one another; a user's
// Firefox does not.
const FIREFOX_PREFS = { 'security.fileuri.strict_origin_policy': true };

const PUPPETEER_ENGINES = {
  chromium: {
    browser: 'chrome', variable: 'RIRURIDE_CHROMIUM', executable: '/usr/bin/chromium', debianPackage: 'chromium',
  },
  firefox: {
    browser: 'firefox', variable: 'RIRURIDE_FIREFOX', executable: '/usr/bin/firefox-esr', debianPackage: 'firefox-esr',
  },
};

const WEBKIT = {
  driver: '/usr/bin/WebKitWebDriver',
  miniBrowser: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  xvfb: '/usr/bin/Xvfb',
  // Without a display the MiniBrowser dies and the session request is never
  // answered.
  startTime: 60000,
};

// Returns what engine `name` needs: its npm package and its executables by
// role, each with where it is looked for and how to install it.
function needs(name) {
  if (name === 'webkit') {
    const driverPackage = "install Debian's webkit2gtk-driver";
    return {
      package: 'selenium-webdriver',
      executables: {
        driver: { file: process.env.RIRURIDE_WEBKITWEBDRIVER || WEBKIT.driver,
          install: `${driverPackage} or set RIRURIDE_WEBKITWEBDRIVER` },
        miniBrowser: { file: process.env.RIRURIDE_MINIBROWSER || WEBKIT.miniBrowser,
          install: `${driverPackage} or set RIRURIDE_MINIBROWSER` },
        xvfb: { file: WEBKIT.xvfb, install: "install Debian's xvfb" },
      },
    };
  }
  const kind = PUPPETEER_ENGINES[name];
  return {
    package: 'puppeteer-core',
    executables: {
      browser: { file: process.env[kind.variable] || kind.executable,
        install: `install Debian's ${kind.debianPackage} or set ${kind.variable}` },
    },
  };
}

// Returns the executables of engine `name` by role and its npm package's
// module, or { missing } saying what is not there and how to install it.
async function locate(name) {
  const { package: packageName, executables } = needs(name);
  const found = {};
  for (const [role, { file, install }] of Object.entries(executables)) {
    try {
      fs.accessSync(file, fs.constants.X_OK);
    } catch (error) {
      return { missing: `no ${path.basename(file)} at ${file} (${error.code}); ${install}` };
    }
    found[role] = file;
  }
  try {
    const module = await import(packageName);
    return { executables: found, module: module.default ?? module };
  } catch (error) {
    return { missing: `${packageName} is not installed in ${HERE} (${error.code || error.message}); run "npm ci" there` };
  }
}

// Resolves `promise`, or rejects with `what` after `milliseconds`.
function withTimeout(promise, milliseconds, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${milliseconds} ms`)), milliseconds);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// Polls `evaluate(fn, arg)` until it gives a truthy value and returns it;
// throws when `timeout` ms pass first.
async function pollUntil(evaluate, fn, arg, { timeout = 10000, polling = 50 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${fn.name || 'a condition'}`);
    await pause(polling);
  }
}

// "Control+Shift+f" -> { modifiers: ['Control', 'Shift'], key: 'f' }; a
// lone "+" is the key itself.
function parseChord(chord) {
  const parts = chord.length > 1 ? chord.split(/\+(?=.)/) : [chord];
  return { modifiers: parts.slice(0, -1), key: parts[parts.length - 1] };
}

// The browser's language, whether it runs scripts and whether file:// pages
// may read one another: Chromium takes them as switches, Firefox as
// preferences; WebKitGTK takes the process's locale (webkitLanguage) and a
// switch of the MiniBrowser.
const LAUNCH_OPTIONS = {
  chromium: ({ language, scripts, fileAccess }) => ({
    args: [...CHROMIUM_ARGS, ...(language ? [`--accept-lang=${language}`] : []),
      ...(scripts ? [] : ['--blink-settings=scriptEnabled=false']),
      ...(fileAccess ? ['--allow-file-access-from-files'] : [])],
  }),
  firefox: ({ language, scripts, dark }) => ({
    extraPrefsFirefox: {
      ...FIREFOX_PREFS,
      ...(language ? { 'intl.accept_languages': language, 'intl.locale.requested': language } : {}),
      ...(scripts ? {} : { 'javascript.enabled': false }),
      // 0: pages see dark surroundings, whatever the system's theme.
      ...(dark ? { 'ui.systemUsesDarkTheme': 1, 'layout.css.prefers-color-scheme.content-override': 0 } : {}),
    },
  }),
};

async function launchPuppeteer(name, { executables, module: puppeteer }, options) {
  const browser = await puppeteer.launch({
    browser: PUPPETEER_ENGINES[name].browser, executablePath: executables.browser, headless: true,
    ...LAUNCH_OPTIONS[name](options),
  });
  return {
    name,
    version: await browser.version(),
    canPrint: true,
    newPage: async (viewport, pageOptions) => puppeteerPage(name, await browser.newPage(), viewport, pageOptions),
    close: () => browser.close(),
  };
}

// Keeps, in `requests`, the address of each request the page makes but the
// documents it goes to and data: and blob: addresses: in Chromium each that
// reaches the browser's network layer, which a request refused by the
// document's policy never does (a CDP interception of every request, each
// let go at once); in Firefox each its WebDriver BiDi tells of.
async function recordRequests(name, page, requests, documents) {
  const keep = (url) => {
    if (!/^(?:data|blob):/.test(url) && !documents.has(url.replace(/#.*$/, ''))) requests.push(url);
  };
  if (name !== 'chromium') {
    page.on('request', (request) => keep(request.url()));
    return;
  }
  const session = await page.createCDPSession();
  session.on('Fetch.requestPaused', (event) => {
    keep(event.request.url);
    session.send('Fetch.continueRequest', { requestId: event.requestId }).catch(() => {});
  });
  await session.send('Fetch.enable', { patterns: [{ urlPattern: '*' }] });
}

async function puppeteerPage(name, page, viewport, { initScript = null, device = null, recordRequests: record = false } = {}) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // A dialog is answered "no" (a page asking before it is left stays).
  const dialogs = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.type());
    dialog.dismiss().catch(() => {});
  });
  const requests = record ? [] : null;
  const documents = new Set();
  if (record) await recordRequests(name, page, requests, documents);
  if (initScript !== null) await page.evaluateOnNewDocument(initScript);
  const chromium = name === 'chromium';
  if (device !== null && !chromium) throw new Error('a touch device is emulated in Chromium alone');
  const chromiumOnly = (what) => {
    if (!chromium) throw new Error(`${what} is emulated in Chromium alone`);
  };
  const setViewport = ({ width, height }) => page.setViewport({ width, height, deviceScaleFactor: 1, ...device });
  await setViewport(viewport);
  let session = null;
  const cdp = async (method, params) => {
    chromiumOnly(method);
    session ??= await page.createCDPSession();
    return session.send(method, params);
  };
  const evaluate = (fn, arg) => page.evaluate(fn, arg);
  const opened = [];
  if (chromium) {
    page.browser().on('targetcreated', (target) => {
      if (target.type() === 'page') opened.push(target);
    });
  }
  return {
    goto: async (url) => {
      documents.add(url.replace(/#.*$/, ''));
      await page.goto(url, { waitUntil: 'load' });
    },
    setViewport,
    evaluate,
    waitFor: (fn, arg, options) => pollUntil(evaluate, fn, arg, options),
    evaluateInFrame: async (findFrame, fn, arg) => {
      const owner = await page.evaluateHandle(findFrame, arg);
      try {
        const address = await owner.evaluate((element) => element?.src ?? null);
        return await withTimeout(evaluateAtAddress(page, owner, address, fn, arg), 10000,
          `evaluating in the frame at ${address}`);
      } finally {
        await owner.dispose();
      }
    },
    press: async (chord) => {
      const { modifiers, key } = parseChord(chord);
      for (const modifier of modifiers) await page.keyboard.down(modifier);
      await page.keyboard.press(key);
      for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
    },
    type: (text) => page.keyboard.type(text),
    click: (selector) => page.click(selector),
    hover: (selector) => page.hover(selector),
    clickAt: ({ x, y, button = 'left' }) => page.mouse.click(x, y, { button }),
    openedTabs: async () => {
      chromiumOnly('openedTabs');
      return Promise.all(opened.map(async (target) => {
        const tab = await target.page();
        return { url: target.url(), opener: await tab.evaluate(() => window.opener !== null) };
      }));
    },
    tap: (selector) => page.tap(selector),
    touch: (type, points) => cdp('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(({ x, y }, id) => ({ x, y, id })),
    }),
    wheel: async ({ x, y, deltaY, modifiers = [] }) => {
      await page.mouse.move(x, y);
      for (const modifier of modifiers) await page.keyboard.down(modifier);
      await page.mouse.wheel({ deltaY });
      for (const modifier of [...modifiers].reverse()) await page.keyboard.up(modifier);
    },
    touchpadPinch: ({ x, y, scale }) => cdp('Input.synthesizePinchGesture', {
      x, y, scaleFactor: scale, gestureSourceType: 'mouse',
    }),
    emulateMedia: async ({ type = 'screen', colorScheme = 'light', forcedColors = 'none' }) => {
      await cdp('Emulation.setEmulatedMedia', {
        media: type, features: [{ name: 'prefers-color-scheme', value: colorScheme },
          { name: 'forced-colors', value: forcedColors }],
      });
    },
    accessibleNodes: async () => {
      const { nodes } = await cdp('Accessibility.getFullAXTree', {});
      const shown = nodes.filter((node) => !node.ignored);
      const index = new Map(shown.map((node, i) => [node.nodeId, i]));
      const parentOf = new Map();
      for (const node of nodes) for (const child of node.childIds ?? []) parentOf.set(child, node.nodeId);
      // An ignored node's children belong to its nearest shown ancestor.
      const shownParent = (id) => {
        for (let at = parentOf.get(id); at !== undefined; at = parentOf.get(at)) if (index.has(at)) return index.get(at);
        return -1;
      };
      return shown.map((node) => ({
        role: node.role?.value ?? '', name: node.name?.value ?? '', parent: shownParent(node.nodeId),
      }));
    },
    screenshot: async () => Buffer.from(await page.screenshot()),
    elementScreenshot: async (selector) => {
      const element = await page.$(selector);
      if (!element) throw new Error(`no element matches ${selector}`);
      return Buffer.from(await element.screenshot());
    },
    url: () => evaluate(() => location.href),
    pdf: async (options = {}) => Buffer.from(await page.pdf({ preferCSSPageSize: true, ...options })),
    errors: () => [...errors],
    dialogs: () => [...dialogs],
    requests: () => (requests === null ? null : [...requests]),
    close: () => page.close(),
  };
}

// Returns fn(arg) evaluated in the page's frame at `address`, whose element
// is `owner`. Chromium runs a frame of another origin in a process of its
// own, and puppeteer does not always learn of its document: such a frame is
// reached through its own DevTools target instead. Where several frames
// show the same file (the <embed>s of the classic viewer), the one is taken
// that `owner` holds.
async function evaluateAtAddress(page, owner, address, fn, arg) {
  const target = page.browser().targets().find((candidate) => candidate.url() === address);
  if (target && target.type() !== 'page') {
    const session = await target.createCDPSession();
    try {
      const { result, exceptionDetails } = await session.send('Runtime.evaluate', {
        expression: `(${fn})(${JSON.stringify(arg)})`, returnByValue: true, awaitPromise: true,
      });
      if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
      return result.value;
    } finally {
      await session.detach();
    }
  }
  const frames = page.frames().filter((candidate) => candidate.url() === address);
  const frame = frames.length > 1 ? await owner.contentFrame() : frames[0];
  if (!frame) throw new Error(`no frame at ${address}`);
  return frame.evaluate(fn, arg);
}

// Returns a TCP port that was free a moment ago.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An interrupted or terminated run still ends through process.exit, so that
// the children below are stopped.
let exitOnSignal = false;

// Starts `command`; returns the child, which is killed when this process
// exits.
function startChild(command, args, options) {
  if (!exitOnSignal) {
    exitOnSignal = true;
    for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.once(signal, () => process.exit(1));
  }
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
  let output = '';
  const keep = (data) => { output = (output + data).slice(-4000); };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  child.output = () => output;
  const stop = () => child.kill();
  process.on('exit', stop);
  child.on('exit', () => process.off('exit', stop));
  return child;
}

// Ends `child` and waits for it.
async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.kill();
  await withTimeout(ended, 5000, `stopping ${child.spawnfile}`).catch(() => child.kill('SIGKILL'));
}

// Starts Xvfb on a display number it chooses itself; returns the child and
// the display (":N").
async function startXvfb(executable) {
  const xvfb = startChild(executable,
    ['-displayfd', '1', '-screen', '0', '1920x4096x24', '-nolisten', 'tcp']);
  const display = await withTimeout(new Promise((resolve, reject) => {
    let written = '';
    xvfb.stdout.on('data', (data) => {
      written += data;
      if (written.includes('\n')) resolve(`:${written.trim()}`);
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}: ${xvfb.output()}`)));
  }), 20000, 'Xvfb');
  return { xvfb, display };
}

// Waits until the WebDriver at `server` answers its status request.
async function driverReady(server, driver) {
  const deadline = Date.now() + 20000;
  for (;;) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended: ${driver.output()}`);
    try {
      if ((await fetch(`${server}/status`)).ok) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`WebKitWebDriver did not answer at ${server}`);
    await pause(100);
  }
}

// Returns the environment that gives WebKitGTK `language` (e.g. "ja"): a
// locale of that language compiled into `home` by localedef; none when the
// system has no source for one (the page then sees another language).
function webkitLanguage(language, home) {
  const sources = '/usr/share/i18n/locales';
  const names = fs.existsSync(sources) ? fs.readdirSync(sources).filter((name) => name.startsWith(`${language}_`)) : [];
  if (names.length === 0) return {};
  const locale = `${names[0]}.UTF-8`;
  const folder = path.join(home, 'locale');
  fs.mkdirSync(folder, { recursive: true });
  const compiled = spawnSync('localedef', ['-i', names[0], '-f', 'UTF-8', path.join(folder, locale)]);
  if (compiled.status !== 0) return {};
  return { LOCPATH: folder, LANG: locale, LC_ALL: locale, LANGUAGE: language };
}

async function launchWebKit({ executables, module: webdriver }, { language, scripts }) {
  // The browser keeps its settings and caches in a home of its own.
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'riruride-webkit-'));
  // The browser's own processes may still be writing their caches for a few
  // seconds after the driver has gone: removing is tried again meanwhile.
  const removeHome = () => {
    for (let attempt = 1; ; attempt += 1) {
      try {
        fs.rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
        return;
      } catch (error) {
        if (attempt >= 10) throw error;
        spawnSync('sleep', ['1']);
      }
    }
  };
  process.on('exit', removeHome);
  const children = [];
  const close = async () => {
    for (const child of children.reverse()) await stopChild(child);
    removeHome();
    process.off('exit', removeHome);
  };
  try {
    const { xvfb, display } = await startXvfb(executables.xvfb);
    children.push(xvfb);
    const port = await freePort();
    const driver = startChild(executables.driver, [`--port=${port}`], {
      env: {
        ...process.env, DISPLAY: display, HOME: home, TMPDIR: home, TEMP: home,
        XDG_CONFIG_HOME: path.join(home, 'config'),
        XDG_CACHE_HOME: path.join(home, 'cache'), XDG_DATA_HOME: path.join(home, 'data'),
        ...(language ? webkitLanguage(language, home) : {}),
      },
    });
    children.push(driver);
    const server = `http://127.0.0.1:${port}`;
    await driverReady(server, driver);
    const session = await withTimeout(new webdriver.Builder().usingServer(server).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {
        binary: executables.miniBrowser, args: ['--automation', ...(scripts ? [] : ['--enable-javascript=false'])],
      },
    }).build(), WEBKIT.startTime, 'WebKitWebDriver session request');
    const version = (await session.getCapabilities()).get('browserVersion');
    let open = false;
    return {
      name: 'webkit',
      version: `WebKitGTK ${version}`,
      canPrint: false,
      newPage: async (viewport, { initScript = null, device = null, recordRequests: record = false } = {}) => {
        if (open) throw new Error('WebKit runs one page at a time: close the other page first');
        if (record) throw new Error('WebKit\'s WebDriver tells of no request');
        if (initScript !== null) throw new Error('WebKit\'s WebDriver cannot run a script before the page\'s own');
        if (device !== null) throw new Error('a touch device is emulated in Chromium alone');
        open = true;
        return webkitPage(session, webdriver, viewport, () => { open = false; });
      },
      close: async () => {
        await withTimeout(session.quit(), 20000, 'ending the WebKit session').catch(() => {});
        await close();
      },
    };
  } catch (error) {
    await close();
    throw error;
  }
}

// Key names as puppeteer spells them, for WebDriver's key codes.
function webdriverKey(Key, name) {
  const named = {
    Control: Key.CONTROL, Shift: Key.SHIFT, Alt: Key.ALT, Meta: Key.META,
    Enter: Key.ENTER, Escape: Key.ESCAPE, Tab: Key.TAB, Backspace: Key.BACK_SPACE,
    Delete: Key.DELETE, Space: Key.SPACE, Home: Key.HOME, End: Key.END,
    PageUp: Key.PAGE_UP, PageDown: Key.PAGE_DOWN, ArrowLeft: Key.ARROW_LEFT,
    ArrowRight: Key.ARROW_RIGHT, ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN,
  };
  if (Object.hasOwn(named, name)) return named[name];
  if ([...name].length === 1) return name;
  throw new Error(`unknown key ${name}`);
}

// Waits for two animation frames: a screenshot taken at once after a scroll
// can show what was there before.
const twoFrames = () => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
});

async function webkitPage(session, webdriver, viewport, released) {
  const { By, Key } = webdriver;
  const evaluate = (fn, arg) => session.executeScript(fn, arg);
  // The window's size is the view's plus the MiniBrowser's own bars.
  const setViewport = async ({ width, height }) => {
    await session.manage().window().setRect({ width, height });
    const [innerWidth, innerHeight] = await evaluate(() => [window.innerWidth, window.innerHeight]);
    await session.manage().window().setRect({
      width: 2 * width - innerWidth, height: 2 * height - innerHeight,
    });
  };
  // Returns the centre of the element, brought into the view, in whole pixels.
  const centreInView = (selector) => evaluate((target) => {
    const element = document.querySelector(target);
    if (!element) throw new Error(`no element matches ${target}`);
    element.scrollIntoView({ block: 'center', inline: 'center' });
    const box = element.getBoundingClientRect();
    return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  }, selector);
  await session.get('about:blank');
  await setViewport(viewport);
  return {
    goto: (url) => session.get(url),
    setViewport,
    evaluate,
    waitFor: (fn, arg, options) => pollUntil(evaluate, fn, arg, options),
    evaluateInFrame: async (findFrame, fn, arg) => {
      const element = await evaluate(findFrame, arg);
      await session.switchTo().frame(element);
      try {
        return await evaluate(fn, arg);
      } finally {
        await session.switchTo().defaultContent();
      }
    },
    press: async (chord) => {
      const { modifiers, key } = parseChord(chord);
      let actions = session.actions();
      for (const modifier of modifiers) actions = actions.keyDown(webdriverKey(Key, modifier));
      actions = actions.sendKeys(webdriverKey(Key, key));
      for (const modifier of modifiers.reverse()) actions = actions.keyUp(webdriverKey(Key, modifier));
      await actions.perform();
    },
    type: (text) => session.actions().sendKeys(text).perform(),
    // The pointer is moved to the centre's place in the view: the driver
    // finds an element that holds a shadow root not interactable.
    click: async (selector) => {
      await session.actions().move({ ...(await centreInView(selector)), origin: 'viewport' }).click().perform();
    },
    hover: async (selector) => {
      await session.actions().move({ ...(await centreInView(selector)), origin: 'viewport' }).perform();
    },
    clickAt: async ({ x, y, button = 'left' }) => {
      const { Button } = webdriver;
      const pressed = button === 'middle' ? Button.MIDDLE : Button.LEFT;
      await session.actions().move({ x: Math.round(x), y: Math.round(y), origin: 'viewport' })
        .press(pressed).release(pressed).perform();
    },
    screenshot: async () => {
      await evaluate(twoFrames);
      return Buffer.from(await session.takeScreenshot(), 'base64');
    },
    // The driver's own element screenshot is black once the page has
    // scrolled: cut the element's box out of the view instead.
    elementScreenshot: async (selector) => {
      const box = await evaluate((target) => {
        const element = document.querySelector(target);
        if (!element) return null;
        element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        const { x, y, width, height } = element.getBoundingClientRect();
        return { x, y, width, height };
      }, selector);
      if (!box) throw new Error(`no element matches ${selector}`);
      await evaluate(twoFrames);
      return cropPng(Buffer.from(await session.takeScreenshot(), 'base64'), box);
    },
    url: () => evaluate(() => location.href),
    pdf: () => Promise.reject(new Error('WebKit\'s WebDriver cannot print')),
    errors: () => null,
    dialogs: () => null,
    requests: () => null,
    close: async () => {
      await session.get('about:blank');
      released();
    },
  };
}

// Returns why engine `name` (one of ENGINES) cannot run on this machine,
// naming what is missing and how to install it, or null when it can.
export async function whyEngineCannotRun(name) {
  return (await locate(name)).missing ?? null;
}

// Starts the engine named `name` (one of ENGINES) and returns it; throws
// when something it needs is missing or an option is not the engine's.
export async function launchEngine(name, { language = null, scripts = true, fileAccess = false, dark = false } = {}) {
  if (!ENGINES.includes(name)) throw new Error(`unknown engine ${name}; expected one of ${ENGINES.join(', ')}`);
  if (fileAccess && name !== 'chromium') throw new Error('fileAccess is an option of Chromium alone');
  if (dark && name !== 'firefox') throw new Error('dark is an option of Firefox alone');
  const found = await locate(name);
  if (found.missing) throw new Error(found.missing);
  const options = { language, scripts, fileAccess, dark };
  return name === 'webkit' ? launchWebKit(found, options) : launchPuppeteer(name, found, options);
}
