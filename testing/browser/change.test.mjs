// change: a learner's change compiled in the page runs in the terminal, and a
// change that does not compile shows what the compiler said, its places linked
// to the editor. In each browser.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';
import {freshPage, inBrowsers, open, settled, type} from './site.mjs';

// The compiler is fetched on the first change of a fresh browser context.
const COMPILE_TIME = 120000;

async function runChange(page) {
  const runs = await page.evaluate(() => window.collection.runs);
  const result = await page.evaluate(() => window.collection.runChange().then(
      ({ok, messages}) => ({ok, messages})));
  if (result.ok) await page.waitForFunction((before) => window.collection.runs > before, runs);
  return result;
}

inBrowsers((shared) => {
  describe('a change run in the page', () => {
    test('a changed text shows in the run, and the page says the change runs', {timeout: COMPILE_TIME * 2}, async () => {
      const page = await freshPage(shared.browser);
      await open(page, shared.site, 'greet_name');
      await settled(page);
      const source = await page.evaluate(() => window.collection.source());
      assert.match(source, /Hello /);
      await page.evaluate((text) => window.collection.setSource(text), source.replace('Hello ', 'Welcome, '));
      const result = await runChange(page);
      assert.equal(result.ok, true, result.messages);
      assert.equal(await page.locator('#compiler').getAttribute('data-state'), 'ready');
      assert.equal(await page.locator('#running-what').textContent(), 'Running: your change.');
      assert.equal(await settled(page, COMPILE_TIME), 'waiting');
      await type(page, 'Ada');
      await page.waitForSelector('#terminal[data-state="ended"]');
      assert.equal(await page.evaluate(() => window.collection.session()),
          'What is your name?«Ada»\n\nWelcome, Ada[exit 0]\n');
      // Run again runs the change again.
      await page.click('#run-again');
      assert.equal(await settled(page), 'waiting');
      assert.equal(await page.locator('#running-what').textContent(), 'Running: your change.');
      await page.close();
    });

    test('a syntax error shows the compiler\'s message, its line linked and marked', {timeout: COMPILE_TIME * 2}, async () => {
      const page = await freshPage(shared.browser);
      await open(page, shared.site, 'hello_world');
      const source = await page.evaluate(() => window.collection.source());
      const lines = source.split('\n');
      const broken = lines.findIndex((line) => line.includes('std::cout'));
      lines[broken] = lines[broken].replace(/;\s*$/, '');
      await page.evaluate((text) => window.collection.setSource(text), lines.join('\n'));
      const result = await runChange(page);
      assert.equal(result.ok, false);
      assert.equal(await page.locator('#compiler').getAttribute('data-state'), 'failed');
      assert.equal(await page.locator('#messages').textContent(), result.messages);
      assert.match(result.messages, new RegExp(`^main\\.cpp:${broken + 1}:\\d+: error: `, 'm'));
      await page.click(`#messages [data-line="${broken + 1}"]`);
      assert.equal(await page.locator('.cm-marked-line').textContent(), lines[broken]);
      assert.equal(await page.locator('#running-what').textContent(), 'Running: the original program.' +
          ' Your change runs with Run my change.');
      await page.close();
    });
  });
});
