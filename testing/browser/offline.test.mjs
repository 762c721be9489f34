// offline: a change shared by a link, opened in another browser, and the page
// with no network once it has been visited.
import assert from 'node:assert/strict';
import {deflateRawSync} from 'node:zlib';
import {describe, test} from 'node:test';
import {freshPage, open, settled, siteAndBrowser, type} from './site.mjs';

const shared = siteAndBrowser();

// The compiler is fetched on the first change of a fresh browser context.
const COMPILE_TIME = 120000;

const source = (page) => page.evaluate(() => window.collection.source());
const kept = (page, name) => page.evaluate((key) => localStorage.getItem(key), `collection.change.${name}`);
const ended = (page) => page.waitForSelector('#terminal[data-state="ended"]', {timeout: 15000});

async function runChange(page) {
  const runs = await page.evaluate(() => window.collection.runs);
  const result = await page.evaluate(() => window.collection.runChange().then(({ok, messages}) => ({ok, messages})));
  if (result.ok) await page.waitForFunction((before) => window.collection.runs > before, runs);
  return result;
}

// A receiver who has a change of their own kept for greet_name.
async function receiverWithOwnChange() {
  const page = await freshPage(shared.browser);
  await open(page, shared.site, 'greet_name');
  const original = await source(page);
  await page.evaluate((text) => window.collection.setSource(text), `${original}// my own\n`);
  return {page, original, own: await kept(page, 'greet_name')};
}

// The address of a link whose change is `data`, as the page would read it.
const linkWith = (data) => `${shared.site.url}index.html#greet_name?change=${data}`;

describe('a change shared by a link', () => {
  test('made in one browser, opened in another: shown as text, run only when asked, the receiver\'s own change kept',
      {timeout: COMPILE_TIME * 2}, async () => {
        const sender = await freshPage(shared.browser, {permissions: ['clipboard-read', 'clipboard-write']});
        await open(sender, shared.site, 'greet_name');
        const changed = (await source(sender)).replace('Hello ', 'Welcome, ') + '// <b>not markup</b>\n';
        await sender.evaluate((text) => window.collection.setSource(text), changed);
        const link = await sender.evaluate(() => window.collection.share());
        assert.match(link, /#greet_name\?change=[A-Za-z0-9_-]+$/);
        await sender.click('#share');
        await sender.waitForFunction(() => /on the clipboard/.test(document.getElementById('share-status').textContent));
        assert.equal(await sender.evaluate(() => navigator.clipboard.readText()), link);
        await sender.close();

        const {page, own} = await receiverWithOwnChange();
        const runs = await page.evaluate(() => window.collection.runs);
        await page.goto(link);
        await page.waitForFunction((before) => window.collection.runs > before && window.collection.source() !== null,
            runs);
        assert.equal(await source(page), changed);
        assert.equal(await page.locator('.cm-content b').count(), 0);
        assert.match(await page.locator('#link-words').textContent(), /came with a link/);
        // The program as built runs first.
        assert.match(await page.locator('#running-what').textContent(), /the original program/);
        assert.equal(await settled(page), 'waiting');
        await type(page, 'Ada');
        await ended(page);
        assert.match(await page.evaluate(() => window.collection.session()), /Hello Ada/);
        // Edits of the link's change are not kept over the receiver's own.
        await page.evaluate((text) => window.collection.setSource(`${text}// more\n`), changed);
        assert.equal(await kept(page, 'greet_name'), own);
        await page.evaluate((text) => window.collection.setSource(text), changed);
        const result = await runChange(page);
        assert.equal(result.ok, true, result.messages);
        assert.equal(await settled(page, COMPILE_TIME), 'waiting');
        await type(page, 'Ada');
        await ended(page);
        assert.match(await page.evaluate(() => window.collection.session()), /Welcome, Ada/);
        assert.equal(await kept(page, 'greet_name'), own);
        // Kept only when the receiver chooses to.
        await page.click('#keep-link');
        assert.deepEqual(JSON.parse(await kept(page, 'greet_name')), {'main.cpp': changed});
        assert.equal(new URL(page.url()).hash, '#greet_name');
        assert.equal(await page.locator('#link-note').isHidden(), true);
        assert.deepEqual(page.errors, []);
        await page.close();
      });

  test('a link that cannot be read shows the program as built, says so, and keeps the receiver\'s change', async () => {
    const valid = (files) => deflateRawSync(JSON.stringify(files)).toString('base64url');
    for (const [what, data] of [
      ['not compressed', 'bm90IGNvbXByZXNzZWQ'],
      ['not base64url', 'a%zz$'],
      ['cut short', valid({'main.cpp': 'int main() {}\n'.repeat(40)}).slice(0, 30)],
      ['a file the program does not have', valid({'other.cpp': 'int main() {}\n'})],
      ['not text', valid(['main.cpp'])],
    ]) {
      const {page, original, own} = await receiverWithOwnChange();
      const runs = await page.evaluate(() => window.collection.runs);
      await page.goto(linkWith(data));
      await page.waitForFunction((before) => window.collection.runs > before && window.collection.source() !== null,
          runs);
      assert.equal(await source(page), original, what);
      assert.match(await page.locator('#link-words').textContent(), /could not be read/, what);
      assert.equal(await page.locator('#keep-link').isHidden(), true, what);
      assert.equal(await kept(page, 'greet_name'), own, what);
      assert.equal(await settled(page), 'waiting', what);
      assert.deepEqual(page.errors, [], what);
      await page.close();
    }
  });

  test('a change too long for a link is refused with the reason, not cut', async () => {
    const page = await freshPage(shared.browser, {permissions: ['clipboard-read', 'clipboard-write']});
    await open(page, shared.site, 'greet_name');
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    // Text that compresses badly: 40,000 digits drawn at random.
    const digits = Array.from({length: 40000}, () => Math.floor(Math.random() * 10)).join('');
    await page.evaluate((text) => window.collection.setSource(`// ${text}\nint main() {}\n`), digits);
    const refused = await page.evaluate(() => window.collection.share().then(() => '', (error) => error.message));
    assert.match(refused, /too long for a link: it takes \d+ KB of the address, and a link holds at most 16 KB/);
    await page.click('#share');
    await page.waitForFunction(() => /too long/.test(document.getElementById('share-status').textContent));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'before');
    await page.close();
  });
});

