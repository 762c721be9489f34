// page: the page around the programs. Markup safety, the terminal's controls, the
// shared folder of the file programs, the keyboard, screen readers and phones.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {describe, test} from 'node:test';
import {freshPage, open, settled, siteAndBrowser, TOP, type} from './site.mjs';

const shared = siteAndBrowser();

// Opens a program in a fresh page and waits for its first stop.
async function start(name, options = {}) {
  const page = await freshPage(shared.browser, options);
  await open(page, shared.site, name);
  await settled(page);
  return page;
}

const screen = (page) => page.locator('#screen').textContent();
const session = (page) => page.evaluate(() => window.collection.session());
const ended = (page) => page.waitForSelector('#terminal[data-state="ended"]', {timeout: 15000});

describe('what the program writes and what is typed stay text', () => {
  test('a name written as markup is shown exactly so, and nothing runs', async () => {
    const page = await start('greet_name');
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      dialog.dismiss();
    });
    const name = '<img/src/onerror=alert(1)>';
    await type(page, name);
    await ended(page);
    assert.equal(await screen(page), `What is your name?${name}\n\nHello ${name}`);
    assert.equal(await page.locator('#terminal img').count(), 0);
    assert.equal(await session(page), `What is your name?«${name}»\n\nHello ${name}[exit 0]\n`);
    await page.waitForTimeout(200);
    assert.deepEqual(dialogs, []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('the terminal', () => {
  test('several answers on one line are taken one by one', async () => {
    const page = await start('sum_two');
    await type(page, '5 6');
    await ended(page);
    assert.match(await session(page), /^Enter the first value to be summed: «5 6»\n\nEnter the second: \n/);
    await page.close();
  });

  test('a hint on standard error looks different and stays out of the session', async () => {
    const page = await start('sum_two');
    await type(page, 'abc');
    await settled(page);
    const hint = page.locator('#screen .stderr');
    assert.equal(await hint.textContent(), 'Please type a whole number.\n');
    const colours = await page.evaluate(() => ['.stderr', '[data-kind="stdout"]'].map(
        (selector) => getComputedStyle(document.querySelector(`#screen ${selector}`)).color));
    assert.notEqual(colours[0], colours[1]);
    assert.equal(await session(page), 'Enter the first value to be summed: «abc»\n');
    await page.close();
  });

  test('End input ends the input as Ctrl-D does, and the ending is told', async () => {
    for (const how of ['button', 'keys']) {
      const page = await start('greet_name');
      if (how === 'button') await page.click('#end-input');
      else await page.press('#answer', 'Control+d');
      await ended(page);
      assert.equal(await page.locator('#screen .stderr').textContent(),
          'The input ended before an answer was given.\n');
      assert.equal(await page.locator('#ending').textContent(),
          '[exit 1] The program ended with exit status 1.');
      assert.equal(await page.locator('#answer').isDisabled(), true);
      await page.close();
    }
  });

  test('Stop ends a waiting program at once; Run again starts it afresh', async () => {
    const page = await start('harbor_town');
    await page.click('#stop');
    await ended(page);
    assert.equal(await page.locator('#ending').textContent(), '[stopped] You stopped the program.');
    await page.click('#run-again');
    await page.waitForFunction(() => window.collection.runs === 2);
    assert.equal(await settled(page), 'waiting');
    assert.match(await screen(page), /^[^]*Your choices are:\n1\)/);
    assert.equal((await screen(page)).match(/Your choices are:/g).length, 1);
    await page.close();
  });

  test('Copy session gives the dialogue as a transcript', async () => {
    const page = await start('greet_name', {permissions: ['clipboard-read', 'clipboard-write']});
    await type(page, 'Wanderer');
    await ended(page);
    await page.click('#copy-session');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, 'What is your name?«Wanderer»\n\nHello Wanderer[exit 0]\n');
    await page.close();
  });

  test('a program started at a fixed second says so in its session', async () => {
    const page = await freshPage(shared.browser);
    await open(page, shared.site, 'number_guess', 1767225600);
    await settled(page);
    assert.match(await session(page), /^% clock 1767225600\n/);
    await page.close();
  });

  // The browser build's assertion names the condition in the C library's words,
  // not in glibc's "main.cpp:6: int main(): Assertion `5>6' failed.", and the
  // file by its name in the page.
  test('a failed assertion aborts, naming its condition in words of its own', async () => {
    const page = await start('assert_demo');
    await ended(page);
    assert.equal(await page.locator('#screen .stderr').textContent(),
        'Assertion failed: 5>6 (main.cpp: main: 6)\n');
    assert.match(await page.locator('#ending').textContent(), /^\[signal SIGABRT\] .*abort/);
    await page.close();
  });
});

describe('the shared folder of the file programs', () => {
  test('the roster written by one program is read, copied and enciphered by the others', async () => {
    const page = await start('roster_writer');
    await ended(page);
    const roster = 'Copper Dragon\nBronze Dragon\nSilver Dragon\nGold Dragon\n';
    assert.equal(await page.locator('#file-list').textContent(), `dragons.txt (${roster.length} bytes)`);

    await open(page, shared.site, 'roster_reader');
    await ended(page);
    // The reader's loop tests for the end before it reads, hence one empty line more.
    assert.equal(await screen(page), `${roster}\n`);

    await open(page, shared.site, 'roster_copy');
    await ended(page);
    await open(page, shared.site, 'file_cipher');
    await ended(page);
    const names = await page.locator('#file-list button').allTextContents();
    assert.deepEqual(names.map((name) => name.split(' ')[0]),
        ['dragons.txt', 'dragons2.txt', 'output1.txt', 'output2.txt']);
    await page.locator('#file-list button', {hasText: 'output2.txt'}).click();
    assert.equal(await page.locator('#file-view').textContent(), roster);

    await page.click('#clear-files');
    assert.equal(await page.locator('#file-list').textContent(), 'The folder is empty.');
    await open(page, shared.site, 'roster_reader');
    await ended(page);
    assert.equal(await page.locator('#ending').textContent(),
        '[exit 1] The program ended with exit status 1.');
    await page.close();
  });
});

describe('keyboard, screen readers and phones', () => {
  test('a program is chosen and played with the keyboard alone', async () => {
    const page = await freshPage(shared.browser);
    await page.goto(`${shared.site.url}index.html`);
    await page.waitForSelector('#program-list a');
    let focused = '';
    for (let presses = 0; presses < 10 && focused !== 'hello_world'; presses++) {
      await page.keyboard.press('Tab');
      focused = await page.evaluate(() => document.activeElement.dataset.program || '');
    }
    assert.equal(focused, 'hello_world');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.collection.program === 'hello_world');
    await ended(page);
    await page.locator('#program-list a[data-program="greet_name"]').focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.collection.program === 'greet_name');
    await settled(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'answer');
    await page.keyboard.type('Ada');
    await page.keyboard.press('Enter');
    await ended(page);
    assert.equal(await screen(page), 'What is your name?Ada\n\nHello Ada');
    await page.close();
  });

  test('the terminal is announced as it is written', async () => {
    const page = await start('greet_name');
    const terminal = page.locator('#terminal');
    assert.equal(await terminal.getAttribute('aria-live'), 'polite');
    assert.equal(await terminal.getAttribute('role'), 'log');
    assert.equal(await page.locator('label[for="answer"]').textContent(), 'Your answer');
    await page.close();
  });

  // A console program with its shared folder, on a desktop and on a phone; a
  // window program's canvas; the message box's dialog.
  for (const [name, width, height, shown] of [
    ['roster_writer', 1280, 900, '#file-list button'],
    ['roster_writer', 390, 844, '#file-list button'],
    ['bouncing_ball', 390, 844, '#window-area canvas'],
    ['first_message_box', 1280, 900, '#message-box'],
  ]) {
    test(`no serious or critical accessibility finding: ${name}, ${width} pixels wide`, async () => {
      const page = await freshPage(shared.browser, {viewport: {width, height}});
      await open(page, shared.site, name);
      await page.waitForSelector(shown);
      await page.waitForSelector('#source-text span');
      await page.addScriptTag({path: join(TOP, 'node_modules', 'axe-core', 'axe.min.js')});
      const findings = await page.evaluate(async () => (await window.axe.run(document)).violations
          .filter((violation) => ['serious', 'critical'].includes(violation.impact))
          .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`));
      assert.deepEqual(findings, []);
      await page.close();
    });
  }

  test('on a phone the page fits its width and the terminal comes first', async () => {
    const page = await freshPage(shared.browser, {viewport: {width: 390, height: 844}});
    await open(page, shared.site, 'harbor_town');
    await settled(page);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390));
    const box = await page.locator('#terminal').boundingBox();
    assert.ok(box.width <= 390 && box.y < 844, `the terminal stands at ${JSON.stringify(box)}`);
    await page.close();
  });

  test('the README is rendered, and its links to sources open them', async () => {
    const page = await start('minefield');
    await page.waitForSelector('#readme h4');
    await page.locator('#readme a', {hasText: 'main.cpp'}).first().click();
    // The source is fetched first, then shown and given the focus.
    await page.waitForFunction(() => document.activeElement.id === 'source', null, {timeout: 5000})
        .catch(() => {});
    assert.equal(await page.evaluate(() => document.activeElement.id), 'source');
    assert.match(await page.locator('#source-text').textContent(), /^\/\/ minefield/);
    const lines = (await page.locator('#source-lines').textContent()).split('\n');
    assert.equal(lines[0], '1');
    assert.equal(lines.length, (await page.locator('#source-text').textContent()).trimEnd().split('\n').length);
    await page.close();
  });
});

describe('the notices', () => {
  test('the Notices link shows the licence of every library the page carries', async () => {
    const rows = readFileSync(join(TOP, 'third-party.tsv'), 'utf8').split('\n')
        .filter((line) => line && !line.startsWith('#')).map((line) => line.split('\t'));
    const carried = rows.filter((row) => row[3].split(',').includes('page')).map((row) => row[0]);
    const page = await freshPage(shared.browser, {viewport: {width: 390, height: 844}});
    await page.goto(`${shared.site.url}index.html`);
    await page.getByRole('link', {name: 'Notices'}).click();
    await page.waitForSelector('h1');
    const headings = await page.locator('h2').allTextContents();
    assert.deepEqual(carried.filter((name) => !headings.some((heading) => heading.startsWith(name))), []);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390));
    await page.close();
  });
});
