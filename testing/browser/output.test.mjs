// output: a lot of output never freezes the page. It is shown completely, in
// time proportional to its size, and the page answers a click within 100 ms
// all the while.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';
import {freshPage, open, settled, siteAndBrowser} from './site.mjs';

const shared = siteAndBrowser();

// Watches how long each click waits before the page handles it.
async function watchResponsiveness(page) {
  await page.evaluate(() => {
    window.watched = {clickDelays: []};
    document.addEventListener('click', (event) => {
      window.watched.clickDelays.push(performance.now() - event.timeStamp);
    }, true);
  });
}

// Clicks a place of the page that does nothing, every 100 ms until `done` settles.
async function clickWhile(page, done) {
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
  const watched = await page.evaluate(() => window.watched);
  return {clicks, ...watched, slowestClick: Math.max(0, ...watched.clickDelays)};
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
    assert.ok(watched.slowestClick < 100, `a click waited ${watched.slowestClick} ms`);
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
    assert.ok(watched.slowestClick < 100, `a click waited ${watched.slowestClick} ms`);
    await page.close();
  });
});
