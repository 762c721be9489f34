// browsers: the browsers the tests drive, started by name, and a page in each
// with the same methods (site.mjs's header lists them).
//   chromium  Debian's Chromium, through playwright-core: its pages are Playwright's own
//   firefox   Debian's Firefox ESR, over WebDriver BiDi through puppeteer-core
//   webkit    Debian's WebKitGTK (its MiniBrowser), over WebDriver through
//             WebKitWebDriver, on an X display of its own (testing/harness/virtual-display)
// Each starts with a profile of its own that ends with it.
import {spawn} from 'node:child_process';
import {once} from 'node:events';
import {existsSync, readdirSync, readFileSync} from 'node:fs';
import {createServer} from 'node:net';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import puppeteer from 'puppeteer-core';

const TOP = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const CHROMIUM = process.env.COLLECTION_CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.COLLECTION_FIREFOX || '/usr/bin/firefox-esr';
const WEBKIT_DRIVER = process.env.COLLECTION_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
// WebKitGTK's own browser, in the library's folder of the machine's architecture.
const minibrowser = () => process.env.COLLECTION_MINIBROWSER || readdirSync('/usr/lib')
    .map((folder) => join('/usr/lib', folder, 'webkit2gtk-4.1', 'MiniBrowser')).find(existsSync);

const DEFAULT_VIEWPORT = {width: 1280, height: 720};  // Playwright's, for all

const CHROMIUM_ARGS = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-default-apps', '--disable-sync', '--no-first-run'];

// What keeps Firefox to this machine: its settings service told to stay still,
// on top of puppeteer-core's preferences against updates, telemetry and the
// like; and, in its environment, every connection beyond this machine refused.
const FIREFOX_PREFERENCES = {
  'services.settings.server': 'data:,#remote-settings-dummy/v1',
  'network.connectivity-service.enabled': false,
  'network.captive-portal-service.enabled': false,
  'browser.region.network.url': '',
  'extensions.blocklist.enabled': false,
  // As in Chromium's contexts, no service worker keeps the site between pages.
  'dom.serviceWorkers.enabled': false,
};

// The browsers by name: a title for the tests' names, and how to start one.
// `preferences` are Firefox's own (about:config), for a test that turns a
// feature off.
export const BROWSERS = {
  chromium: {
    title: 'Chromium',
    launch: () => chromium.launch({executablePath: CHROMIUM, args: CHROMIUM_ARGS}),
  },
  firefox: {
    title: 'Firefox',
    launch: async ({preferences = {}} = {}) => new FirefoxBrowser(await puppeteer.launch({
      browser: 'firefox', executablePath: FIREFOX, headless: true,
      defaultViewport: DEFAULT_VIEWPORT,
      extraPrefsFirefox: {...FIREFOX_PREFERENCES, ...preferences},
      env: {...process.env, MOZ_DISABLE_NONLOCAL_CONNECTIONS: '1'},
    })),
  },
  webkit: {
    title: 'WebKit',
    launch: () => WebKitBrowser.launch(),
  },
};

export function launchBrowser(name = 'chromium', options = {}) {
  return BROWSERS[name].launch(options);
}

// A fresh page in a context of its own: its own shared folder, nothing left from
// another test. Errors of the page fail the test that made it. The service
// worker, which would keep the whole site in every context, is left out unless
// asked for ({serviceWorkers: 'allow'}, in Chromium): the page works the same
// without it.
export async function freshPage(browser, options = {}) {
  if (browser instanceof FirefoxBrowser || browser instanceof WebKitBrowser) return browser.newPage(options);
  const context = await browser.newContext({serviceWorkers: 'block', ...options});
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.close = () => context.close();
  return page;
}

// The options of a page that Firefox and WebKit take here: a viewport, and no
// service worker (as the tests' Chromium contexts have none).
function viewportOf({viewport = DEFAULT_VIEWPORT, serviceWorkers = 'block', ...rest}, browser) {
  const unknown = Object.keys(rest).filter((option) => rest[option] !== undefined);
  if (unknown.length) throw new Error(`a ${browser} page takes no ${unknown.join(', ')} here`);
  if (serviceWorkers !== 'block') throw new Error(`a ${browser} page has no service worker here`);
  return viewport;
}

// ---- a page driven by scripts run in it: Firefox's and WebKit's ----

// How an element is found in the page: its first match for a selector, or the
// first button or link of a name (Playwright's getByRole for those two).
const BY_SELECTOR = (selector) => document.querySelector(selector);
const BY_ROLE = ([role, name]) => [...document.querySelectorAll(
    role === 'button' ? 'button, [role="button"]' : 'a[href], [role="link"]')]
    .find((element) => (element.getAttribute('aria-label') ?? element.textContent).trim() === name) ?? null;

// What a page gives: run(expression) evaluates a JavaScript expression in the
// page and gives its value (a promise's, once kept), clickAt(x, y) clicks
// there, keys(['Control', 'Home']) presses the last key with the others held.
// Elements are found in the page at every step, not held: a handle of WebDriver
// costs round trips of its own.
class ScriptedPage {
  constructor() {
    this.errors = [];
    this.keyboard = {
      press: (keys) => this.keys(keys.split('+')),
      type: (text) => this.type(text),
    };
  }

