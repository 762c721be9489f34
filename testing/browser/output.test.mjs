// output: a lot of output never freezes the page. It is shown completely, in
// time proportional to its size, and the page answers clicks all the while; a
// program that writes without end can be stopped at once, and what the page
// keeps of it stays bounded. The bounds here hold on a busy 2-core machine;
// benchmarks/web --output-only measures the figures themselves (frame gaps of
// at most 100 ms, Stop within 200 ms).
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';
import {freshPage, open, settled, siteAndBrowser} from './site.mjs';

const shared = siteAndBrowser();

// What the stage allows on a busy machine of 2 cores.
const SLOWEST_CLICK = 400;   // ms
const LONGEST_FRAME_GAP = 400;  // ms
const SLOWEST_STOP = 1000;   // ms
const COMPILE_TIME = 120000; // the compiler is fetched on the first change of a fresh browser context
const KEPT = 16777216;       // characters a run keeps (terminal.js)

// Watches how long each click waits before the page handles it, and every frame.
async function watchResponsiveness(page) {
  await page.evaluate(() => {
    window.watched = {clickDelays: [], frames: []};
    document.addEventListener('click', (event) => {
      window.watched.clickDelays.push(performance.now() - event.timeStamp);
    }, true);
    const frame = (time) => {
      window.watched.frames.push(time);
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
}

// Clicks a place of the page that does nothing, every 100 ms until `done`
// settles; gives how many clicks, the slowest, and the longest gap between two
// frames meanwhile.
async function clickWhile(page, done) {
  await page.evaluate(() => {
    window.watched.clickDelays = [];
    window.watched.frames = [];
  });
  let finished = false;
  done.finally(() => {
    finished = true;
  });
  const box = await page.locator('#program-idea').boundingBox();
  let clicks = 0;
  while (!finished) {
    await page.mouse.click(box.x + 2, box.y + 2);
    clicks += 1;
    await page.waitForTimeout(100);
  }
  await done;
  const watched = await page.evaluate(() => {
    const {clickDelays, frames} = window.watched;
    const gaps = frames.slice(1).map((time, at) => time - frames[at]);
    return {slowestClick: Math.max(0, ...clickDelays), longestGap: Math.max(0, ...gaps)};
  });
  return {clicks, ...watched};
}

// What Copy session puts on the clipboard.
async function copySession(page) {
  await page.evaluate(() => {
    document.getElementById('copy-status').textContent = '';
  });
  await page.click('#copy-session');
  await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
  return page.evaluate(() => navigator.clipboard.readText());
}

// Runs `text` as the change of the program on show; gives once its run has begun.
async function runChange(page, text) {
  const runs = await page.evaluate(() => window.collection.runs);
  await page.evaluate((source) => window.collection.setSource(source), text);
  const result = await page.evaluate(() => window.collection.runChange().then(
      ({ok, messages}) => ({ok, messages})));
  assert.equal(result.ok, true, result.messages);
  await page.waitForFunction((before) => window.collection.runs > before, runs);
}

// The screen as the session tells it: each answer in «» is the typed line.
const screenOfSession = (session) => session.replace(/«([^»]*)»\n/g, '$1\n');

describe('output that never freezes the page', () => {
  test('a 100 KB answer to harbor_town is shown completely, and the page answers clicks', async () => {
    const page = await freshPage(shared.browser, {viewport: {width: 1280, height: 900}});
    await open(page, shared.site, 'harbor_town');
    await settled(page);
    await watchResponsiveness(page);
    // 51200 moves, each jumping into the water and back to the wharf's menu.
    const answer = '1 '.repeat(51200);
    await page.fill('#answer', answer);
    await page.press('#answer', 'Enter');
    const watched = await clickWhile(page, page.waitForFunction(
        () => document.getElementById('terminal').dataset.state === 'waiting', null, {timeout: 120000}));
    const [screen, session] = await page.evaluate(
        () => [document.getElementById('screen').textContent, window.collection.session()]);
    assert.equal(screen, screenOfSession(session));
    assert.equal(screen.match(/Your choices are:/g).length, 51201);
    assert.ok(watched.clicks > 5, `${watched.clicks} clicks`);
    assert.ok(watched.slowestClick < SLOWEST_CLICK, `a click waited ${watched.slowestClick} ms`);
    assert.ok(watched.longestGap < LONGEST_FRAME_GAP, `no frame for ${watched.longestGap} ms`);
    await page.close();
  });

  // A worker that stands in for the runner and writes 1 MB in about two
  // seconds: lines of 64 characters, then one line of 256 KB, in pieces as a
  // program's writes come.
  const WRITER = `
    const encoder = new TextEncoder();
    self.onmessage = ({data}) => {
      if (data.type !== 'start') return;
      const line = 'x'.repeat(63) + '\\n';
      let written = 0;
      const pieces = [];
      while (written < 786432) { pieces.push(line.repeat(64)); written += 4096; }
      for (let long = 0; long < 64; long++) pieces.push('y'.repeat(4096));
      let next = 0;
      const write = () => {
        for (let burst = 0; burst < 2 && next < pieces.length; burst++) {
          postMessage({type: 'output', stream: 1, bytes: encoder.encode(pieces[next++])});
        }
        if (next < pieces.length) setTimeout(write, 10);
        else postMessage({type: 'ended', end: 'exit 0', files: {}});
      };
      write();
    };`;

  test('a 1 MB output is shown completely, and the page answers clicks', async () => {
    const page = await freshPage(shared.browser, {viewport: {width: 1280, height: 900}});
    await page.route('**/runner.js', (route) => route.fulfill(
        {contentType: 'text/javascript', body: WRITER}));
    await page.goto(`${shared.site.url}index.html`);
    await page.waitForSelector('#program-list a');
    await watchResponsiveness(page);
    await page.click('#program-list a[data-program="hello_world"]');
    const watched = await clickWhile(page, page.waitForFunction(
        () => document.getElementById('terminal').dataset.state === 'ended', null, {timeout: 60000}));
    const screen = await page.locator('#screen').textContent();
    assert.equal(screen, `${'x'.repeat(63)}\n`.repeat(12288) + 'y'.repeat(262144));
    assert.equal(await page.evaluate(() => window.collection.session().length), 1048576 + '[exit 0]\n'.length);
    assert.ok(watched.clicks > 5, `${watched.clicks} clicks`);
    assert.ok(watched.slowestClick < SLOWEST_CLICK, `a click waited ${watched.slowestClick} ms`);
    assert.ok(watched.longestGap < LONGEST_FRAME_GAP, `no frame for ${watched.longestGap} ms`);
    await page.close();
  });

  // Gathered as it is once a program writes fast, the output keeps its order:
  // each line on standard output followed by its hint on standard error.
  test('standard output and error written fast keep their order', {timeout: COMPILE_TIME * 2}, async () => {
    const page = await freshPage(shared.browser, {permissions: ['clipboard-read', 'clipboard-write']});
    await open(page, shared.site, 'hello_world');
    await runChange(page, `#include <iostream>

int main() {
    for (int line = 1; line <= 20000; ++line) {
        std::cout << "line " << line << std::endl;
        std::cerr << "hint " << line << "\\n";
    }
}
`);
    await page.waitForSelector('#terminal[data-state="ended"]', {timeout: 60000});
    const [session, screen] = await page.evaluate(() => [window.collection.session(),
      document.getElementById('screen').textContent]);
    const copied = await copySession(page);
    let both = '';
    let out = '';
    for (let line = 1; line <= 20000; line++) {
      both += `line ${line}\nhint ${line}\n`;
      out += `line ${line}\n`;
    }
    assert.equal(screen, both);
    assert.equal(copied, `${both}[exit 0]\n`);
    assert.equal(session, `${out}[exit 0]\n`);
    await page.close();
  });

  // The menu loop a learner writes: a letter makes std::cin fail for good, and
  // the menu comes again and again, each line flushed.
  test('the endless menu after a letter: the page answers, keeps a bounded screen, and Stop ends it',
      {timeout: COMPILE_TIME * 3}, async () => {
        const page = await freshPage(shared.browser, {viewport: {width: 1280, height: 900},
          permissions: ['clipboard-read', 'clipboard-write']});
        await open(page, shared.site, 'hello_world');
        await runChange(page, `#include <iostream>

int main() {
    int choice = 0;
    while (choice != 3) {
        std::cout << "1. Play" << std::endl;
        std::cout << "2. Scores" << std::endl;
        std::cout << "3. Quit" << std::endl;
        std::cout << "Your choice: ";
        std::cin >> choice;
    }
}
`);
        assert.equal(await settled(page), 'waiting');
        await watchResponsiveness(page);
        const cdp = await page.context().newCDPSession(page);
        await cdp.send('Performance.enable');
        const live = async () => {
          await cdp.send('HeapProfiler.collectGarbage');
          const {metrics} = await cdp.send('Performance.getMetrics');
          return Object.fromEntries(metrics.map(({name, value}) => [name, value]));
        };
        await page.fill('#answer', 'x');
        await page.press('#answer', 'Enter');
        // On until more than the page keeps has been written, then a few seconds more.
        const full = page.waitForSelector('#screen .left-out', {state: 'attached', timeout: COMPILE_TIME});
        const before = await clickWhile(page, full).then(live);
        const after = await clickWhile(page, page.waitForTimeout(3000)).then(live);
        assert.ok(after.JSHeapUsedSize < before.JSHeapUsedSize + 16 * 1048576,
            `the page's heap grew from ${before.JSHeapUsedSize} to ${after.JSHeapUsedSize} bytes`);
        assert.ok(after.Nodes < before.Nodes + 2000, `the page's nodes grew from ${before.Nodes} to ${after.Nodes}`);

        const stopped = await page.evaluate(() => new Promise((resolve) => {
          const terminal = document.getElementById('terminal');
          const button = document.getElementById('stop');
          button.addEventListener('click', (event) => {
            new MutationObserver(() => {
              if (terminal.dataset.state === 'ended') resolve(performance.now() - event.timeStamp);
            }).observe(terminal, {attributes: true, attributeFilter: ['data-state']});
          }, {once: true, capture: true});
          button.click();
        }));
        assert.ok(stopped < SLOWEST_STOP, `Stop took ${stopped} ms`);
        const watched = await clickWhile(page, page.waitForTimeout(500));
        assert.ok(watched.slowestClick < SLOWEST_CLICK, `a click waited ${watched.slowestClick} ms`);
        assert.ok(watched.longestGap < LONGEST_FRAME_GAP, `no frame for ${watched.longestGap} ms`);

        // The first half as written, a line for the middle, and the latest half.
        const menu = '1. Play\n2. Scores\n3. Quit\nYour choice: ';
        const [screen, session] = await page.evaluate(() => [
          document.getElementById('screen').textContent, window.collection.session()]);
        const copied = await copySession(page);
        const line = /\n\[([\d,]+) lines \((\d+\.\d) MB\) left out here: a run keeps its first 8 MB and its last 8 MB\]\n/;
        for (const [what, text] of [['screen', screen], ['session', session], ['copied session', copied]]) {
          assert.ok(text.length < KEPT + 1048576, `the ${what} keeps ${text.length} characters`);
          const found = line.exec(text);
          assert.ok(found, `the ${what} says nothing of what it left out`);
          const first = what === 'screen' ? `${menu}x\n` : `${menu}«x»\n`;
          assert.ok(text.startsWith(first), what);
          // Whole menus from the first answer on, cut only where the middle is left out.
          const head = text.slice(first.length, found.index);
          assert.ok(menu.startsWith(head.replaceAll(menu, '')), `the ${what} is not the menu again and again`);
          const tail = text.slice(found.index + found[0].length);
          assert.ok(Number(found[2]) > 0 && tail.length > 7 * 1048576, what);
        }
        assert.ok(copied.endsWith('[stopped]\n'));
        await page.close();
      });
});
