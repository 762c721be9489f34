// compiler: the page's compiler (web/site/compiler/, built by web/build/compiler/) gives the programs as built, and
// what it compiles runs in the page's runner as a native build does.
//
// These tests drive the compiler's client and the runner worker straight from the
// page's context, as the page does, so that all 46 programs and every transcript
// fit in the stage's time; change.test.mjs runs a change through the page itself
// (window.collection.setSource and runChange).
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {before, describe, test} from 'node:test';
import {SITE, TOP, difference, freshPage, inParallel, siteAndBrowser, transcripts} from './site.mjs';
import {warmUp} from '../../web/site/compiler/warm.js';

const shared = siteAndBrowser();
const catalogue = JSON.parse(readFileSync(join(SITE, 'catalogue.json'), 'utf-8'));

// In the page: a compiler and a runner driven as the page drives them.
async function compilerPage() {
  const page = await freshPage(shared.browser);
  await page.goto(`${shared.site.url}compiler/manifest.json`);
  await page.evaluate(async () => {
    const {Compiler} = await import('/compiler/client.js');
    const catalogue = await fetch('/catalogue.json').then((response) => response.json());
    const compiler = new Compiler();
    const programs = new Map(catalogue.programs.map((program) => [program.name, program]));
    const wasms = new Map();
    // Compiles program `name` with `files` changed; keeps the result for run().
    window.compile = async (name, files = []) => {
      const result = await compiler.compile(programs.get(name), files);
      if (result.wasm) wasms.set(name, result.wasm);
      return {ok: result.ok, messages: result.messages,
        same: result.wasm && await fetch(`/programs/${name}.wasm`).then((response) => response.arrayBuffer())
            .then((built) => new Uint8Array(built).every((byte, at) => byte === new Uint8Array(result.wasm)[at]) &&
              built.byteLength === result.wasm.byteLength)};
    };
    window.changedProgram = (name) => wasms.get(name).slice(0);
    // Runs the program as compiled (or as built), typing each answer once it
    // waits and closing the input once all are in; gives what it wrote (both
    // streams, in order; and standard output alone), how it ended and the files
    // it left.
    window.run = ({name, changed = true, answers = [], clock = null, files = {}}) => new Promise((resolve) => {
      const worker = new Worker('/runner.js');
      const decoder = new TextDecoder();
      let text = '';
      let out = '';
      let next = 0;
      worker.onmessage = ({data}) => {
        if (data.type === 'output') text += decoder.decode(data.bytes, {stream: true});
        if (data.type === 'output' && data.stream === 1) out += new TextDecoder().decode(data.bytes);
        if (data.type === 'waiting') {
          worker.postMessage(next < answers.length ? {type: 'input', text: `${answers[next++]}\n`} :
            {type: 'end-input'});
        }
        if (data.type === 'ended') {
          worker.terminate();
          resolve({text: text + decoder.decode(), out, end: data.end, files: data.files});
        }
      };
      const wasm = changed ? wasms.get(name).slice(0) : undefined;
      worker.postMessage({type: 'start', program: name, clock, files, wasm}, wasm ? [wasm] : []);
    });
  });
  return page;
}

describe('the page compiles every program into the program as built', () => {
  const all = catalogue.programs.map((program) => program.name);
  let compiled;
  before(async () => {
    // Two pages share the work: each holds a compiler of its own.
    const pages = await Promise.all([compilerPage(), compilerPage()]);
    const halves = [all.filter((_, at) => at % 2 === 0), all.filter((_, at) => at % 2 === 1)];
    const results = await Promise.all(halves.map(async (names, half) => {
      const found = {};
      for (const name of names) found[name] = await pages[half].evaluate((program) => window.compile(program), name);
      return found;
    }));
    compiled = Object.assign({}, ...results);
    shared.pages = pages;
  });

  test('byte for byte, without a message, for each of them', () => {
    const different = all.filter((name) => !compiled[name].ok || compiled[name].messages || !compiled[name].same);
    assert.deepEqual(different.map((name) => `${name}: ${compiled[name].messages}`), []);
  });

  test('and the compiled programs play every transcript as written', async () => {
    const pageOf = (name) => shared.pages[all.indexOf(name) % 2];
    const faults = (await inParallel(transcripts(), async (transcript) => {
      const answers = transcript.dialogue.map(({answer}) => answer.replace(/\n$/, ''));
      const ran = await pageOf(transcript.program).evaluate((options) => window.run(options),
          {name: transcript.program, answers, clock: transcript.clock});
      const expected = transcript.dialogue.map(({output_before: before}) => before).join('') +
          transcript.output_after;
      // (A transcript holds standard output; the hints on standard error are not in it.)
      const fault = difference(expected, ran.out, 'output') ||
          (transcript.end !== null && transcript.end !== ran.end ? `ended ${ran.end}` : '');
      return fault && `${transcript.where}: ${fault}`;
    })).filter(Boolean);
    assert.deepEqual(faults, []);
  });

  test('and the file programs, in the learners\' order, share their folder as built', async () => {
    const chain = catalogue.programs.filter((program) => program.kind === 'files').map((program) => program.name);
    const page = shared.pages[0];
    const runs = {};
    for (const changed of [false, true]) {
      let files = {};
      runs[changed] = [];
      for (const name of chain) {
        if (changed && !(await page.evaluate((program) => window.compile(program), name)).same) {
          assert.fail(`${name} compiled differently`);
        }
        const ran = await page.evaluate((options) => window.run(options), {name, changed, files});
        files = ran.files;
        runs[changed].push({name, text: ran.text, end: ran.end, files: Object.keys(files).sort()});
      }
    }
    assert.deepEqual(runs[true], runs[false]);
    assert.ok(runs[true].at(-1).files.length > 0, 'the chain leaves files in the folder');
  });
});