  evaluate(work, argument) {
    return this.run(`(${work})(${JSON.stringify(argument ?? null)})`);
  }

  // Asked once, and polled in the page until it holds: a wait asked of the
  // browser again and again costs a round trip each time.
  async waitForFunction(predicate, argument, {timeout = 30000} = {}) {
    const held = await this.run(`(async () => {
      const predicate = ${predicate};
      const argument = ${JSON.stringify(argument ?? null)};
      const until = performance.now() + ${timeout};
      for (;;) {
        const value = await predicate(argument);
        if (value) return {value};
        if (performance.now() > until) return null;
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
    })()`);
    if (!held) throw new Error(`waitForFunction: still not so after ${timeout} ms: ${predicate}`);
    return held.value;
  }

  waitForSelector(selector, {timeout = 30000} = {}) {
    return this.element(BY_SELECTOR, selector).shows(timeout);
  }

  waitForTimeout(milliseconds) {
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
  }

  click(selector) {
    return this.element(BY_SELECTOR, selector).click();
  }

  // As Playwright fills a field: focused, its text replaced, an input event.
  async fill(selector, text) {
    const field = this.element(BY_SELECTOR, selector);
    await field.shows();
    await field.with((element, value) => {
      element.focus();
      element.value = value;
      element.dispatchEvent(new Event('input', {bubbles: true}));
    }, text);
  }

  async press(selector, keys) {
    const target = this.element(BY_SELECTOR, selector);
    await target.shows();
    await target.with((element) => element.focus());
    await this.keys(keys.split('+'));
  }

  async addScriptTag({path}) {
    await this.evaluate((text) => {
      const script = document.createElement('script');
      script.textContent = text;
      document.head.append(script);
    }, readFileSync(path, 'utf-8'));
  }

  locator(selector) {
    return this.element(BY_SELECTOR, selector).locator;
  }

  getByRole(role, {name}) {
    if (!['button', 'link'].includes(role)) throw new Error(`getByRole: no ${role} here`);
    return this.element(BY_ROLE, [role, name]).locator;
  }

  element(finder, wanted) {
    const find = `(${finder})(${JSON.stringify(wanted)})`;
    const visible = (element) => element !== null && element.checkVisibility({visibilityProperty: true});
    const element = {
      // work(element, argument) in the page, on the element as it stands now.
      with: (work, argument = null) => this.run(`(${work})(${find}, ${JSON.stringify(argument)})`),
      exists: (timeout) => this.waitForFunction(`() => ${find} !== null`, null, {timeout}),
      shows: (timeout) => this.waitForFunction(`() => (${visible})(${find})`, null, {timeout}),
      // Its middle, once it shows, scrolled into sight.
      click: async () => {
        await element.shows();
        const {x, y} = await element.with((target) => {
          target.scrollIntoView({block: 'center', inline: 'center'});
          const box = target.getBoundingClientRect();
          return {x: box.x + box.width / 2, y: box.y + box.height / 2};
        });
        await this.clickAt(x, y);
      },
    };
    const read = (work, argument) => element.exists().then(() => element.with(work, argument));
    element.locator = {
      textContent: () => read((target) => target.textContent),
      getAttribute: (name) => read((target, attribute) => target.getAttribute(attribute), name),
      isDisabled: () => read((target) => target.disabled === true),
      isHidden: () => element.with((target) => !(target !== null &&
          target.checkVisibility({visibilityProperty: true}))),
      count: () => (finder === BY_SELECTOR ?
        this.evaluate((all) => document.querySelectorAll(all).length, wanted) :
        element.with((target) => (target === null ? 0 : 1))),
      evaluate: read,
      click: element.click,
    };
    return element;
  }
}

// ---- Firefox ----

class FirefoxBrowser {
  constructor(browser) {
    this.browser = browser;
  }

  // (Asked for many contexts at once, Firefox now and then discards the tab
  // it has just made for one: then the context is made again.)
  async newPage(options = {}) {
    const viewport = viewportOf(options, 'Firefox');
    for (let tries = 1; ; tries++) {
      const context = await this.browser.createBrowserContext();
      try {
        const page = await context.newPage();
        await page.setViewport(viewport);
        return new FirefoxPage(page, context);
      } catch (error) {
        await context.close().catch(() => {});
        if (tries === 3 || !/no such frame/.test(error.message)) throw error;
      }
    }
  }

  close() {
    return this.browser.close();
  }
}

class FirefoxPage extends ScriptedPage {
  constructor(page, context) {
    super();
    this.page = page;
    this.context = context;
    page.on('pageerror', (error) => this.errors.push(String(error)));
  }

  goto(url) {
    return this.page.goto(url);
  }

  reload() {
    return this.page.reload();
  }

  run(expression) {
    return this.page.evaluate(expression);
  }

  clickAt(x, y) {
    return this.page.mouse.click(x, y);
  }

  async keys(names) {
    const key = names.at(-1);
    const held = names.slice(0, -1);
    for (const modifier of held) await this.page.keyboard.down(modifier);
    await this.page.keyboard.press(key);
    for (const modifier of held.reverse()) await this.page.keyboard.up(modifier);
  }

