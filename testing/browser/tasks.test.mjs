// tasks: a program's tasks in the page. Check my change marks a task done when
// the editor holds the task's reference change (the patch beside the program's
// tests, which the site never carries) and shows what differs first for the
// program as it stands; a task done stays done after a reload, and the list of
// programs counts it.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {describe, test} from 'node:test';
import {accessibilityFindings, freshPage, inBrowsers, open, referenceChange, REPLAY, settled, siteAndBrowser, SITE,
  TOP} from './site.mjs';

// The compiler is fetched on the first change of a fresh browser context.
const COMPILE_TIME = 120000;

const catalogue = JSON.parse(readFileSync(join(SITE, 'catalogue.json'), 'utf-8'));
const entry = (name) => catalogue.programs.find((program) => program.name === name);

// What the terminal's check (replay --check) says of each task of the program as
// built natively, in build/ci: the lines under each task's "Not done yet.", as
// they stand there, two spaces in.
function terminalReport(program) {
  execFileSync('cmake', ['--build', '--preset', 'ci', '--target', program.name], {cwd: TOP, stdio: 'ignore'});
  const built = join(TOP, 'build', 'ci', program.group, program.name, program.name);
  const said = spawnSync(REPLAY, ['--check', built, join(TOP, program.group, program.name)],
      {encoding: 'utf-8'}).stdout;
  return said.split(/^Task \d+: .*\n/m).slice(1).map((block) => block.split('\n').slice(1)
      .filter((line) => line.startsWith('  ')).map((line) => line.slice(2)).join('\n'));
}

async function checkByButton(page) {
  await page.evaluate(() => {
    window.checked = new Promise((resolve) => {
      const status = document.getElementById('check-status');
      new MutationObserver(() => {
        if (status.textContent.startsWith('Checked') || status.textContent.includes('did not compile')) resolve();
      }).observe(status, {childList: true, characterData: true, subtree: true});
    });
  });
  await page.click('#check-change');
  await page.evaluate(() => window.checked);
}

const states = (page) => page.evaluate(() => [...document.querySelectorAll('#task-list li')]
    .map((item) => [item.dataset.task, item.dataset.state]));

