// page: the page around the programs. Markup safety, the terminal's controls, the
// shared folder of the file programs, the keyboard, screen readers and phones.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {describe, test} from 'node:test';
import {accessibilityFindings, freshPage, inBrowsers, open, settled, siteAndBrowser, TOP, type} from './site.mjs';

const shared = siteAndBrowser();

// The compiler as the page meets it, stood in for: each compile waits for the
// answer the test gives with release(page, result). The page's side of running
// a change is tested with it; the real compiler is tested in change.test.mjs.
const STUB_COMPILER = `
export class Compiler {
  constructor({onState, onProgress}) {
    this.onState = onState;
    onProgress({loaded: 1048576, total: 3145728});
  }
  async compile(program, files) {
    this.onState('compiling');
    window.compiled = {program: program.name, files};
    const result = await new Promise((resolve) => { window.releaseCompile = resolve; });
    this.onState('ready');
    return result;
  }
}`;

async function stubCompiler(page) {
  await page.route('**/compiler/client.js', (route) => route.fulfill(
      {contentType: 'text/javascript', body: STUB_COMPILER}));
  return (where, result) => where.evaluate((answer) => window.releaseCompile(answer), result);
}

// A compiler's message that names line 14, with markup in the quoted source.
const SYNTAX_ERROR = "main.cpp:14:5: error: expected ';' after expression\n" +
    '   14 |     <b>x</b>\n      |     ^\n1 error generated.\n';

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

  // Whether a run's calendar stands still for its copied session is the program's
  // own: a change that reads the clock has it, one that only speaks of time( has not.
  test('a change that reads the clock gets its second in Copy session, one that does not gets none',
      {timeout: 240000}, async () => {
        const page = await start('hello_world', {permissions: ['clipboard-read', 'clipboard-write']});
        for (const [text, fixed] of [
          ['#include <iostream>\nint main() { std::cout << "Tell the time(s) of day"; }\n', false],
          ['#include <ctime>\n#include <iostream>\nint main() { std::cout << (std::time(nullptr) > 0); }\n',
            true]]) {
          await page.evaluate((source) => window.collection.setSource(source), text);
          const runs = await page.evaluate(() => window.collection.runs);
          const result = await page.evaluate(() => window.collection.runChange().then(({ok}) => ok));
          assert.equal(result, true);
          await page.waitForFunction((before) => window.collection.runs > before, runs);
          await ended(page);
          await page.click('#copy-session');
          await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
          const copied = await page.evaluate(() => navigator.clipboard.readText());
          assert.equal(/^% clock \d+\n/.test(copied), fixed, copied);
          await page.evaluate(() => {
            document.getElementById('copy-status').textContent = '';
          });
        }
        await page.close();
      });

  // Copy session keeps what the screen shows: the hints on standard error, the
  // second the calendar stood at for a program that seeds from it, and how the
  // run ended, a stop included.
  test('Copy session gives the whole dialogue as the screen shows it', async () => {
    for (const [name, answers, stop, expected] of [
      ['greet_name', ['Wanderer'], false, /^What is your name\?«Wanderer»\n\nHello Wanderer\[exit 0\]\n$/],
      ['sum_two', ['abc'], true,
        /^Enter the first value to be summed: «abc»\nPlease type a whole number\.\n\[stopped\]\n$/],
      ['number_guess', [], true, /^% clock \d+\n[^]*\[stopped\]\n$/],
    ]) {
      const page = await start(name, {permissions: ['clipboard-read', 'clipboard-write']});
      for (const answer of answers) {
        await type(page, answer);
        await settled(page);
      }
      if (stop) await page.click('#stop');
      await ended(page);
      await page.click('#copy-session');
      await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.match(copied, expected, name);
      assert.doesNotMatch(await page.locator('#copy-status').textContent(), /beside the program/);
      if (name === 'number_guess') {
        // The second it names replays the same draws.
        const clock = Number(/^% clock (\d+)/.exec(copied)[1]);
        const again = await freshPage(shared.browser);
        await open(again, shared.site, name, clock);
        await settled(again);
        assert.equal(await screen(again), await screen(page));
        await again.close();
      }
      await page.close();
    }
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
    assert.equal(await page.locator('#ending').textContent(),
        '[signal SIGABRT] The program ended by abort, as this program means to.');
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
    // The status the program gives a meaning of its own is told as the launcher tells it.
    assert.equal(await page.locator('#ending').textContent(),
        '[exit 1] The program found no dragons.txt to read; roster_writer writes it (exit status 1).');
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

  test('Tab indents in the editor, and Esc then Tab leaves it', async () => {
    const page = await start('hello_world');
    await page.click('.cm-content');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('Tab');
    assert.match(await page.evaluate(() => window.collection.source()), /^\s+\/\/ hello_world/);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('cm-content')), false);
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

  test('on a phone no program widens the page, and the terminal comes first', async () => {
    const page = await freshPage(shared.browser, {viewport: {width: 390, height: 844}});
    await open(page, shared.site, 'harbor_town');
    await settled(page);
    const box = await page.locator('#terminal').boundingBox();
    assert.ok(box.width <= 390 && box.y < 844, `the terminal stands at ${JSON.stringify(box)}`);
    const names = await page.evaluate(() => [...document.querySelectorAll('#program-list a')]
        .map((link) => link.dataset.program));
    const wide = [];
    for (const name of names) {
      await open(page, shared.site, name);
      await page.waitForSelector('#readme h4');
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      if (width > 390) wide.push(`${name}: ${width}`);
    }
    assert.deepEqual(wide, []);
    await page.close();
  });

  test('the README is rendered, and its links to sources open them', async () => {
    const page = await start('minefield');
    await page.waitForSelector('#readme h4');
    await page.locator('#readme a', {hasText: 'main.cpp'}).first().click();
    await page.waitForFunction(() => document.activeElement.classList.contains('cm-content'));
    assert.match(await page.evaluate(() => window.collection.source()), /^\/\/ minefield/);
    assert.equal(await page.locator('#source-files [aria-pressed="true"]').textContent(), 'main.cpp');
    await page.close();
  });
});