  type(text) {
    return this.page.keyboard.type(text);
  }

  close() {
    return this.context.close();
  }
}

// ---- WebKit ----

// WebDriver's codes of the keys the tests press (its Keys table).
const WEBDRIVER_KEYS = {Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', Control: '\uE009', Shift: '\uE008',
  ArrowLeft: '\uE012', ArrowRight: '\uE014', ArrowUp: '\uE013', ArrowDown: '\uE015', Home: '\uE011',
  End: '\uE010', Backspace: '\uE003'};

async function freePort() {
  const server = createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const {port} = server.address();
  server.close();
  return port;
}

// One WebKitWebDriver on a display of its own; each page a WebDriver session,
// a MiniBrowser of its own with nothing kept from another, one page at a time.
class WebKitBrowser {
  static async launch() {
    const display = spawn(join(TOP, 'testing', 'harness', 'virtual-display'), ['1280x1024x24'],
        {stdio: ['pipe', 'pipe', 'inherit']});
    const [line] = await Promise.race([once(display.stdout, 'data'),
      once(display, 'exit').then(() => { throw new Error('testing/harness/virtual-display gave no display'); })]);
    const port = await freePort();
    // (It keeps one session at a time: a page that a failed test left open gives way.)
    const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`, '--replace-on-new-session'],
        {env: {...process.env, DISPLAY: String(line).trim()}, stdio: ['ignore', 'ignore', 'inherit']});
    const browser = new WebKitBrowser(`http://127.0.0.1:${port}`, driver, display);
    for (let tries = 0; ; tries++) {
      try {
        if ((await fetch(`${browser.url}/status`)).ok) return browser;
      } catch (error) {
        if (tries === 100) throw error;
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  constructor(url, driver, display) {
    this.url = url;
    this.driver = driver;
    this.display = display;
  }

  // One request of WebDriver; gives its value, or throws what the driver said.
  async request(method, path, body) {
    const response = await fetch(`${this.url}${path}`, {method, headers: {'Content-Type': 'application/json'},
      body: body === undefined ? undefined : JSON.stringify(body)});
    const {value} = await response.json();
    if (!response.ok) throw new Error(`WebKit: ${value.error}: ${value.message}`);
    return value;
  }

  async newPage(options = {}) {
    const viewport = viewportOf(options, 'WebKit');
    const {sessionId} = await this.request('POST', '/session', {capabilities: {alwaysMatch: {
      'webkitgtk:browserOptions': {binary: minibrowser(), args: ['--automation']},
    }}});
    const page = new WebKitPage(this, `/session/${sessionId}`);
    await page.call('POST', '/timeouts', {script: 300000, pageLoad: 60000});
    await page.call('POST', '/window/rect', {...viewport});
    return page;
  }

  async close() {
    this.driver.kill();
    await once(this.driver, 'exit');
    this.display.stdin.end();
    await once(this.display, 'exit');
  }
}

class WebKitPage extends ScriptedPage {
  constructor(browser, session) {
    super();
    this.browser = browser;
    this.session = session;
  }

  call(method, path, body) {
    return this.browser.request(method, `${this.session}${path}`, body);
  }

  goto(url) {
    return this.call('POST', '/url', {url});
  }

  reload() {
    return this.call('POST', '/refresh', {});
  }

  // What the expression gives, or the error it threw, as WebDriver's
  // asynchronous script hands it back.
  async run(expression) {
    const outcome = await this.call('POST', '/execute/async', {args: [], script: `
      const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => ${expression}).then(
          (value) => done({value: value === undefined ? null : value}),
          (error) => done({error: String(error && error.stack || error)}));`});
    if (outcome.error !== undefined) throw new Error(`in WebKit's page: ${outcome.error}`);
    return outcome.value;
  }

  clickAt(x, y) {
    return this.call('POST', '/actions', {actions: [{type: 'pointer', id: 'mouse', parameters: {pointerType: 'mouse'},
      actions: [{type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport'},
        {type: 'pointerDown', button: 0}, {type: 'pointerUp', button: 0}]}]});
  }

  keys(names) {
    const codes = names.map((name) => WEBDRIVER_KEYS[name] ?? name);
    const held = codes.slice(0, -1);
    return this.call('POST', '/actions', {actions: [{type: 'key', id: 'keyboard', actions: [
      ...held.map((value) => ({type: 'keyDown', value})),
      {type: 'keyDown', value: codes.at(-1)}, {type: 'keyUp', value: codes.at(-1)},
      ...held.reverse().map((value) => ({type: 'keyUp', value}))]}]});
  }

  type(text) {
    return this.call('POST', '/actions', {actions: [{type: 'key', id: 'keyboard', actions: [...text].flatMap(
        (character) => [{type: 'keyDown', value: character === '\n' ? WEBDRIVER_KEYS.Enter : character},
          {type: 'keyUp', value: character === '\n' ? WEBDRIVER_KEYS.Enter : character}])}]});
  }

  close() {
    return this.call('DELETE', '', undefined);
  }
}