// The checks of the program as it stands, in every browser; no compiler is needed.
inBrowsers((shared) => describe('the tasks in the page', () => {
  // A console program and a file program (checks with files given and files to leave).
  for (const name of ['times_table', 'roster_writer']) {
    test(`${name} as it stands does no task, and each shows what differs first as the terminal does`, async () => {
      const program = entry(name);
      const page = await freshPage(shared.browser);
      await open(page, shared.site, name);
      await settled(page);
      assert.deepEqual(await page.evaluate(() => window.collection.tasks()),
          program.tasks.map(({id, title}) => ({id, title, done: false})));
      const results = await page.evaluate(() => window.collection.check());
      assert.deepEqual(results, terminalReport(program).map((difference, index) =>
        ({id: program.tasks[index].id, passed: false, difference})));
      for (const {id, difference} of results) {
        assert.equal(await page.locator(`#task-list li[data-task="${id}"] pre`).textContent(), difference);
      }
      assert.deepEqual(await states(page), program.tasks.map(({id}) => [id, 'not-done']));
      assert.match(await page.locator('#check-status').textContent(),
          new RegExp(`^Checked the program as it stands: it passes 0 of the ${program.tasks.length} tasks`));
      // The terminal's run went on untouched.
      assert.equal(await page.locator('#terminal').getAttribute('data-state'), 'ended');
      assert.equal(await page.evaluate(() => window.collection.runs), 1);
      // The narrow screen's switch has a way to them; the README's list of them
      // gives way to them, under the source.
      assert.equal(await page.locator('#switch-tasks').getAttribute('hidden'), null);
      await page.waitForSelector('#readme .try-here');
      assert.equal(await page.evaluate((title) => [...document.querySelectorAll('#readme li')]
          .some((item) => item.textContent.includes(title)), program.tasks[0].title), false);
      await page.locator('#readme .try-here button').click();
      assert.equal(await page.evaluate(() => document.activeElement.closest('#task-list') !== null), true);
      // Show me where marks the task's text in the editor.
      await page.click('#task-list li:last-child .show-place');
      assert.equal(await page.evaluate(() => window.getSelection().toString()), program.tasks.at(-1).find);
      assert.equal(await page.evaluate(() => document.activeElement.classList.contains('cm-content')), true);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
}));

// Changes compiled in the page, and the colours of the panel: in Chromium.
const shared = siteAndBrowser();

describe('the tasks of a change', () => {
  // Every task of a console program and of a file program (its checks with
  // files given and files to leave): its reference change typed in passes it.
  test('each reference change does its task, which stays done after a reload', {timeout: COMPILE_TIME * 2}, async () => {
    const page = await freshPage(shared.browser);
    for (const name of ['times_table', 'roster_writer']) {
      const program = entry(name);
      await open(page, shared.site, name);
      await settled(page);
      const original = await page.evaluate(() => window.collection.source());
      for (const task of program.tasks) {
        await page.evaluate((text) => window.collection.setSource(text), referenceChange(program, task));
        await checkByButton(page);
        assert.equal(await page.locator(`#task-list li[data-task="${task.id}"]`).getAttribute('data-state'),
            'done', `${name}: ${task.id}: ${await page.locator('#task-list').textContent()}`);
      }
      await page.evaluate((text) => window.collection.setSource(text), original);
      const done = program.tasks.map(({id, title}) => ({id, title, done: true}));
      assert.deepEqual(await page.evaluate(() => window.collection.tasks()), done);
      await page.reload();
      await page.waitForFunction((wanted) => window.collection?.program === wanted, name);
      assert.deepEqual(await page.evaluate(() => window.collection.tasks()), done);
      assert.deepEqual(await states(page), program.tasks.map(({id}) => [id, 'done']));
      assert.equal(await page.locator(`#program-list a[data-program="${name}"] .tasks-done`).textContent(),
          `${program.tasks.length} of ${program.tasks.length} tasks done`);
      // Checked again as it stands, a task done stays done, and says that it does not pass now.
      const results = await page.evaluate(() => window.collection.check());
      assert.ok(results.every(({passed}) => !passed));
      assert.deepEqual(await states(page), program.tasks.map(({id}) => [id, 'done']));
      assert.match(await page.locator('#task-list .task-result p').first().textContent(), /^Done before, but/);
    }
    // A change that does not compile checks nothing.
    await page.evaluate(() => window.collection.setSource('int main() { return x; }\n'));
    const results = await page.evaluate(() => window.collection.check());
    assert.deepEqual(results.map(({passed, difference}) => [passed, difference]),
        entry('roster_writer').tasks.map(() => [false, 'Your change did not compile.']));
    assert.match(await page.locator('#check-status').textContent(), /did not compile, so nothing was checked/);
    assert.equal(await page.locator('#compiler').getAttribute('data-state'), 'failed');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The tasks checked, one done earlier and one showing what differs first.
  for (const [width, colorScheme] of [[1280, 'light'], [390, 'dark'], [1280, 'dark'], [390, 'light']]) {
    test(`no serious or critical accessibility finding: the tasks checked, ${width} pixels wide, ${colorScheme}`, async () => {
      const program = entry('times_table');
      const page = await freshPage(shared.browser, {viewport: {width, height: 844}, colorScheme});
      await page.addInitScript((key) => localStorage.setItem(key, 'done'),
          `collection.task.${program.name}.${program.tasks[0].id}`);
      await open(page, shared.site, program.name);
      await page.waitForSelector('#readme h4');
      await page.evaluate(() => window.collection.check());
      assert.deepEqual((await states(page)).map(([, state]) => state),
          program.tasks.map((task, index) => (index === 0 ? 'done' : 'not-done')));
      assert.deepEqual(await accessibilityFindings(page), []);
      await page.close();
    });
  }
});
