// watch: "Watch it run" in the page shows what the trace holds, step by step:
// the line marked in the source, the variables the step changed, the output
// written so far and the answer read; the keys and buttons move through it. The
// run it shows is recorded in the page when asked: the README session before the
// program has run, then the learner's own run, on their answers, clock and folder,
// of the program as built or as they changed it. In each browser.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';
import {accessibilityFindings, freshPage, inBrowsers, open, settled, type} from './site.mjs';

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

// The compiler is fetched on the first change of a fresh browser context.
const COMPILE_TIME = 120000;

// What the terminal's session says of a run, from a trace: the output, the
// answers in «», the ending.
function sessionOf(trace) {
  let text = '';
  for (const step of trace.steps) {
    text += step.wrote || '';
    if (step.read !== null) text += step.read.split('\n').map((answer) => `«${answer}»\n`).join('');
  }
  return `${text}[${trace.end}]\n`;
}

const reads = (trace) => trace.steps.filter((step) => step.read !== null).map((step) => step.read);

// Watches what the page offers to watch; gives the trace the view shows, and
// what the view says it is of.
async function watchNow(page) {
  await page.evaluate(() => window.collection.watch());
  return page.evaluate(() => ({trace: window.collection.trace(),
    what: document.querySelector('#watch-view .watch-what').textContent,
    note: document.querySelector('#watch-view .watch-note').hidden ? null :
      document.querySelector('#watch-view .watch-note').textContent,
    line: document.querySelector('#watch-view [aria-current="step"]').textContent}));
}

const closeWatch = (page) => page.getByRole('button', {name: 'Back to the program'}).click();
const watchButton = (page) => page.locator('#watch-open').textContent();

