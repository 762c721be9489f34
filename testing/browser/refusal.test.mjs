// refusal: a browser that cannot pause a program while it waits for an answer
// (it lacks JavaScript Promise Integration) is told so by the page before
// anything runs, in one sentence, and runs nothing: no run, no ending made up
// for one, no change said to run. The rest of the page works, the compiler too.
// In Firefox with the feature turned off, and in WebKit, which has none yet.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';
import {freshPage, open, siteAndBrowser} from './site.mjs';

const SENTENCE = 'This browser cannot run the programs: they need WebAssembly\'s JavaScript Promise ' +
    'Integration, which Chrome and Edge have from version 137, Firefox from 153 and Safari from 27.';

// The compiler is fetched on the first change of a fresh page.
const COMPILE_TIME = 240000;

// What the page shows of the run.
const shown = (page) => page.evaluate(() => ({
  state: document.getElementById('terminal').dataset.state,
  screen: document.getElementById('screen').textContent,
  ending: document.getElementById('ending').textContent,
  session: window.collection.session(),
  runningWhat: document.getElementById('running-what').textContent,
  disabled: ['answer', 'end-input', 'stop', 'run-again', 'copy-session']
      .filter((id) => document.getElementById(id).disabled),
}));

const REFUSED = {state: 'refused', screen: '', ending: SENTENCE, session: '', runningWhat: '',
  disabled: ['answer', 'end-input', 'stop', 'run-again', 'copy-session']};

function refusal(shared) {
  test('the page says so before anything runs, and runs no program', async () => {
    const page = await freshPage(shared.browser);
    await page.goto(`${shared.site.url}index.html`);
    await page.waitForSelector('#program-list a');
    assert.equal(await page.locator('#cannot-run').textContent(), SENTENCE);
    assert.equal(await page.locator('#cannot-run').isHidden(), false);
    for (const name of ['bouncing_ball', 'greet_name']) {
      await open(page, shared.site, name);
      assert.deepEqual(await shown(page), REFUSED, name);
      assert.equal(await page.locator('#window-area canvas').count(), 0, name);
    }
    // The runner, asked all the same, starts nothing and makes up no ending.
    const told = await page.evaluate(() => new Promise((resolve) => {
      const runner = new Worker('runner.js');
      const messages = [];
      runner.onmessage = ({data}) => messages.push(data.type);
      runner.postMessage({type: 'start', program: 'hello_world', clock: null, files: {}});
      setTimeout(() => {
        runner.terminate();
        resolve(messages);
      }, 1000);
    }));
    assert.deepEqual(told, ['refused']);
    // Watch it run records the README session all the same: the tracer needs none of it.
    await page.evaluate(() => window.collection.watch());
    await page.waitForSelector('#watch-view [aria-current="step"]');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a change compiles, and is not said to run', {timeout: COMPILE_TIME}, async () => {
    const page = await freshPage(shared.browser);
    await open(page, shared.site, 'greet_name');
    const source = await page.evaluate(() => window.collection.source());
    await page.evaluate((text) => window.collection.setSource(text), source.replace('Hello ', 'Welcome, '));
    const result = await page.evaluate(() => window.collection.runChange().then(
        ({ok, messages}) => ({ok, messages})));
    assert.deepEqual(result, {ok: true, messages: ''});
    assert.equal(await page.locator('#compiler').getAttribute('data-state'), 'ready');
    assert.equal(await page.locator('#compiler-status').textContent(),
        'Your change compiled; this browser cannot run it.');
    assert.deepEqual(await shown(page), REFUSED);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

describe('Firefox without Promise Integration', () => refusal(siteAndBrowser('firefox',
    {preferences: {'javascript.options.wasm_js_promise_integration': false}})));

describe('WebKit', () => refusal(siteAndBrowser('webkit')));
