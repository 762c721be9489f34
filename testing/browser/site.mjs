// site: what the browser tests share. Serves the built site on 127.0.0.1, starts
// the browsers, and plays a transcript in a page as the native replay does: each
// answer typed only once the program waits.
//
// The browsers (browsers.mjs): Debian's Chromium, driven by playwright-core, and
// Debian's Firefox ESR, driven over WebDriver BiDi by puppeteer-core, each with a
// profile of its own that ends with it; and WebKit, which cannot run the programs
// yet, for the page's refusal (refusal.test.mjs).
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
// before its tests. The page of freshPage has, in every browser, these of
// Playwright's methods, with Playwright's meaning:
//   goto(url), reload(), evaluate(fn, arg), waitForFunction(fn, arg, {timeout}),
//   waitForSelector(selector, {timeout}) (until it shows), click(selector),
//   fill(selector, text), press(selector, key), keyboard.press(key) (such as
//   'Control+d'), keyboard.type(text), addScriptTag({path}), waitForTimeout(ms),
//   locator(selector) and getByRole('button' or 'link', {name}), with
//   textContent(), getAttribute(name), isHidden(), isDisabled(), count(),
//   evaluate(fn, arg) and click(), on the first element they find;
//   and page.errors, the page's uncaught errors (none heard in WebKit, whose
//   WebDriver does not tell them), and close().
// In Chromium the page is Playwright's own, so a test that needs more of it
// (route, request, downloads, the clipboard, colorScheme) runs in Chromium
// alone: siteAndBrowser() as before, or inBrowsers(body, ['chromium']).
// COLLECTION_BROWSERS (such as "firefox") runs inBrowsers in those only.
import {execFileSync, spawnSync} from 'node:child_process';
import {cpSync, createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, statSync,
  writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {availableParallelism, tmpdir} from 'node:os';
import {basename, dirname, extname, join, normalize, relative} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, describe} from 'node:test';
import {BROWSERS, freshPage, launchBrowser} from './browsers.mjs';

export {BROWSERS, freshPage, launchBrowser};

export const TOP = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const SITE = process.env.COLLECTION_SITE || join(TOP, 'build', 'web', 'site');
export const REPLAY = process.env.COLLECTION_REPLAY || join(TOP, 'build', 'ci', 'testing', 'replay');

// How many pages play at once (of the cores this process may use).
export const PAGES = Math.max(2, Math.min(8, Math.floor(availableParallelism() / 2)));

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

// Of the browsers a file runs in, those COLLECTION_BROWSERS names, when set.
const CHOSEN = process.env.COLLECTION_BROWSERS?.split(',');

// Runs body(shared) once per browser, each in a describe of its own (see above).
export function inBrowsers(body, names = ['chromium', 'firefox']) {
  for (const name of names.filter((each) => !CHOSEN || CHOSEN.includes(each))) {
    describe(BROWSERS[name].title, () => body(siteAndBrowser(name)));
  }
}

// axe-core's serious and critical findings on the page as it stands, each as
// "rule: the elements".
export async function accessibilityFindings(page) {
  await page.addScriptTag({path: join(TOP, 'node_modules', 'axe-core', 'axe.min.js')});
  return page.evaluate(async () => (await window.axe.run(document)).violations
      .filter((violation) => ['serious', 'critical'].includes(violation.impact))
      .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`));
}

// The file of a program as a task's reference change leaves it: the patch
// beside the program's tests (never in the site) applied to a copy of the
// program's folder, as the build applies it. program: its catalogue entry.
export function referenceChange(program, task) {
  const folder = join(TOP, program.group, program.name);
  const copy = mkdtempSync(join(tmpdir(), 'task-'));
  try {
    cpSync(folder, copy, {recursive: true});
    execFileSync('patch', ['-p1', '--quiet', '-i', join(folder, 'tasks', `${task.id}.patch`)], {cwd: copy});
    return readFileSync(join(copy, task.file), 'utf-8');
  } finally {
    rmSync(copy, {recursive: true, force: true});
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

// Where two texts first differ, with a little of both around it, as the native
// harness reports it (replay --difference); '' when they are the same. `what`
// names the text.
export function difference(expected, actual, what = 'session') {
  if (expected === actual) return '';
  const folder = mkdtempSync(join(tmpdir(), 'difference-'));
  try {
    writeFileSync(join(folder, 'expected'), expected);
    writeFileSync(join(folder, 'actual'), actual);
    const said = spawnSync(REPLAY, ['--difference', join(folder, 'expected'), join(folder, 'actual'), what],
        {encoding: 'utf-8'});
    if (said.status !== 1) throw new Error(`replay --difference: ${said.stderr || said.error}`);
    return said.stdout.replace(/\n$/, '');
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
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