describe('the list of programs and the addresses', () => {
  test('the programs stand step by step in the learners\' order, and a filter finds them', async () => {
    const page = await freshPage(shared.browser);
    await page.goto(`${shared.site.url}index.html`);
    await page.waitForSelector('#program-list a');
    const catalogue = await (await page.request.get(`${shared.site.url}catalogue.json`)).json();
    const listed = await page.locator('#program-list a').evaluateAll(
        (links) => links.map((link) => link.dataset.program));
    assert.deepEqual(listed, catalogue.programs.map((program) => program.name));
    assert.equal(await page.locator('#program-list h2').first().textContent(),
        `Step 1: ${catalogue.programs[0].step}`);
    const visible = () => page.locator('#program-list a:visible').evaluateAll(
        (links) => links.map((link) => link.dataset.program));
    for (const [words, found] of [
      ['harbor', ['harbor_town']],
      ['EXCEPTIONS thrown', ['minefield']],
      ['no such program', []],
    ]) {
      await page.fill('#filter', words);
      assert.deepEqual(await visible(), found, words);
    }
    assert.equal(await page.locator('#filter-count').textContent(), 'No program has these words.');
    await page.fill('#filter', '');
    assert.equal((await visible()).length, catalogue.programs.length);
    await page.close();
  });

  test('#NAME:L12 opens the program with line 12 marked; a link to another line keeps the run', async () => {
    const page = await freshPage(shared.browser);
    await page.goto(`${shared.site.url}index.html#harbor_town:L12`);
    await page.waitForSelector('.cm-marked-line');
    await settled(page);
    const line = (number) => page.evaluate((at) => window.collection.source().split('\n')[at - 1], number);
    assert.equal(await page.locator('.cm-marked-line').textContent(), await line(12));
    await page.goto(`${shared.site.url}index.html#harbor_town:L20`);
    await page.waitForFunction(() => document.querySelectorAll('.cm-marked-line').length === 1 &&
        document.querySelector('.cm-marked-line').textContent !== '');
    assert.equal(await page.locator('.cm-marked-line').textContent(), await line(20));
    assert.equal(await page.evaluate(() => window.collection.runs), 1);
    await page.close();
  });

  test('an address changed again while its program is fetched starts one run, the last asked for', async () => {
    const page = await freshPage(shared.browser);
    await open(page, shared.site, 'harbor_town');
    await settled(page);
    // The sources come late, so that both addresses are taken before either program shows.
    await page.route('**/source/**', async (route) => {
      await new Promise((resolve) => setTimeout(resolve, 300));
      await route.continue();
    });
    await page.evaluate(() => {
      location.hash = '#number_guess';
      location.hash = '#number_guess?clock=1767225600';
    });
    await page.waitForFunction(() => window.collection.runs > 1);
    await settled(page);
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.collection.runs), 2);
    assert.match(await session(page), /^% clock 1767225600\n/);
    await page.close();
  });

  test('an unknown name, or none, shows the welcome, stops the program and resets the title', async () => {
    const page = await freshPage(shared.browser);
    const closed = [];
    page.on('worker', (worker) => worker.on('close', () => closed.push(worker.url())));
    await open(page, shared.site, 'harbor_town');
    await settled(page);
    await page.goto(`${shared.site.url}index.html#<i>nonesuch</i>`);
    await page.waitForSelector('#welcome:visible');
    assert.equal(await page.title(), 'The teaching collection');
    assert.match(await page.locator('#unknown').textContent(), /no program called "<i>nonesuch<\/i>"/);
    assert.equal(await page.locator('#unknown i').count(), 0);
    await page.waitForFunction(() => true);
    await page.waitForTimeout(200);
    assert.equal(closed.length, 1);
    await page.close();
  });
});

