// site: what the browser tests share. Serves the built site on 127.0.0.1, starts
// the browsers, and plays a transcript in a page as the native replay does: each
// answer typed only once the program waits.
//
// The browsers: Debian's Chromium, driven by playwright-core, and Debian's
// Firefox ESR, driven over WebDriver BiDi by puppeteer-core, each with a profile
// of its own that ends with it and no connection beyond this machine. (WebKit,
// which cannot run the programs yet, is driven in webkit.mjs.)
//
// A test file says once what it does, and runs in both browsers:
//
//   inBrowsers((shared) => {
//     describe('what it tests', () => {
//       test('...', async () => {
//         const page = await freshPage(shared.browser, {viewport: {width: 390, height: 844}});
//         await open(page, shared.site, 'greet_name');
//         ...
//
// inBrowsers runs the body once per browser, in a describe named after it, with
// shared.site, shared.browser and shared.name ('chromium' or 'firefox') set
// before its tests. The page of freshPage has, in both browsers, these of
// Playwright's methods, with Playwright's meaning:
//   goto(url), reload(), evaluate(fn, arg), waitForFunction(fn, arg, {timeout}),
//   waitForSelector(selector, {timeout}) (until it shows), click(selector),
//   fill(selector, text), press(selector, key), keyboard.press(key) (such as
//   'Control+d'), keyboard.type(text), addScriptTag({path}), waitForTimeout(ms),
//   locator(selector) and getByRole('button' or 'link', {name}), with
//   textContent(), getAttribute(name), isHidden(), isDisabled(), count(),
//   evaluate(fn, arg) and click(), on the first element they find;
//   and page.errors, the page's uncaught errors, and close().
// In Chromium the page is Playwright's own, so a test that needs more of it
// (route, request, downloads, the clipboard, colorScheme) runs in Chromium
// alone: siteAndBrowser() as before, or inBrowsers(body, ['chromium']).
// COLLECTION_BROWSERS (such as "firefox") runs inBrowsers in those only.
import {execFileSync} from 'node:child_process';
import {createReadStream, existsSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {cpus} from 'node:os';
import {basename, dirname, extname, join, normalize, relative} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, describe} from 'node:test';
import {chromium} from 'playwright-core';
import puppeteer from 'puppeteer-core';

export const TOP = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const SITE = process.env.COLLECTION_SITE || join(TOP, 'build', 'web', 'site');
const REPLAY = process.env.COLLECTION_REPLAY || join(TOP, 'build', 'ci', 'testing', 'replay');
const CHROMIUM = process.env.COLLECTION_CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.COLLECTION_FIREFOX || '/usr/bin/firefox-esr';

