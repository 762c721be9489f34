// watch: "Watch it run" in the page shows what the recorded trace holds, step by
// step: the line marked in the source, the variables the step changed, the
// output written so far and the answer read; the keys and buttons move through it.
// In each browser.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {describe, test} from 'node:test';
import {accessibilityFindings, freshPage, inBrowsers, open, SITE} from './site.mjs';

const traceOf = (name) => JSON.parse(readFileSync(join(SITE, 'traces', `${name}.json`), 'utf-8'));

// What the view shows now, read from the page.
function shown(page) {
  return page.evaluate(() => {
    const view = document.getElementById('watch-view');
    const current = view.querySelector('.watch-source [aria-current="step"]');
    const output = view.querySelector('.watch-output');
    const changed = [...view.querySelectorAll('.watch-frames .variables > .variable.changed > .name')]
        .map((name) => name.textContent);
    return {line: current ? Number(current.dataset.line) : null,
      file: view.querySelector('.watch-file').textContent,
      output: output.firstChild ? output.firstChild.textContent : '',
      read: output.querySelector('.read')?.textContent ?? null, changed};
  });
}

// What the trace says the view must show at step `index`.
function expected(trace, index) {
  const step = trace.steps[index];
  const variables = [...step.frames.flatMap((frame) => frame.variables), ...(step.globals || [])];
  return {line: step.line, file: step.file,
    output: trace.steps.slice(0, index + 1).map((each) => each.wrote).join(''),
    read: step.read === null ? null : `«${step.read}»`,
    changed: variables.filter((variable) => variable.changed).map((variable) => variable.name)};
}

inBrowsers((shared) => {
  async function watching(name, options = {}) {
    const page = await freshPage(shared.browser, options);
    await open(page, shared.site, name);
    await page.evaluate(() => window.collection.watch());
    await page.waitForSelector('#watch-view [aria-current="step"]');
    return page;
  }

  describe('the view shows the trace, step by step', () => {
    for (const name of ['times_table', 'scope_demo', 'goblin_caves', 'quiver_check', 'minefield']) {
      test(`${name}: the first 40 steps with the arrow keys, then back`, async () => {
        const trace = traceOf(name);
        const page = await watching(name);
        const steps = Math.min(40, trace.steps.length);
        for (let index = 0; index < steps; index += 1) {
          assert.deepEqual(await shown(page), expected(trace, index), `step ${index + 1}`);
          if (index + 1 < steps) await page.keyboard.press('ArrowRight');
        }
        await page.keyboard.press('ArrowLeft');
        assert.deepEqual(await shown(page), expected(trace, steps - 2));
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    }

    test('Next read, Into the call and Out of the call go where the trace says', async () => {
      const trace = traceOf('goblin_caves');
      const page = await watching('goblin_caves');
      const button = (label) => page.getByRole('button', {name: label, exact: true}).click();
      const read = trace.steps.findIndex((step) => step.read !== null);
      await button('Next read');
      assert.deepEqual(await shown(page), expected(trace, read));
      // From main, into the next call it makes, then out of it again.
      await page.keyboard.press('Home');
      const depth = (index) => trace.steps[index].frames.length;
      const into = trace.steps.findIndex((step, index) => depth(index) > depth(0));
      await button('Into the call');
      assert.deepEqual(await shown(page), expected(trace, into));
      const out = trace.steps.findIndex((step, index) => index > into && depth(index) < depth(into));
      await button('Out of the call');
      assert.deepEqual(await shown(page), expected(trace, out));
      await page.close();
    });

    test('the last step tells how the run ended, and the view closes back to the program',
        async () => {
          const trace = traceOf('hello_world');
          const page = await watching('hello_world');
          await page.keyboard.press('End');
          const output = await page.locator('#watch-view .watch-output').textContent();
          assert.ok(output.endsWith(`[the run ended: ${trace.end}]`), output);
          await page.getByRole('button', {name: 'Back to the program'}).click();
          assert.equal(await page.locator('#watch').isHidden(), true);
          assert.equal(await page.locator('#watch-open').evaluate((node) => node === document.activeElement),
              true);
          await page.close();
        });

    test('a window program has no trace to watch', async () => {
      const page = await freshPage(shared.browser);
      await open(page, shared.site, 'bouncing_ball');
      assert.equal(await page.locator('#watch-open').isHidden(), true);
      await page.close();
    });
  });

  describe('the view for everyone', () => {
    for (const width of [1280, 390]) {
      test(`no serious or critical accessibility finding at ${width} px`, async () => {
        const page = await watching('scope_demo', {viewport: {width, height: 900}});
        await page.keyboard.press('ArrowRight');
        assert.deepEqual(await accessibilityFindings(page), []);
        const wide = await page.evaluate(() => document.documentElement.scrollWidth);
        assert.ok(wide <= width, `the page is ${wide} px wide`);
        await page.close();
      });
    }
  });
});