describe('what a learner met first', () => {
  test('a window program shows no answer box', async () => {
    const page = await freshPage(shared.browser);
    await open(page, shared.site, 'bouncing_ball');
    await page.waitForSelector('#window-area canvas');
    assert.equal(await page.locator('#answer-form').isVisible(), false);
    assert.equal(await page.locator('#end-input').isVisible(), false);
    await page.close();
  });

  test('the focus goes to the answer after a link, a reload and Run again, to Run again after an ending', async () => {
    const page = await freshPage(shared.browser);
    const focused = () => page.evaluate(() => document.activeElement.id);
    await open(page, shared.site, 'greet_name');
    await settled(page);
    assert.equal(await focused(), 'answer');
    await page.reload();
    await page.waitForFunction(() => window.collection?.program === 'greet_name');
    await settled(page);
    assert.equal(await focused(), 'answer');
    await type(page, 'Ada');
    await ended(page);
    assert.equal(await focused(), 'run-again');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.collection.runs === 2);
    await settled(page);
    assert.equal(await focused(), 'answer');
    await page.close();
  });

  test('the README marks what only a terminal does, and its changes can be tried here', async () => {
    const page = await start('harbor_town');
    await page.waitForSelector('#readme .try-here');
    const unmarked = await page.evaluate(() => [...document.querySelectorAll('#readme p, #readme li, #readme pre')]
        .filter((block) => /\.\/play|ctest|play-files/.test(block.textContent) && !block.closest('.terminal-only'))
        .map((block) => block.textContent));
    assert.deepEqual(unmarked, []);
    assert.ok(await page.locator('#readme .terminal-only').count() > 0);
    await page.close();
    // A program without tasks: a change its README names has Show me where,
    // which selects a text the change names.
    const window = await freshPage(shared.browser);
    await open(window, shared.site, 'bouncing_ball');
    const show = window.locator('#readme .show-place').first();
    const named = await show.evaluate((button) => [...button.parentElement.querySelectorAll('code')]
        .map((code) => code.textContent));
    await show.click();
    assert.ok(named.includes(await window.evaluate(() => getSelection().toString())));
    assert.equal(await window.evaluate(() => document.activeElement.classList.contains('cm-content')), true);
    await window.close();
  });
});