// How many pages play at once.
export const PAGES = Math.max(2, Math.min(8, Math.floor(cpus().length / 2)));

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// A plain static host: files as they are, no special headers.
export async function serveSite() {
  if (!existsSync(join(SITE, 'index.html'))) {
    throw new Error(`no site at ${SITE}: build it with cmake --preset web && cmake --build --preset web`);
  }
  const server = createServer((request, response) => {
    const path = normalize(join(SITE, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    const inside = !relative(SITE, path).startsWith('..');
    const file = inside && existsSync(path) && statSync(path).isDirectory() ? join(path, 'index.html') : path;
    if (!inside || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[extname(file)] || 'text/plain; charset=utf-8'});
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

const CHROMIUM_ARGS = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-default-apps', '--disable-sync', '--no-first-run'];

// What keeps Firefox to this machine: its own settings service told to stay
// still, on top of puppeteer-core's preferences against updates, telemetry and
// the like; and, in the environment, every connection beyond this machine refused.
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
};

const DEFAULT_VIEWPORT = {width: 1280, height: 720};  // Playwright's, for both

export function launchBrowser(name = 'chromium', options = {}) {
  return BROWSERS[name].launch(options);
}

// For a test file: the site served and the browser started before its tests,
// both ended after them.
export function siteAndBrowser(name = 'chromium', options = {}) {
  const shared = {name};
  before(async () => {
    shared.site = await serveSite();
    shared.browser = await launchBrowser(name, options);
  });
  after(async () => {
    await shared.browser?.close();
    shared.site?.close();
  });
  return shared;
}

// The browsers inBrowsers runs in, unless COLLECTION_BROWSERS names others.
const CHOSEN = (process.env.COLLECTION_BROWSERS || 'chromium,firefox').split(',').filter(Boolean);

// Runs body(shared) once per browser, each in a describe of its own (see above).
export function inBrowsers(body, names = Object.keys(BROWSERS)) {
  for (const name of names.filter((each) => CHOSEN.includes(each))) {
    describe(BROWSERS[name].title, () => body(siteAndBrowser(name)));
  }
}

// A fresh page in a context of its own: its own shared folder, nothing left from
// another test. Errors of the page fail the test that made it.
export async function freshPage(browser, options = {}) {
  if (browser instanceof FirefoxBrowser) return browser.newPage(options);
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.close = () => context.close();
  return page;
}

// axe-core's serious and critical findings on the page as it stands, each as
// "rule: the elements".
export async function accessibilityFindings(page) {
  await page.addScriptTag({path: join(TOP, 'node_modules', 'axe-core', 'axe.min.js')});
  return page.evaluate(async () => (await window.axe.run(document)).violations
      .filter((violation) => ['serious', 'critical'].includes(violation.impact))
      .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`));
}

// ---- Firefox: puppeteer-core's page with the methods the tests use, as Playwright's ----

class FirefoxBrowser {
  constructor(browser) {
    this.browser = browser;
  }

  async newPage({viewport = DEFAULT_VIEWPORT, serviceWorkers = 'block', ...rest} = {}) {
    if (serviceWorkers !== 'block') throw new Error('a Firefox page has no service worker here');
    const unknown = Object.keys(rest).filter((option) => rest[option] !== undefined);
    if (unknown.length) throw new Error(`a Firefox page takes no ${unknown.join(', ')} here`);
    const context = await this.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(viewport);
    return new FirefoxPage(page, context);
  }

  close() {
    return this.browser.close();
  }
}

// Playwright's names of keys joined by +, such as 'Control+Home'.
async function pressKeys(keyboard, keys) {
  const parts = keys.split('+');
  const key = parts.pop();
  for (const modifier of parts) await keyboard.down(modifier);
  await keyboard.press(key);
  for (const modifier of parts.reverse()) await keyboard.up(modifier);
}

// How an element is found in the page: its first match for a selector, or the
// first button or link of a name (Playwright's getByRole for those two).
const BY_SELECTOR = (selector) => document.querySelector(selector);
const BY_ROLE = ([role, name]) => [...document.querySelectorAll(
    role === 'button' ? 'button, [role="button"]' : 'a[href], [role="link"]')]
    .find((element) => (element.getAttribute('aria-label') ?? element.textContent).trim() === name) ?? null;

class FirefoxPage {
  constructor(page, context) {
    this.page = page;
    this.context = context;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(String(error)));
    this.keyboard = {
      press: (keys) => pressKeys(page.keyboard, keys),
      type: (text) => page.keyboard.type(text),
    };
  }

  goto(url) {
    return this.page.goto(url);
  }

  reload() {
    return this.page.reload();
  }

  evaluate(work, argument) {
    return this.page.evaluate(work, argument);
  }

  // Asked once, and polled in the page until it holds: puppeteer-core's own
  // wait asks Firefox again and again, a round trip each time.
  async waitForFunction(predicate, argument, {timeout = 30000} = {}) {
    const held = await this.page.evaluate(`(async () => {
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
    await pressKeys(this.page.keyboard, keys);
  }

  addScriptTag(options) {
    return this.page.addScriptTag(options);
  }

  locator(selector) {
    return this.element(BY_SELECTOR, selector).locator;
  }

  getByRole(role, {name}) {
    if (!['button', 'link'].includes(role)) throw new Error(`getByRole: no ${role} here`);
    return this.element(BY_ROLE, [role, name]).locator;
  }

  // An element found anew at every step. (Elements are found in the page, not
  // held: each handle of WebDriver BiDi costs round trips of its own.)
  element(finder, wanted) {
    const find = `(${finder})(${JSON.stringify(wanted)})`;
    const visible = (element) => element !== null && element.checkVisibility({visibilityProperty: true});
    const element = {
      // work(element, argument) in the page, on the element as it stands now.
      with: (work, argument = null) => this.page.evaluate(
          `(${work})(${find}, ${JSON.stringify(argument)})`),
      exists: (timeout) => this.waitForFunction(new Function(`return ${find} !== null;`), null, {timeout}),
      shows: (timeout) => this.waitForFunction(new Function(`return (${visible})(${find});`), null, {timeout}),
      // Its middle, once it shows, scrolled into sight.
      click: async () => {
        await element.shows();
        const {x, y} = await element.with((target) => {
          target.scrollIntoView({block: 'center', inline: 'center'});
          const box = target.getBoundingClientRect();
          return {x: box.x + box.width / 2, y: box.y + box.height / 2};
        });
        await this.page.mouse.click(x, y);
      },
    };
    const read = (work, argument) => element.exists().then(() => element.with(work, argument));
    element.locator = {
      textContent: () => read((target) => target.textContent),
      getAttribute: (name) => read((target, attribute) => target.getAttribute(attribute), name),
      isDisabled: () => read((target) => target.disabled === true),
      evaluate: read,
      isHidden: () => element.with((target) => !(target !== null &&
          target.checkVisibility({visibilityProperty: true}))),
      count: () => finder === BY_SELECTOR ? this.evaluate((all) => document.querySelectorAll(all).length, wanted) :
        element.with((target) => (target === null ? 0 : 1)),
      click: element.click,
    };
    return element;
  }

  close() {
    return this.context.close();
  }
}

// Every transcript of the collection, found and read by the collection's one
// transcript player (replay --list and --parse).
export function transcripts() {
  if (!existsSync(REPLAY)) {
    throw new Error(`no transcript parser at ${REPLAY}: build it with cmake --build --preset ci --target replay`);
  }
  const found = [];
  for (const line of execFileSync('python3', ['-c',
    'import sys; sys.path.insert(0, "scripts"); import catalogue\n' +
    'for p in catalogue.programs():\n' +
    '    print(p.group + "/" + p.name)'],
    {cwd: TOP, encoding: 'utf-8'}).trim().split('\n')) {
    const name = line.split('/')[1];
    const files = execFileSync(REPLAY, ['--list', join(TOP, line)], {encoding: 'utf-8'});
    for (const path of files.split('\n').filter(Boolean)) {
      const file = basename(path);
      const parsed = JSON.parse(execFileSync(REPLAY, ['--parse', path], {encoding: 'utf-8'}));
      parsed.transcripts.forEach((transcript, index) => {
        const where = `${line}/${file}` + (parsed.transcripts.length > 1 ? ` #${index + 1}` : '');
        found.push({program: name, where, ...transcript});
      });
    }
  }
  return found;
}

const state = (page) => page.locator('#terminal').getAttribute('data-state');

// Waits until the program waits for an answer or has ended; gives which.
export async function settled(page, timeout = 15000) {
  await page.waitForFunction(
      () => ['waiting', 'ended'].includes(document.getElementById('terminal').dataset.state),
      null, {timeout});
  return state(page);
}

// Opens program `name` (at a fixed second when `clock` is given) and waits
// until its run has begun, so no state of an earlier run is taken for its own.
export async function open(page, site, name, clock = null) {
  const runs = await page.evaluate(() => window.collection?.runs ?? 0).catch(() => 0);
  await page.goto(`${site.url}index.html#${name}${clock === null ? '' : `?clock=${clock}`}`);
  await page.waitForFunction(([wanted, earlier]) => window.collection?.program === wanted &&
      window.collection.runs > earlier, [name, runs], {timeout: 15000});
}

export async function type(page, line) {
  await page.fill('#answer', line);
  await page.press('#answer', 'Enter');
}

// Plays the transcript in `page`; gives the first difference, or '' when it went as written.
// The page's Copy session must give the transcript's text as written (transcript.text):
// before each answer, all of it up to that answer's «.
export async function replay(page, site, transcript) {
  await open(page, site, transcript.program, transcript.clock);
  const whole = transcript.text;
  const answers = [...whole.matchAll(/«/g)].map((found) => found.index);
  for (const [index, {answer}] of transcript.dialogue.entries()) {
    const expected = whole.slice(0, answers[index]);
    const now = await settled(page);
    const shown = await page.evaluate(() => window.collection.session());
    if (now !== 'waiting' || shown !== expected) {
      return `before answer ${index + 1} (${JSON.stringify(answer)}) the program ` +
          `${now === 'waiting' ? 'waited' : 'had ended'}\n` + difference(expected, shown);
    }
    await type(page, answer.replace(/\n$/, ''));
  }
  // As the native harness does, the input is closed once every answer is in.
  if (await settled(page).catch(() => 'running') === 'waiting') await page.click('#end-input');
  await page.waitForFunction(() => document.getElementById('terminal').dataset.state === 'ended',
      null, {timeout: 15000}).catch(() => {});
  const shown = await page.evaluate(() => window.collection.session());
  if (transcript.end === null) {
    // A transcript without an ending: only the screen counts.
    const screen = shown.replace(/\[(exit \d+|signal SIG[A-Z0-9]+)\]\n$/, '');
    return screen === whole ? '' : difference(whole, screen);
  }
  return shown === whole ? '' : difference(whole, shown);
}

// Where two texts first differ, with a little of both around it.
export function difference(expected, actual) {
  let at = 0;
  while (at < expected.length && at < actual.length && expected[at] === actual[at]) at++;
  if (at === expected.length && at === actual.length) return '';
  const around = (text) => JSON.stringify(text.slice(Math.max(0, at - 40), at + 40));
  return `first difference at character ${at}:\n  expected ${around(expected)}\n  shown    ${around(actual)}`;
}

// Runs `work` over `items`, `PAGES` at a time.
export async function inParallel(items, work) {
  const results = new Array(items.length);
  let next = 0;
  async function worker() {
    while (next < items.length) {
      const index = next++;
      results[index] = await work(items[index]);
    }
  }
  await Promise.all(Array.from({length: Math.min(PAGES, items.length)}, worker));
  return results;
}