describe('a change runs as a native build of it does', () => {
  let page;
  before(async () => {
    page = await compilerPage();
  });

  // What the same source does when built by the machine's compiler and given `input`.
  function native(source, input) {
    const folder = mkdtempSync(join(tmpdir(), 'change-'));
    try {
      writeFileSync(join(folder, 'main.cpp'), source);
      execFileSync('c++', ['-std=c++20', '-o', join(folder, 'program'), join(folder, 'main.cpp')]);
      const ran = spawnSync(join(folder, 'program'), {input, encoding: 'utf-8'});
      return {out: ran.stdout, end: ran.signal ? `signal ${ran.signal}` : `exit ${ran.status}`};
    } finally {
      rmSync(folder, {recursive: true, force: true});
    }
  }

  const CHANGES = [
    {what: 'reading past the end of input',
      source: '#include <iostream>\nint main() {\n    int n = 7;\n    std::cin >> n;\n    std::cout << n << \'\\n\';\n' +
        '    std::cin >> n;\n    std::cout << n << \' \' << std::cin.eof() << \'\\n\';\n    return std::cin ? 0 : 3;\n}\n',
      answers: ['5']},
    {what: 'a throw that nothing catches',
      source: '#include <iostream>\n#include <stdexcept>\nint main() {\n    std::cout << "before" << std::endl;\n' +
        '    throw std::runtime_error("lost");\n}\n',
      answers: []},
    {what: 'a termination handler for an exception that nothing catches',
      source: '#include <cstdlib>\n#include <exception>\n#include <iostream>\nint main() {\n' +
        '    std::set_terminate([] {\n        std::cout << "handled" << std::endl;\n        std::exit(4);\n    });\n' +
        '    throw 1;\n}\n',
      answers: []},
    {what: 'an exit that a catch of everything lies around',
      source: '#include <cstdlib>\n#include <iostream>\nint main() {\n    try {\n        std::exit(2);\n' +
        '    } catch (...) {\n        std::cout << "caught" << std::endl;\n    }\n}\n',
      answers: []},
    {what: 'an exception that passes a handler of another type, through a function, to a termination handler',
      source: '#include <cstdlib>\n#include <exception>\n#include <iostream>\n#include <string>\n' +
        'void fail(const std::string& why) {\n    throw why;\n}\nint main() {\n' +
        '    std::set_terminate([] {\n        std::cout << "handler" << std::endl;\n        std::abort();\n    });\n' +
        '    try {\n        fail("no");\n    } catch (int) {\n        std::cout << "caught" << std::endl;\n    }\n}\n',
      answers: []},
    {what: 'an exception that nothing catches in the making of a global object',
      source: '#include <cstdlib>\n#include <exception>\n#include <iostream>\n' +
        'struct Handler {\n    Handler() {\n        std::set_terminate([] {\n' +
        '            std::cout << "handled" << std::endl;\n            std::exit(4);\n        });\n    }\n} handler;\n' +
        'struct Thrower {\n    Thrower() {\n        throw 1;\n    }\n} thrower;\nint main() {\n}\n',
      answers: []},
    {what: 'what the C++ library throws, caught by its type',
      source: '#include <iostream>\n#include <stdexcept>\n#include <string>\nint main() {\n' +
        '    try {\n        std::cout << std::stoi("x");\n    } catch (const std::invalid_argument&) {\n' +
        '        std::cout << "not a number\\n";\n    }\n' +
        '    try {\n        std::cout << std::string("ab").at(2);\n    } catch (const std::out_of_range&) {\n' +
        '        std::cout << "past the end\\n";\n    }\n}\n',
      answers: []},
    {what: 'an exception caught by its type',
      source: '#include <iostream>\n#include <stdexcept>\nint main() {\n    try {\n        throw std::range_error("far");\n' +
        '    } catch (const std::runtime_error& error) {\n        std::cout << "caught " << error.what() << \'\\n\';\n    }\n}\n',
      answers: []},
  ];
  for (const change of CHANGES) {
    test(change.what, async () => {
      const compiled = await page.evaluate((files) => window.compile('hello_world', files),
          [{name: 'main.cpp', text: change.source}]);
      assert.ok(compiled.ok, compiled.messages);
      const ran = await page.evaluate((options) => window.run(options), {name: 'hello_world', answers: change.answers});
      const expected = native(change.source, change.answers.map((answer) => `${answer}\n`).join(''));
      // (The C++ library's own words for an uncaught exception differ from the
      // native one's, on standard error.)
      assert.equal(ran.out, expected.out);
      assert.equal(ran.end, expected.end);
    });
  }

  // The page's library and system, told by what a change writes in the page
  // (both streams, in order) and how it ends: as natively, but where the
  // README says the browser differs.
  const IN_THE_PAGE = [
    {what: 'the filesystem operations copy a file, and throw a filesystem_error for one that is not there',
      source: '#include <filesystem>\n#include <fstream>\n#include <iostream>\n#include <system_error>\n' +
        'int main() {\n    std::ofstream("roster.txt") << "Smaug\\n";\n' +
        '    std::filesystem::copy_file("roster.txt", "copy.txt");\n' +
        '    std::cout << std::filesystem::file_size("copy.txt") << \'\\n\';\n    try {\n' +
        '        std::cout << std::filesystem::file_size("lost.txt") << \'\\n\';\n' +
        '    } catch (const std::filesystem::filesystem_error& failure) {\n' +
        '        std::cout << (failure.code() == std::errc::no_such_file_or_directory) << \'\\n\';\n    }\n}\n',
      text: /^6\n1\n$/, end: 'exit 0'},
    {what: 'what the library throws and nothing catches ends in std::terminate, which names its type and what()',
      source: '#include <iostream>\n#include <vector>\nint main() {\n    std::vector<int> scores(3);\n' +
        '    std::cout << "before" << std::endl;\n    std::cout << scores.at(3) << \'\\n\';\n}\n',
      text: /^before\nlibc\+\+abi: terminating due to uncaught exception of type std::out_of_range: vector\n/,
      end: 'signal SIGABRT'},
    {what: 'a thread that the page cannot start is refused with a std::system_error',
      source: '#include <iostream>\n#include <system_error>\n#include <thread>\nint main() {\n    try {\n' +
        '        std::thread helper([] {});\n        helper.join();\n' +
        '    } catch (const std::system_error& error) {\n' +
        '        std::cout << (error.code() == std::errc::not_supported) << \' \' << error.what() << \'\\n\';\n' +
        '    }\n}\n',
      text: /^1 thread constructor failed: Not supported\n$/, end: 'exit 0'},
    {what: 'the folder, which the page cannot list, is refused with an error code and a filesystem_error',
      source: '#include <filesystem>\n#include <iostream>\n#include <system_error>\nint main() {\n' +
        '    std::error_code error;\n    std::filesystem::directory_iterator here(".", error);\n' +
        '    std::cout << (error == std::errc::not_supported) << \'\\n\';\n    try {\n' +
        '        std::filesystem::directory_iterator again(".");\n' +
        '    } catch (const std::filesystem::filesystem_error& failure) {\n' +
        '        std::cout << failure.what() << \'\\n\';\n    }\n}\n',
      text: /^1\nfilesystem error: in directory_iterator::directory_iterator\(\.\.\.\): Not supported \["\."\]\n$/,
      end: 'exit 0'},
  ];
  for (const change of IN_THE_PAGE) {
    test(`in the page, ${change.what}`, async () => {
      const compiled = await page.evaluate((files) => window.compile('hello_world', files),
          [{name: 'main.cpp', text: change.source}]);
      assert.ok(compiled.ok && !compiled.messages, compiled.messages);
      const ran = await page.evaluate((options) => window.run(options), {name: 'hello_world'});
      assert.match(ran.text, change.text);
      assert.equal(ran.end, change.end);
    });
  }

  test('a compile error is given as the compiler wrote it, with the file\'s name in the page', async () => {
    const compiled = await page.evaluate((files) => window.compile('hello_world', files),
        [{name: 'main.cpp', text: 'int main() {\n    retur 0;\n}\n'}]);
    assert.equal(compiled.ok, false);
    assert.match(compiled.messages, /^main\.cpp:2:5: error: use of undeclared identifier 'retur'/m);
  });

  // A program that never waits keeps its worker busy; the page stays responsive
  // (a frame at least every 100 ms) and ending the worker stops it at once.
  for (const [what, body] of [['a loop that does nothing', 'while (true) {\n    }'],
    ['a loop that writes without end', 'for (;;) {\n        std::cout << \'x\';\n    }']]) {
    test(`${what} can be stopped, and the page stays responsive`, async () => {
      const compiled = await page.evaluate((files) => window.compile('hello_world', files),
          [{name: 'main.cpp', text: `#include <iostream>\nint main() {\n    ${body}\n}\n`}]);
      assert.ok(compiled.ok, compiled.messages);
      const seen = await page.evaluate(() => new Promise((resolve) => {
        const worker = new Worker('/runner.js');
        let bytes = 0;
        let afterStop = 0;
        let stopped = false;
        worker.onmessage = ({data}) => {
          if (data.type !== 'output') return;
          if (stopped) afterStop += data.bytes.length;
          else bytes += data.bytes.length;
        };
        const frames = [];
        const frame = (time) => {
          frames.push(time);
          if (!stopped) requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
        const wasm = window.changedProgram('hello_world');
        worker.postMessage({type: 'start', program: 'hello_world', clock: null, files: {}, wasm}, [wasm]);
        setTimeout(() => {
          worker.terminate();
          stopped = true;
          setTimeout(() => {
            const gaps = frames.slice(1).map((time, at) => time - frames[at]);
            resolve({bytes, afterStop, frames: frames.length, worst: Math.max(...gaps)});
          }, 300);
        }, 1500);
      }));
      assert.ok(seen.frames > 10, `only ${seen.frames} frames in 1.5 s`);
      assert.ok(seen.worst < 100, `a frame took ${seen.worst} ms`);
      assert.equal(seen.afterStop, 0);
    });
  }
});

describe('the compiler as patched', () => {
  // The copy the build runs, beside the package's WebAssembly.
  const bundle = process.env.COLLECTION_COMPILER ||
      join(TOP, 'build', 'web', 'compiler-cache', 'compiler', 'bundle.js');

  // The published package copies a whole file of its in-memory file system at
  // every write into it, so making the precompiled header copied gigabytes;
  // web/build/patches/ makes the file grow in place.
  test('writes a file in time proportional to its size', async () => {
    const {runClang, runLLVM} = await import(bundle);
    await runLLVM(null, {}, {fetchProgress() {}});
    const set = Uint8Array.prototype.set;
    let copied = 0;
    Uint8Array.prototype.set = function (source, offset) {
      copied += source.length;
      return set.call(this, source, offset);
    };
    let made;
    try {
      made = await runClang(['clang++', '-std=c++20', '-x', 'c++-header', 'standard.h', '-o', 'standard.pch'],
          {'standard.h': '#include <iostream>\n#include <string>\n'}, {decodeASCII: false});
    } finally {
      Uint8Array.prototype.set = set;
    }
    const size = made['standard.pch'].length;
    assert.ok(size > 1e6, `a header of ${size} bytes`);
    assert.ok(copied < 8 * size, `${copied} bytes copied to write ${size}`);
  });

  // The page's compiler gives the package its modules and its files
  // (compiler/worker.js); the warming worker gives it no files at all (warm.js).
  test('runs with the modules it is given, and warms up without any resources', async () => {
    const {runClang, supply} = await import(`${bundle}?supplied`);
    const manifest = JSON.parse(readFileSync(join(SITE, 'compiler', 'manifest.json'), 'utf-8'));
    const modules = Object.fromEntries(await Promise.all(Object.keys(manifest.files)
        .filter((name) => name.endsWith('.wasm'))
        .map(async (name) => [name, await WebAssembly.compile(readFileSync(join(bundle, '..', name)))])));
    supply({modules, usr: {}});
    assert.deepEqual(await warmUp(runClang, manifest), {ok: true, messages: ''});
  });
});