describe('changing a program in the page', () => {
  test('a change is kept across a reload, said to be there, and undone after one question', async () => {
    const page = await start('hello_world');
    const original = await page.evaluate(() => window.collection.source());
    assert.equal(await page.locator('#running-what').textContent(), 'Running: the original program.');
    assert.equal(await page.locator('#source-files button').count(), 1);
    await page.evaluate(() => window.collection.setSource('// mine\n'));
    await page.reload();
    await page.waitForFunction(() => window.collection?.source() === '// mine\n');
    assert.match(await page.locator('#running-what').textContent(), /the original program\. Your change runs/);
    const download = page.waitForEvent('download');
    await page.click('#download');
    const file = await download;
    assert.equal(file.suggestedFilename(), 'main.cpp');
    assert.equal(await (await import('node:fs/promises')).readFile(await file.path(), 'utf-8'), '// mine\n');
    await page.click('#back-to-original');
    assert.match(await page.locator('#confirm-question').textContent(), /main\.cpp will be lost/);
    await page.click('#confirm-no');
    assert.equal(await page.evaluate(() => window.collection.source()), '// mine\n');
    await page.click('#back-to-original');
    await page.click('#confirm-yes');
    assert.equal(await page.evaluate(() => window.collection.source()), original);
    await page.reload();
    await page.waitForFunction(() => window.collection?.source() !== null);
    assert.equal(await page.evaluate(() => window.collection.source()), original);
    await page.close();
  });

  test('the compiler is fetched at the first edit, with its bar, and never for a reader who does not edit', async () => {
    const page = await freshPage(shared.browser);
    await stubCompiler(page);
    const fetched = [];
    page.on('request', (request) => fetched.push(new URL(request.url()).pathname));
    await open(page, shared.site, 'harbor_town');
    await settled(page);
    await type(page, '1');
    await settled(page);
    await page.locator('#source-files button', {hasText: 'common/choice_menu.cpp'}).click();
    await page.locator('#source-files button', {hasText: 'main.cpp'}).click();
    await page.click('.cm-content');
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(fetched.filter((path) => path.includes('/compiler/')), []);
    assert.equal(await page.locator('#compiler-progress').isHidden(), true);
    await page.keyboard.type('// mine\n');
    await page.waitForSelector('#compiler-progress:not([hidden])');
    assert.deepEqual(fetched.filter((path) => path.includes('/compiler/')), ['/compiler/client.js']);
    await page.keyboard.type('// more\n');
    await page.click('#run-change');
    await page.waitForSelector('#compiler[data-state="compiling"]');
    assert.deepEqual(fetched.filter((path) => path.includes('/compiler/')), ['/compiler/client.js']);
    await page.close();
  });

  test('the shared files can be read, not changed', async () => {
    const page = await start('harbor_town');
    await page.locator('#source-files button', {hasText: 'common/choice_menu.cpp'}).click();
    assert.match(await page.locator('#file-note').textContent(), /is shared/);
    await page.click('.cm-content');
    await page.keyboard.type('// typed here');
    assert.doesNotMatch(await page.locator('.cm-content').textContent(), /typed here/);
    assert.equal(await page.locator('.cm-content').getAttribute('aria-readonly'), 'true');
    await page.close();
  });

  test('the compiler\'s messages are shown as written, each place linked to its line', async () => {
    const page = await freshPage(shared.browser);
    const release = await stubCompiler(page);
    await open(page, shared.site, 'harbor_town');
    await settled(page);
    assert.equal(await page.locator('#compiler').getAttribute('data-state'), 'idle');
    const compiled = page.evaluate(() => window.collection.runChange());
    await page.waitForSelector('#compiler[data-state="compiling"]');
    assert.deepEqual(await page.evaluate(() => window.compiled.files.map((file) => file.name)), ['main.cpp']);
    await release(page, {ok: false, messages: SYNTAX_ERROR, wasm: null});
    assert.equal((await compiled).ok, false);
    assert.equal(await page.locator('#compiler').getAttribute('data-state'), 'failed');
    assert.equal(await page.locator('#messages').textContent(), SYNTAX_ERROR);
    assert.equal(await page.locator('#messages b').count(), 0);
    assert.equal(await page.locator('#messages [data-line]').textContent(), 'main.cpp:14:5');
    await page.click('#messages [data-line="14"]');
    const line14 = await page.evaluate(() => window.collection.source().split('\n')[13]);
    assert.equal(await page.locator('.cm-marked-line').textContent(), line14);
    assert.equal(await page.locator('#running-what').textContent(), 'Running: the original program.');
    await page.close();
  });

  test('a compiler that cannot be fetched is said so, and the page goes on', async () => {
    const page = await freshPage(shared.browser);
    await page.route('**/compiler/client.js', (route) => route.fulfill({status: 404}));
    await open(page, shared.site, 'greet_name');
    await settled(page);
    await page.click('#run-change');
    await page.waitForSelector('#compiler[data-state="failed"]');
    assert.match(await page.locator('#compiler-status').textContent(), /could not be started/);
    assert.equal(await page.locator('#run-change').isDisabled(), false);
    await type(page, 'Ada');
    await ended(page);
    assert.deepEqual(page.errors, []);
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

inBrowsers((shared) => {
  describe('the page for everyone', () => {
    // A console program with its shared folder, on a desktop and on a phone; a
    // window program's canvas; the message box's dialog; the editor with a
    // change typed, in the dark too; a change compiling, and one that did not
    // compile. In Firefox, all but what the stand-in compiler (a request routed
    // by Playwright) and the dark colour scheme need.
    for (const [name, width, state, colorScheme] of [
      ['roster_writer', 1280, 'files'],
      ['roster_writer', 390, 'files'],
      ['bouncing_ball', 390, 'canvas'],
      ['first_message_box', 1280, 'dialog'],
      ['harbor_town', 1280, 'editing'],
      ['harbor_town', 390, 'editing', 'dark'],
      ['harbor_town', 1280, 'compiling', 'dark'],
      ['harbor_town', 390, 'compiling'],
      ['harbor_town', 1280, 'compile error'],
      ['harbor_town', 390, 'compile error', 'dark'],
    ]) {
      const chromiumOnly = colorScheme || ['compiling', 'compile error'].includes(state);
      if (shared.name !== 'chromium' && chromiumOnly) continue;
      test(`no serious or critical accessibility finding: ${name}, ${state}, ${width} pixels wide` +
          (colorScheme ? `, ${colorScheme}` : ''), async () => {
        const page = await freshPage(shared.browser, {viewport: {width, height: 844}, colorScheme});
        const release = shared.name === 'chromium' && await stubCompiler(page);
        await open(page, shared.site, name);
        await page.waitForSelector('.cm-content');
        if (state === 'files') await page.waitForSelector('#file-list button');
        if (state === 'canvas') await page.waitForSelector('#window-area canvas');
        if (state === 'dialog') await page.waitForSelector('#message-box');
        if (['editing', 'compiling', 'compile error'].includes(state)) {
          await settled(page);
          await page.click('.cm-content');
          await page.keyboard.type('// mine\n');
        }
        if (state === 'compiling' || state === 'compile error') {
          await page.click('#run-change');
          await page.waitForSelector('#compiler[data-state="compiling"]');
          if (state === 'compile error') {
            await release(page, {ok: false, messages: SYNTAX_ERROR, wasm: null});
            await page.waitForSelector('#compiler[data-state="failed"]');
            await page.waitForSelector('#messages a');
          }
        }
        if (state !== 'dialog') await page.waitForSelector('#readme h4');
        assert.deepEqual(await accessibilityFindings(page), []);
        await page.close();
      });
    }
  });
});