// A context whose page is kept by the service worker, once it is installed.
async function visitedOnce(name) {
  const page = await freshPage(shared.browser, {serviceWorkers: 'allow'});
  await open(page, shared.site, name);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return page;
}

// The context set offline, then the page reloaded with program `name`.
async function offlineAgain(page, name) {
  await page.context().setOffline(true);
  await page.evaluate((wanted) => {
    location.hash = wanted;
  }, name);
  await page.reload();
  await page.waitForFunction((wanted) => window.collection?.program === wanted, name);
}

describe('the page offline, after one visit', () => {
  test('every program plays; a change cannot be compiled when the compiler was never fetched, and the page says so',
      async () => {
        const page = await visitedOnce('hello_world');
        await offlineAgain(page, 'greet_name');
        assert.equal(await settled(page), 'waiting');
        await type(page, 'Ada');
        await ended(page);
        assert.equal(await page.evaluate(() => window.collection.session()),
            'What is your name?«Ada»\n\nHello Ada[exit 0]\n');
        await page.waitForFunction(() => /cannot be compiled/.test(document.getElementById('offline').textContent));
        // Every other program too: the last one of the list, its source and its README.
        await open(page, shared.site, 'colour_flash');
        await page.waitForSelector('#readme h4');
        const result = await page.evaluate(() => window.collection.runChange());
        assert.equal(result.ok, false);
        assert.match(await page.locator('#compiler-status').textContent(),
            /offline, and the compiler has not been fetched yet/);
        assert.deepEqual(page.errors, []);
        await page.close();
      });

  test('a change compiles and runs when the compiler was fetched before', {timeout: COMPILE_TIME * 2}, async () => {
    const page = await visitedOnce('greet_name');
    const original = await source(page);
    await page.evaluate((text) => window.collection.setSource(text), original.replace('Hello ', 'Welcome, '));
    assert.equal((await runChange(page)).ok, true);
    await offlineAgain(page, 'greet_name');
    await page.waitForFunction(() => /changes compile/.test(document.getElementById('offline').textContent));
    const result = await runChange(page);
    assert.equal(result.ok, true, result.messages);
    assert.equal(await settled(page, COMPILE_TIME), 'waiting');
    await type(page, 'Ada');
    await ended(page);
    assert.equal(await page.evaluate(() => window.collection.session()),
        'What is your name?«Ada»\n\nWelcome, Ada[exit 0]\n');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
