// exceptions: the programs that catch exceptions, compiled by the in-page compiler
// (@yowasp/clang) with the native build's flags against the C++ runtime that
// web/exceptions/build-runtime makes, play every transcript as natively: each
// run is given all its answers at once, under a small system interface of its own.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {readFileSync, readdirSync} from 'node:fs';
import {dirname, join, relative} from 'node:path';
import {before, describe, test} from 'node:test';
import {TOP, difference, transcripts} from './site.mjs';

const RUNTIME = join(TOP, 'build', 'exceptions', 'lib');
const CI = process.env.COLLECTION_CI_BUILD || join(TOP, 'build', 'ci');
const all = transcripts('exceptions');
const programs = [...new Set(all.map(({program}) => program))];

// ---- compiling ----

let runClang;

async function run(args, tree) {
  const chunks = [];
  const take = (bytes) => bytes && chunks.push(Buffer.from(bytes));
  let after = null;
  try {
    after = await runClang(args, tree, {stdout: take, stderr: take, decodeASCII: false});
  } catch (error) {
    if (typeof error?.code !== 'number') throw error;
  }
  return {tree: after, messages: Buffer.concat(chunks).toString()};
}

function put(tree, path, bytes) {
  const parts = path.split('/');
  let folder = tree;
  for (const part of parts.slice(0, -1)) folder = folder[part] ??= {};
  folder[parts.at(-1)] = bytes;
}

// The program's sources and the console library's, each with the native build's
// options (warnings, language, definitions, include folders) from build/ci.
function nativeCompiles(program) {
  const commands = JSON.parse(readFileSync(join(CI, 'compile_commands.json'), 'utf-8'));
  return commands.map(({command, file}) => ({words: command.split(/\s+/), file}))
      .filter(({words, file}) => {
        const object = words[words.indexOf('-o') + 1];
        return object.includes(`/CMakeFiles/${program}.dir/`) ||
            (object.startsWith('common/CMakeFiles/') && !file.endsWith('_test.cpp'));
      }).map(({words, file}) => ({
        source: relative(TOP, file),
        options: words.filter((option) => /^-(W|std=|D|I)/.test(option))
            .map((option) => option.replace(/^-I(.*)$/, (_, folder) => `-I${relative(TOP, folder) || '.'}`)),
      }));
}

// Compiles and links the program (or, with `fixture`, that one source in its
// place, with the program's options); gives {messages, wasm}.
async function build(program, runtime, fixture = null) {
  let compiles = nativeCompiles(program);
  let tree = {};
  if (fixture !== null) {
    compiles = [{source: 'fixture.cpp', options: compiles[0].options}];
    tree['fixture.cpp'] = fixture;
  }
  const folders = new Set([...compiles.map(({source}) => dirname(source)), 'web']);
  for (const folder of folders) {
    for (const file of readdirSync(join(TOP, folder))) {
      if (/\.(cpp|h)$/.test(file)) put(tree, `${folder}/${file}`, readFileSync(join(TOP, folder, file)));
    }
  }
  // The C library's random numbers as on Linux, as the web build links them.
  compiles.push({source: 'web/glibc_random.cpp', options: compiles[0].options});
  let messages = '';
  const objects = [];
  for (const [index, {source, options}] of compiles.entries()) {
    const object = `${index}.o`;
    const compiled = await run(['clang++', ...options, '-Os', '-fwasm-exceptions', '-c', source,
      '-o', object], tree);
    messages += compiled.messages;
    if (!compiled.tree) return {messages, wasm: null};
    tree = compiled.tree;
    objects.push(object);
  }
  // std::terminate exported, for an exception that leaves main (see play).
  const link = ['clang++', '-fwasm-exceptions', '-Wl,-z,stack-size=1048576',
    '-Wl,--export-if-defined=_ZSt9terminatev', ...objects];
  if (runtime) {
    for (const library of ['libc++.a', 'libc++abi.a', 'libunwind.a']) {
      put(tree, `runtime/${library}`, readFileSync(join(RUNTIME, library)));
    }
    link.push('-nostdlib++', 'runtime/libc++.a', 'runtime/libc++abi.a', 'runtime/libunwind.a', '-lc++');
  }
  const linked = await run([...link, '-o', 'program.wasm'], tree);
  return {messages: messages + linked.messages, wasm: linked.tree?.['program.wasm'] ?? null};
}

