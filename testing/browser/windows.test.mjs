// windows: the three window programs on the page's canvases and dialogs.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';
import {freshPage, open, siteAndBrowser} from './site.mjs';

const shared = siteAndBrowser();

const ending = (page) => page.locator('#ending').textContent();
const ended = (page) => page.waitForSelector('#terminal[data-state="ended"]', {timeout: 15000});

// Where the gray (0x808080) pixels of the canvas lie: their count and middle.
function grayPixels(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('#window-area canvas');
    const {data, width} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let count = 0;
    let x = 0;
    let y = 0;
    for (let at = 0; at < data.length; at += 4) {
      if (data[at] === 0x80 && data[at + 1] === 0x80 && data[at + 2] === 0x80) {
        count += 1;
        x += (at / 4) % width;
        y += Math.floor(at / 4 / width);
      }
    }
    return {count, x: x / count, y: y / count, width: canvas.width, height: canvas.height};
  });
}

describe('bouncing_ball', () => {
  test('a gray ball moves across its window, 50 ticks a second', async () => {
    const page = await freshPage(shared.browser);
    // Every tick puts the ball's changed square on the canvas once.
    await page.addInitScript(() => {
      window.presented = 0;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        window.presented += 1;
        return put.apply(this, args);
      };
    });
    await open(page, shared.site, 'bouncing_ball');
    const canvas = page.locator('#window-area canvas');
    await canvas.waitFor();
    assert.equal(await page.locator('#window-area .title').textContent(), 'The Bouncing Ball Program');
    await page.waitForFunction(() => window.presented > 2);

    const firstShot = await canvas.screenshot();
    const first = await grayPixels(page);
    await page.waitForTimeout(200);
    const secondShot = await canvas.screenshot();
    const second = await grayPixels(page);
    assert.deepEqual([first.width, first.height], [640, 480]);
    // A disc 30 pixels across, less its black outline.
    for (const ball of [first, second]) assert.ok(ball.count > 400 && ball.count < 750, `${ball.count} gray pixels`);
    assert.ok(Math.hypot(second.x - first.x, second.y - first.y) >= 20, 'the ball did not move');
    assert.notDeepEqual(firstShot, secondShot);

    const before = await page.evaluate(() => window.presented);
    await page.waitForTimeout(2000);
    const ticks = (await page.evaluate(() => window.presented)) - before;
    assert.ok(ticks >= 80 && ticks <= 110, `${ticks} ticks in 2 seconds`);

    await page.click('#window-area .close');
    await ended(page);
    assert.match(await ending(page), /^\[exit 0\]/);
    await page.close();
  });

  test('Stop ends a program that never waits for an answer, at once', async () => {
    const page = await freshPage(shared.browser);
    await open(page, shared.site, 'bouncing_ball');
    await page.locator('#window-area canvas').waitFor();
    await page.click('#stop');
    await ended(page);
    assert.equal(await ending(page), '[stopped] You stopped the program.');
    assert.equal(await page.locator('#window-area canvas').count(), 0);
    await page.close();
  });
});

describe('first_message_box', () => {
  for (const [press, status] of [['OK', 1], ['Cancel', 2], ['Escape', 2]]) {
    test(`${press} closes the box, and the program ends with status ${status}`, async () => {
      const page = await freshPage(shared.browser);
      await open(page, shared.site, 'first_message_box');
      const box = page.locator('dialog#message-box');
      await box.waitFor();
      assert.equal(await box.locator('h2').textContent(), 'My First Message Box');
      assert.equal(await box.locator('#message-box-text').textContent(), 'Windows Programming is Easy!!');
      assert.equal(await box.getByRole('img', {name: 'Information'}).count(), 1);
      assert.deepEqual(await box.locator('button').allTextContents(), ['OK', 'Cancel']);
      if (press === 'Escape') await page.keyboard.press('Escape');
      else await box.getByRole('button', {name: press}).click();
      await ended(page);
      assert.equal(await ending(page),
          `[exit ${status}] The program ended with the button ${status === 1 ? 'OK' : 'Cancel'} ` +
          `chosen (exit status ${status}).`);
      assert.equal(await box.count(), 0);
      await page.close();
    });
  }
});

describe('colour_flash', () => {
  test('an 800 x 600 screen filled with one colour every 3 seconds, left with a button', async () => {
    const page = await freshPage(shared.browser, {viewport: {width: 1024, height: 768}});
    // Every fill of the whole screen, with its time and whether it is one colour.
    await page.addInitScript(() => {
      window.fills = [];
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, ...where) {
        if (image.width === 800 && image.height === 600) {
          const pixels = new Uint32Array(image.data.buffer);
          window.fills.push({at: performance.now(), uniform: pixels.every((pixel) => pixel === pixels[0])});
        }
        return put.call(this, image, ...where);
      };
    });
    await open(page, shared.site, 'colour_flash');
    await page.locator('#window-area .full-screen canvas').waitFor();
    const box = await page.locator('#window-area canvas').boundingBox();
    assert.ok(box.width <= 1024, 'the screen is shown scaled to the page');
    await page.waitForFunction(() => window.fills.length >= 3, null, {timeout: 15000});
    const fills = await page.evaluate(() => window.fills);
    assert.ok(fills.every((fill) => fill.uniform), 'a fill of more than one colour');
    for (let at = 2; at < fills.length; at++) {
      const period = fills[at].at - fills[at - 1].at;
      assert.ok(period > 2500 && period < 4000, `${period.toFixed(0)} ms between two fills`);
    }
    await page.getByRole('button', {name: 'Leave the full screen'}).click();
    await ended(page);
    assert.match(await ending(page), /^\[exit 0\]/);
    await page.close();
  });
});