inBrowsers((shared) => {
  // Opens program `name` in `page` and watches it; gives the trace the view shows.
  async function watching(page, name) {
    await open(page, shared.site, name);
    await page.evaluate(() => window.collection.watch());
    await page.waitForSelector('#watch-view [aria-current="step"]');
    return page.evaluate(() => window.collection.trace());
  }

  describe('the view shows the trace, step by step', () => {
    // One page for them all: the tracer and its compiler are fetched once.
    test('the first 40 steps with the arrow keys, then back; the buttons; the ending; ' +
        'no trace for a window program', {timeout: COMPILE_TIME}, async () => {
      const page = await freshPage(shared.browser);
      for (const name of ['times_table', 'scope_demo', 'goblin_caves', 'quiver_check', 'minefield']) {
        const trace = await watching(page, name);
        const steps = Math.min(40, trace.steps.length);
        for (let index = 0; index < steps; index += 1) {
          assert.deepEqual(await shown(page), expected(trace, index), `${name}, step ${index + 1}`);
          if (index + 1 < steps) await page.keyboard.press('ArrowRight');
        }
        await page.keyboard.press('ArrowLeft');
        assert.deepEqual(await shown(page), expected(trace, steps - 2), name);
      }

      // Next read, Into the call and Out of the call go where the trace says.
      const trace = await watching(page, 'goblin_caves');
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

      // The last step tells how the run ended, and the view closes back to the program.
      const ending = await watching(page, 'hello_world');
      await page.keyboard.press('End');
      const output = await page.locator('#watch-view .watch-output').textContent();
      assert.ok(output.endsWith(`[the run ended: ${ending.end}]`), output);
      await closeWatch(page);
      assert.equal(await page.locator('#watch').isHidden(), true);
      assert.equal(await page.locator('#watch-open').evaluate((node) => node === document.activeElement),
          true);

      await open(page, shared.site, 'bouncing_ball');
      assert.equal(await page.locator('#watch-open').isHidden(), true);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  });

  describe('the run the learner played, recorded when asked', () => {
    test('the README session before a run ends, then the learner\'s answers, a stopped run, ' +
        'and runs at a fixed clock and on the shared folder', {timeout: COMPILE_TIME}, async () => {
      const page = await freshPage(shared.browser);
      await open(page, shared.site, 'greet_name');
      await settled(page);
      // Nothing of the tracer (nor of a recorded run) is fetched before the first watch.
      assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource')
          .map((entry) => entry.name).filter((name) => /trac/.test(name))), []);
      assert.equal(await watchButton(page), 'Watch it run');
      // Closed while it records, the view lets the recording go.
      const closed = page.evaluate(() => window.collection.watch().then(() => 'shown', (error) => error.message));
      await page.waitForSelector('#watch-status');
      assert.match(await page.locator('#watch-words').textContent(), /^Recording the README's session/);
      await closeWatch(page);
      assert.equal(await closed, 'The view was closed before the run was recorded.');
      assert.equal(await page.locator('#watch').isHidden(), true);
      const readme = await watchNow(page);
      assert.equal(readme.trace.transcript, 'fundamentals/greet_name/README.md, session 1');
      assert.deepEqual(reads(readme.trace), ['Wanderer']);
      assert.equal(readme.what, 'Watching: the original program.');
      await closeWatch(page);

      await type(page, 'Zed');
      await page.waitForSelector('#terminal[data-state="ended"]');
      assert.equal(await watchButton(page), 'Watch this run');
      const own = await watchNow(page);
      assert.equal(own.trace.transcript, 'your run');
      assert.equal(sessionOf(own.trace), await page.evaluate(() => window.collection.session()));
      await page.keyboard.press('End');
      assert.match(await page.locator('#watch-view .watch-output').textContent(), /Hello Zed/);
      await closeWatch(page);

      await page.click('#run-again');
      await settled(page);
      assert.equal(await watchButton(page), 'Watch the last run');
      await page.click('#stop');
      assert.equal(await watchButton(page), 'Watch this run');
      const stopped = await watchNow(page);
      assert.deepEqual(reads(stopped.trace), []);
      assert.match(stopped.note, /^You stopped this run/);
      await closeWatch(page);

      // Each played as a learner would, then watched: the trace is of that run.
      const runs = [
        {name: 'number_guess at a fixed clock, on answers of its own', program: 'number_guess',
          clock: 1767225600, answers: ['99', '1', '23']},
        {name: 'roster_reader on the folder roster_writer left, cleared once it has run',
          before: 'roster_writer', program: 'roster_reader', answers: [], clear: true},
      ];
      for (const run of runs) {
        if (run.before) {
          await open(page, shared.site, run.before);
          await page.waitForSelector('#terminal[data-state="ended"]');
        }
        await open(page, shared.site, run.program, run.clock ?? null);
        for (const answer of run.answers) {
          await settled(page);
          await type(page, answer);
        }
        await page.waitForSelector('#terminal[data-state="ended"]');
        const session = await page.evaluate(() => window.collection.session());
        if (run.clear) await page.click('#clear-files');
        const {trace} = await watchNow(page);
        assert.equal(sessionOf(trace), session.replace(/^% clock \d+\n/, ''), run.name);
        assert.deepEqual(reads(trace), run.answers, run.name);
        await closeWatch(page);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    test('a change watched: a loop, a text and a value altered show their own lines and values; ' +
        'a loop without end is cut at the step limit; a change that does not compile offers ' +
        'nothing to watch', {timeout: COMPILE_TIME * 2}, async () => {
      const page = await freshPage(shared.browser);
      await open(page, shared.site, 'times_table');
      const original = await page.evaluate(() => window.collection.source());
      const lineOf = (text, words) => text.split('\n').findIndex((line) => line.includes(words)) + 1;
      // The rows the inner loop's body ran for.
      const rows = (trace, text) => [...new Set(trace.steps
          .filter((step) => step.line === lineOf(text, 'row * column'))
          .map((step) => step.frames[0].variables.find((variable) => variable.name === 'row').value))];
      const changes = [
        {what: 'the loop ends after two rows', text: original.replace('row < 10', 'row < 3'),
          expect: (trace, text) => assert.deepEqual(rows(trace, text), ['1', '2'])},
        {what: 'a line of text of its own, the lines below it one further down',
          text: original.replace('    std::cout << "A multiplication table:"',
              '    std::cout << "Times, learner:" << std::endl;\n    std::cout << "A multiplication table:"'),
          expect: (trace, text) => {
            const wrote = (words) => trace.steps.find((step) => (step.wrote || '').includes(words));
            assert.equal(wrote('Times, learner:').line, lineOf(text, 'Times, learner:'));
            assert.equal(wrote('A multiplication').line, lineOf(original, 'A multiplication') + 1);
          }},
        {what: 'the first row is 8', text: original.replace('int row = 1', 'int row = 8'),
          expect: (trace, text) => assert.deepEqual(rows(trace, text), ['8', '9'])},
      ];
      for (const change of changes) {
        await page.evaluate((text) => window.collection.setSource(text), change.text);
        const result = await page.evaluate(() => window.collection.runChange().then(({ok}) => ok));
        assert.equal(result, true, change.what);
        await page.waitForSelector('#running-what[data-runs="change"]');
        await page.waitForSelector('#terminal[data-state="ended"]');
        const watched = await watchNow(page);
        assert.equal(watched.what, 'Watching: your change.', change.what);
        assert.equal(watched.trace.sources['fundamentals/times_table/main.cpp'], change.text, change.what);
        assert.equal(watched.line.replace(/^\s*\d+ /, '').trimEnd(),
            change.text.split('\n')[watched.trace.steps[0].line - 1].trimEnd(), change.what);
        assert.equal(sessionOf(watched.trace), await page.evaluate(() => window.collection.session()));
        change.expect(watched.trace, change.text);
        await closeWatch(page);
      }

      // A loop without end, stopped: its trace is cut at the step limit, and the view says so.
      await page.evaluate((text) => window.collection.setSource(text), original.replace('; ++row)', ';)'));
      assert.equal(await page.evaluate(() => window.collection.runChange().then(({ok}) => ok)), true);
      await page.waitForSelector('#running-what[data-runs="change"]');
      await page.click('#stop');
      const endless = await watchNow(page);
      assert.equal(endless.trace.end, null);
      assert.match(endless.trace.stopped,
          /^the trace stops after 5000 steps, at fundamentals\/times_table\/main\.cpp line \d+$/);
      assert.equal(await page.locator('#watch-view .watch-stopped').textContent(),
          `Cut short: ${endless.trace.stopped}.`);
      assert.equal(await page.locator('#watch-view .watch-stopped').isHidden(), false);
      await closeWatch(page);

      await page.evaluate((text) => window.collection.setSource(text), original.replace('return 0;', 'return 0'));
      const messages = await page.evaluate(() => window.collection.runChange().then((result) => result.messages));
      const first = messages.split('\n').find((line) => / error: /.test(line));
      assert.equal(await page.locator('#watch-open').isDisabled(), true);
      const why = await page.locator('#watch-none').textContent();
      assert.equal(why, `Nothing to watch: your change did not compile. The compiler said first: ${first}`);
      assert.equal(await page.evaluate(() => window.collection.watch().then(() => 'watched', (error) => error.message)),
          why);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  });

  describe('the view for everyone', () => {
    for (const width of [1280, 390]) {
      test(`no serious or critical accessibility finding at ${width} px`, async () => {
        const page = await freshPage(shared.browser, {viewport: {width, height: 900}});
        await watching(page, 'scope_demo');
        await page.keyboard.press('ArrowRight');
        assert.deepEqual(await accessibilityFindings(page), []);
        const wide = await page.evaluate(() => document.documentElement.scrollWidth);
        assert.ok(wide <= width, `the page is ${wide} px wide`);
        await page.close();
      });
    }
  });
});