// ---- running ----

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// Runs the program with `input` as its whole standard input and the clock at
// `clock` (seconds; the real clock when null). Gives {output, end}: what it
// wrote to standard output (standard error is not part of a transcript), and
// how it ended as a native run would ('exit N' or 'signal SIGNAME').
async function play(wasm, input, clock) {
  const module = await WebAssembly.compile(wasm);
  let memory;
  const view = () => new DataView(memory.buffer);
  const bytes = (pointer, length) => new Uint8Array(memory.buffer, pointer, length);
  const pieces = (list, count) => Array.from({length: count}, (_, index) => bytes(
      view().getUint32(list + index * 8, true), view().getUint32(list + index * 8 + 4, true)));
  const given = Buffer.from(input);
  let read = 0;
  const written = [];
  const name = Buffer.from('program\0');
  const system = {
    args_sizes_get(count, size) {
      view().setUint32(count, 1, true);
      view().setUint32(size, name.length, true);
      return 0;
    },
    args_get(list, buffer) {
      bytes(buffer, name.length).set(name);
      view().setUint32(list, buffer, true);
      return 0;
    },
    environ_sizes_get(count, size) {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return 0;
    },
    environ_get: () => 0,
    clock_time_get(id, precision, pointer) {
      view().setBigUint64(pointer, BigInt(clock ?? Math.floor(Date.now() / 1000)) * 1000000000n, true);
      return 0;
    },
    fd_fdstat_get(fd, pointer) {
      if (fd > 2) return 8;  // no such descriptor: there are no files
      bytes(pointer, 24).fill(0);
      view().setUint8(pointer, 2);  // a character device that cannot seek: a terminal
      return 0;
    },
    fd_prestat_get: () => 8,
    fd_seek: () => 70,
    fd_close: () => 0,
    fd_read(fd, list, count, done) {
      let total = 0;
      for (const piece of fd === 0 ? pieces(list, count) : []) {
        const taken = given.subarray(read, read + piece.length);
        piece.set(taken);
        read += taken.length;
        total += taken.length;
      }
      view().setUint32(done, total, true);
      return fd === 0 ? 0 : 8;
    },
    fd_write(fd, list, count, done) {
      if (fd !== 1 && fd !== 2) return 8;
      let total = 0;
      for (const piece of pieces(list, count)) {
        if (fd === 1) written.push(Buffer.from(piece));
        total += piece.length;
      }
      view().setUint32(done, total, true);
      return 0;
    },
    proc_exit(status) {
      throw new Exit(status);
    },
  };
  const imports = {};
  for (const {module: from, name: call} of WebAssembly.Module.imports(module)) {
    (imports[from] ??= {})[call] = from === 'wasi_snapshot_preview1' && system[call] || (() => 52);
  }
  const instance = await WebAssembly.instantiate(module, imports);
  memory = instance.exports.memory;
  const ending = (error) => {
    if (error instanceof Exit) return `exit ${error.status}`;
    if (error instanceof WebAssembly.RuntimeError && /unreachable/.test(error.message)) {
      return 'signal SIGABRT';  // abort() ends in the trap
    }
    // An exception that no handler catches leaves the program as a WebAssembly
    // exception: as natively, std::terminate is called (its handler runs, and
    // the default one aborts).
    if (error instanceof WebAssembly.Exception && instance.exports._ZSt9terminatev) {
      try {
        instance.exports._ZSt9terminatev();
      } catch (terminated) {
        return ending(terminated);
      }
    }
    return `signal SIGSEGV (${error})`;
  };
  let end = 'exit 0';
  try {
    instance.exports._start();
  } catch (error) {
    end = ending(error);
  }
  return {output: Buffer.concat(written).toString(), end};
}

// ---- the tests ----

const built = {};

describe('the programs that catch exceptions, compiled in WebAssembly', () => {
  before(async () => {
    execFileSync(join(TOP, 'web', 'exceptions', 'build-runtime'), {stdio: ['ignore', 'pipe', 'pipe']});
    ({runClang} = await import('@yowasp/clang'));
    await runClang(null, {}, {fetchProgress() {}});  // loaded once, quietly
    for (const program of programs) built[program] = await build(program, true);
  });

  test('the compiler\'s own C++ runtime cannot link them: it cannot catch', async () => {
    const {messages, wasm} = await build(programs[0], false);
    assert.equal(wasm, null);
    assert.match(messages, /undefined symbol: __cxa_begin_catch/);
  });

  test('with the runtime they compile with no warning', () => {
    for (const program of programs) {
      assert.equal(built[program].messages, '', program);
      assert.ok(built[program].wasm, program);
    }
  });

  test('what the C++ library throws is caught', async () => {
    const source = '#include <iostream>\n#include <stdexcept>\n#include <string>\n' +
      'int main()\n{\n    try {\n        std::cout << std::stoi("x");\n' +
      '    } catch (const std::invalid_argument&) {\n        std::cout << "not a number\\n";\n    }\n' +
      '    try {\n        std::cout << std::string("ab").at(2);\n' +
      '    } catch (const std::out_of_range&) {\n        std::cout << "past the end\\n";\n    }\n}\n';
    const {messages, wasm} = await build(programs[0], true, source);
    assert.equal(messages, '');
    assert.deepEqual(await play(wasm, '', null), {output: 'not a number\npast the end\n', end: 'exit 0'});
  });

  test('an exception that nothing catches ends the program in std::terminate', async () => {
    const fixtures = [
      ['a thrown int', 'int main()\n{\n    throw 1;\n}\n', '', 'signal SIGABRT'],
      ['through a function, past a handler of another type, to a terminate handler',
        '#include <cstdlib>\n#include <exception>\n#include <iostream>\n#include <string>\n' +
        'void fail(const std::string& why)\n{\n    throw why;\n}\n' +
        'int main()\n{\n    std::set_terminate([] {\n        std::cout << "handler\\n";\n' +
        '        std::abort();\n    });\n    try {\n        fail("no");\n    } catch (int) {\n' +
        '        std::cout << "caught\\n";\n    }\n}\n', 'handler\n', 'signal SIGABRT'],
    ];
    for (const [what, source, output, end] of fixtures) {
      const {messages, wasm} = await build(programs[0], true, source);
      assert.equal(messages, '', what);
      assert.deepEqual(await play(wasm, '', null), {output, end}, what);
    }
  });

  for (const transcript of all) {
    test(transcript.where, async () => {
      const input = transcript.dialogue.map(({answer}) => answer).join('');
      const {output, end} = await play(built[transcript.program].wasm, input, transcript.clock);
      const expected = transcript.dialogue.map(({output_before: before}) => before).join('') +
          transcript.output_after;
      assert.equal(difference(expected, output), '');
      if (transcript.end !== null) assert.equal(end, transcript.end);
    });
  }
});
