// faults: what beginners get wrong ends in the page as in a native build. Every
// case in faults/ is NAME.cpp, a whole program, with NAME.input, its standard
// input, when it reads any. Each is compiled natively with g++ as the native
// build compiles (C++20, the release build's optimisation) and run with a native
// program's stack of 8 MB, then run in the page as a learner's change of a
// program with one file of its own, with the same input typed and then ended;
// the standard output and the ending must be the same, and the line under the
// ending must say it in the launcher's words (endings.tsv), with the README's
// line where the browser differs in it. Firefox, whose engine words its traps
// in its own way, plays the cases that end by a signal.
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {promisify} from 'node:util';
import {after, before, describe, test} from 'node:test';
import puppeteer from 'puppeteer-core';
import {SITE, TOP, freshPage, inParallel, open, serveSite, siteAndBrowser} from './site.mjs';

const shared = siteAndBrowser();
const FAULTS = join(TOP, 'testing', 'browser', 'faults');
// The compiler is fetched on the first change of a fresh browser context.
const COMPILE_TIME = 120000;

const cases = readdirSync(FAULTS).filter((file) => file.endsWith('.cpp')).sort().map((file) => {
  const name = file.slice(0, -'.cpp'.length);
  const input = join(FAULTS, `${name}.input`);
  return {name, source: readFileSync(join(FAULTS, file), 'utf-8'),
    input: existsSync(input) ? readFileSync(input, 'utf-8') : ''};
});

// Where the page's line under the ending must show the README's line of "Where
// the browser differs", beyond the exceptions that nothing catches (whose
// native run says so on standard error): the case, and the line's title.
const EXPLAINED = {endless_recursion: 'Recursion'};

// ---- natively ----

const run = promisify(execFile);
const folder = mkdtempSync(join(tmpdir(), 'faults-'));
after(() => rmSync(folder, {recursive: true, force: true}));

// {output, error, end}: end as a transcript says it, 'exit N' or 'signal SIGNAME'.
async function native({name, input}) {
  const program = join(folder, name);
  await run('g++', ['-std=c++20', '-O3', '-DNDEBUG', '-o', program, join(FAULTS, `${name}.cpp`)]);
  return new Promise((resolve) => {
    const child = execFile('sh', ['-c', 'ulimit -s 8192 && exec "$0"', program],
        {timeout: 20000, maxBuffer: 64 * 1024 * 1024}, (error, output, errors) => {
          const end = error?.signal ? `signal ${error.signal}` : `exit ${error?.code ?? 0}`;
          resolve({output, error: errors, end});
        });
    // A program that ends before it has read all its input closes the pipe: no fault.
    child.stdin.on('error', () => {});
    child.stdin.end(input);
  });
}

const natively = {};
before(async () => {
  const results = await inParallel(cases, native);
  cases.forEach((each, index) => {
    natively[each.name] = results[index];
  });
});

// ---- in the page ----

const endings = Object.fromEntries(readFileSync(join(TOP, 'endings.tsv'), 'utf-8').split('\n')
    .filter((line) => line && !line.startsWith('#')).map((line) => line.split('\t')));
const differences = JSON.parse(readFileSync(join(SITE, 'catalogue.json'), 'utf-8')).differences;

// The line under the ending, as the page must show it.
function endingLine(end, explained) {
  const signal = /^signal (\w+)$/.exec(end);
  let line = `[${end}] ` + (end === 'exit 0' ? 'The program ended normally, with exit status 0.' :
    signal ? `The program ${endings[signal[1]] ?? endings.other}.` : `The program ended with exit status ${end.slice(5)}.`);
  if (explained) {
    assert.ok(differences[explained], `the README has no line "${explained}" under "Where the browser differs"`);
    line += differences[explained].replace(/\*\*|`/g, '');
  }
  return line;
}

// Runs `source` as the change of hello_world, whose only own file is main.cpp,
// with `input` typed and then ended; gives its standard output, its ending and
// the line under it.
async function inPage(page, {source, input}) {
  await page.evaluate((text) => window.collection.setSource(text), source);
  const runs = await page.evaluate(() => window.collection.runs);
  const result = await page.evaluate(() => window.collection.runChange().then(({ok, messages}) => ({ok, messages})));
  assert.equal(result.ok, true, result.messages);
  // Typed at once, as a learner may type ahead: the program takes each line when it reads.
  await page.evaluate((lines) => {
    for (const line of lines) {
      document.getElementById('answer').value = line;
      document.getElementById('answer-form').requestSubmit();
    }
    document.getElementById('end-input').click();
  }, input === '' ? [] : input.replace(/\n$/, '').split('\n'));
  // (Waited for in the page itself, as both browsers' drivers can.)
  await page.evaluate((earlier) => new Promise((resolve) => {
    const check = () => (window.collection.runs === earlier + 1 &&
      document.getElementById('terminal').dataset.state === 'ended' ? resolve() : setTimeout(check, 20));
    check();
  }), runs);
  const session = await page.evaluate(() => window.collection.session());
  const [, output, end] = /^([\s\S]*)\[(exit \d+|signal \w+)\]\n$/.exec(session.replace(/«[^»\n]*»\n/g, ''));
  return {output, end, line: await page.evaluate(() => document.getElementById('ending').textContent)};
}

// Checks what `inPage` showed for case `each` against its native run.
function compare(each, shown) {
  const expected = natively[each.name];
  assert.equal(shown.end, expected.end, `the ending of ${each.name}`);
  assert.equal(shown.output, expected.output, `the standard output of ${each.name}`);
  const uncaught = /^terminate called after throwing an instance of '(.*)'$/m.exec(expected.error);
  const explained = EXPLAINED[each.name] ??
    (uncaught ? (uncaught[1] === 'std::bad_alloc' ? 'Memory' : 'An exception that nothing catches') : null);
  assert.equal(shown.line, endingLine(shown.end, explained));
}

describe('a learner\'s faults end in the page as natively', () => {
  let page;
  before(async () => {
    page = await freshPage(shared.browser);
    await open(page, shared.site, 'hello_world');
  });
  after(() => page?.close());

  for (const each of cases) {
    test(each.name, {timeout: COMPILE_TIME}, async () => {
      compare(each, await inPage(page, each));
      assert.deepEqual(page.errors, []);
    });
  }
});

describe('in Firefox, the faults that end by a signal end so too', () => {
  let site;
  let browser;
  let page;
  const errors = [];
  before(async () => {
    site = await serveSite();
    browser = await puppeteer.launch({browser: 'firefox', headless: true,
      executablePath: process.env.COLLECTION_FIREFOX || '/usr/bin/firefox-esr',
      env: {...process.env, MOZ_DISABLE_NONLOCAL_CONNECTIONS: '1'}});
    page = await browser.newPage();
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(`${site.url}index.html#hello_world`);
    await page.evaluate(() => new Promise((resolve) => {
      const check = () => (window.collection?.program === 'hello_world' ? resolve() : setTimeout(check, 20));
      check();
    }));
  });
  after(async () => {
    await browser?.close();
    site?.close();
  });

  test('each ends as natively', {timeout: COMPILE_TIME * 2}, async () => {
    for (const each of cases.filter(({name}) => natively[name].end.startsWith('signal '))) {
      compare(each, await inPage(page, each));
    }
    assert.deepEqual(errors, []);
  });
});
