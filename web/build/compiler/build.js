#!/usr/bin/env node
// build: compiles every program of the site with clang and lld in WebAssembly
// (@yowasp/clang, run in Node), the compiler the page uses for a learner's change,
// and writes the compiler itself to the site for the page to fetch.
//   node web/build/compiler/build.js SITE CACHE MANIFEST WARNING...
// SITE (build/web/site) must hold catalogue.json (web/build/make-site writes it);
// MANIFEST is the build's collection.json (cmake/manifest.cmake), which gives the
// sources and headers of the collection's libraries; this writes:
//   SITE/compiler/   the compiler: @yowasp/clang's code with our patches
//                    (web/build/patches/), its WebAssembly and its resources (both
//                    compressed by xz, NAME.xz, unpacked in the page), the resources trimmed
//                    to what the programs need, with the collection's own parts
//                    built once: the precompiled standard headers, common/ and
//                    the window stand-in as libraries, the C library's random
//                    numbers, the C++ runtime with exception handling; the
//                    resources in two parts, what a compile reads and what a
//                    link reads; manifest.json says how a program is compiled
//                    and what the page fetches, in the order it fetches it
//   SITE/programs/   NAME.wasm for every program of the catalogue
// CACHE keeps what was built, by the hash of all it was made from, so a second
// build compiles only what changed. WARNING... are the collection's warning flags
// (from cmake/collection.cmake); the build fails on any message of the compiler.
import {execFile, execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync,
  writeFileSync} from 'node:fs';
import {availableParallelism} from 'node:os';
import {dirname, join, relative} from 'node:path';
import {promisify} from 'node:util';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {Worker, isMainThread, parentPort, workerData} from 'node:worker_threads';
import {readTar, writeTar} from '../../site/compiler/tar.js';
import {buildProgram, treeWith} from '../../site/compiler/toolchain.js';

const HERE = dirname(fileURLToPath(import.meta.url));
const TOP = join(HERE, '..', '..', '..');
const PACKAGE = join(TOP, 'node_modules', '@yowasp', 'clang', 'gen');

// What of the published resources the programs need: the C++ and C libraries'
// headers, the compiler's own generic headers, and the files a program links
// (but the C++ libraries, which the collection builds with exceptions).
const KEPT_RESOURCES = [
  /^include\/c\+\+\/v1(\/(?!__cxx03(\/|$)).*)?$/,
  /^include\/wasm32-wasip1(\/.*)?$/,
  /^include\/(__stddef|__stdarg|__float)\w*\.h$/,
  /^include\/(float|inttypes|iso646|limits|stdalign|stdarg|stdatomic|stdbool|stdckdint|stdcountof|stddef|stdint|stdnoreturn|tgmath|unwind|varargs|wasm_simd128)\.h$/,
  /^lib\/wasm32-wasip1\/(crt1-command\.o|libc\.a)$/,
  /^lib\/wasm32-unknown-wasip1\/libclang_rt\.builtins\.a$/,
];

// The resources as the page fetches them, one after the other: first what a
// compile reads (the headers and the precompiled header), then what a link
// reads (the libraries), so that a learner's first compile starts while the
// libraries still come in.
const LINKED = /^(collection\/)?lib(\/|$)/;
const RESOURCE_PARTS = {
  compile: {name: 'resources-compile.tar', takes: (name) => !LINKED.test(name)},
  link: {name: 'resources-link.tar', takes: (name) => LINKED.test(name)},
};

// The collection's parts in the compiler's resources, which it reads as /usr:
// under /usr/collection.
const COLLECTION = 'collection';

const sha256 = (...parts) => {
  const hash = createHash('sha256');
  for (const part of parts) hash.update(typeof part === 'string' ? part : Buffer.from(part));
  return hash.digest('hex');
};

// The libraries of the collection that the programs link (catalogue.json names
// them), each as the build's manifest gives it: its sources and its headers,
// named below the folder its headers are found in. Each stands in the compiler's
// resources under /usr/collection/NAME.
function collectionLibraries(site, manifest) {
  const {libraries} = JSON.parse(readFileSync(manifest, 'utf-8'));
  const linked = JSON.parse(readFileSync(join(site, 'catalogue.json'), 'utf-8')).programs
      .flatMap((entry) => entry.libraries);
  return Object.fromEntries([...new Set(linked)].sort().map((name) => {
    const {include: [folder], sources, headers} = libraries[name];
    const below = (path) => relative(join(TOP, folder), join(TOP, path));
    return [name, {folder: join(TOP, folder), sources: sources.map(below), headers: headers.map(below)}];
  }));
}

// The files `names` of `library`, named with `prefix`.
const libraryFiles = (library, names, prefix = '') => names.map((name) =>
  ({name: `${prefix}${name}`, text: readFileSync(join(library.folder, name), 'utf-8')}));

// The patched copy of the package's code, made in `cache`: each
// web/build/patches/*.patch applied in turn, never to node_modules itself.
function patchedBundle(cache) {
  const copy = join(cache, 'bundle.js');
  copyFileSync(join(PACKAGE, 'bundle.js'), copy);
  const patches = join(HERE, '..', 'patches');
  for (const name of readdirSync(patches).filter((file) => file.endsWith('.patch')).sort()) {
    execFileSync('patch', ['--silent', '--forward', '--reject-file=-', copy, join(patches, name)]);
  }
  return readFileSync(copy);
}

function copyIfChanged(from, to) {
  if (existsSync(to) && statSync(to).size === statSync(from).size &&
      statSync(to).mtimeMs >= statSync(from).mtimeMs) return;
  copyFileSync(from, to);
}

function writeIfChanged(path, bytes) {
  if (existsSync(path) && Buffer.compare(readFileSync(path), Buffer.from(bytes)) === 0) return;
  writeFileSync(path, bytes);
}

// The archive's entries for `files`, each folder before what it holds.
function withFolders(files) {
  const entries = [];
  const folders = new Set();
  for (const file of files) {
    const parts = file.name.split('/');
    for (let depth = 1; depth < parts.length; depth++) {
      const parent = parts.slice(0, depth).join('/');
      if (!folders.has(parent)) {
        folders.add(parent);
        entries.push({name: parent, type: 'directory'});
      }
    }
    entries.push(file);
  }
  return entries;
}

const fileEntries = (files, folder) => files.map(({name, text}) => ({name: `${folder}/${name}`,
  type: 'file', data: typeof text === 'string' ? new TextEncoder().encode(text) : text}));

async function loadCompiler(compiler, stage) {
  const {runClang, runLLVM} = await import(`${pathToFileURL(join(compiler, 'bundle.js'))}?${stage}`);
  await runLLVM(null, {}, {fetchProgress() {}});
  return {runClang, runLLVM};
}

// Runs `run` once for `tree` in the compiler; gives the tree after it, or fails
// with what the compiler wrote.
async function step(command, args, tree) {
  const chunks = [];
  const take = (bytes) => bytes && chunks.push(Buffer.from(bytes));
  try {
    return await command(args, tree, {stdout: take, stderr: take, decodeASCII: false});
  } catch (error) {
    throw new Error(`${args.join(' ')}\n${Buffer.concat(chunks).toString()}${error.message}`);
  }
}

async function buildCollectionParts(compiler, cache, manifest, headerEntries, libraries) {
  const inputs = [JSON.stringify(manifest), readFileSync(join(compiler, 'bundle.js'))];
  for (const entry of headerEntries) inputs.push(entry.name, entry.data || '');
  const files = {};
  for (const [name, library] of Object.entries(libraries)) {
    files[name] = libraryFiles(library, [...library.headers, ...library.sources]);
    for (const file of files[name]) inputs.push(file.name, file.text);
  }
  const random = readFileSync(join(HERE, 'glibc_random.cpp'), 'utf-8');
  inputs.push(random);
  const endings = readFileSync(join(HERE, 'endings.cpp'), 'utf-8');
  inputs.push(endings);
  const runtime = exceptionRuntime(compiler);
  inputs.push(readFileSync(join(HERE, 'uncaught_exceptions.cpp')));
  for (const {name, text} of runtime) inputs.push(name, text);
  const key = sha256(...inputs);
  const cached = join(cache, `collection-${key}.tar`);
  if (existsSync(cached)) return readTar(new Uint8Array(readFileSync(cached)));

  const {runClang, runLLVM} = await loadCompiler(compiler, 'sysroot');
  const options = [...manifest.language, ...manifest.warnings];
  const outputs = [];
  let tree = await step(runClang, ['clang++', ...options, '-x', 'c++-header',
    `/usr/${COLLECTION}/standard_headers.h`, '-o', 'standard.pch'], {});
  outputs.push({name: 'standard.pch', text: tree['standard.pch']});
  const precompiled = tree['standard.pch'];
  const compile = [...options, '-include-pch', 'standard.pch'];
  tree = await step(runClang, ['clang++', ...compile, '-c', 'glibc_random.cpp', '-o', 'glibc_random.o'],
      {'glibc_random.cpp': random, 'standard.pch': precompiled});
  outputs.push({name: 'lib/glibc_random.o', text: tree['glibc_random.o']});
  tree = await step(runClang, ['clang++', ...options, '-c', 'endings.cpp', '-o', 'endings.o'],
      {'endings.cpp': endings});
  outputs.push({name: 'lib/endings.o', text: tree['endings.o']});
  for (const [name, library] of Object.entries(libraries)) {
    tree = {...treeWith(files[name]), 'standard.pch': precompiled};
    const objects = [];
    for (const source of library.sources) {
      const object = source.replace(/\W/g, '_') + '.o';
      tree = await step(runClang, ['clang++', ...compile, `-I/usr/${COLLECTION}/${name}`,
        '-c', source, '-o', object], tree);
      objects.push(object);
    }
    tree = await step(runLLVM, ['ar', 'rcs', `lib${name}.a`, ...objects], tree);
    outputs.push({name: `lib/lib${name}.a`, text: tree[`lib${name}.a`]});
  }
  outputs.push(...await buildExceptionParts(runClang, manifest, runtime));
  const entries = fileEntries(outputs, COLLECTION);
  writeFileSync(cached, writeTar(entries));
  return entries;
}

// The C++ runtime built with WebAssembly's exception handling (libc++, libc++abi
// and the unwinder; web/build/compiler/exception-runtime makes it from LLVM's source,
// where the published sysroot has them built without), and the catch around
// main that ends an exception nothing catches in std::terminate. Every program
// links these in place of the compiler's own C++ libraries.
const EXCEPTION_RUNTIME = ['libc++.a', 'libc++abi.a', 'libunwind.a'];

function exceptionRuntime(compiler) {
  const folder = join(TOP, 'build', 'exceptions');
  execFileSync(process.execPath, [join(HERE, 'exception-runtime'), folder, join(compiler, 'bundle.js')],
      {stdio: 'inherit'});
  return EXCEPTION_RUNTIME.map((name) => ({name, text: new Uint8Array(readFileSync(join(folder, 'lib', name)))}));
}

async function buildExceptionParts(runClang, manifest, runtime) {
  const tree = await step(runClang, ['clang++', ...manifest.language, ...manifest.warnings,
    '-c', 'uncaught_exceptions.cpp', '-o', 'uncaught_exceptions.o'],
  {'uncaught_exceptions.cpp': readFileSync(join(HERE, 'uncaught_exceptions.cpp'), 'utf-8')});
  return [...runtime, {name: 'uncaught_exceptions.o', text: tree['uncaught_exceptions.o']}].map(({name, text}) =>
    ({name: `lib/exceptions/${name}`, text}));
}

function manifestFor(warnings, collectionLibraries) {
  const root = `/usr/${COLLECTION}`;
  const libraries = {};
  for (const name of Object.keys(collectionLibraries)) {
    libraries[name] = {include: `${root}/${name}`, archive: `${root}/lib/lib${name}.a`};
  }
  return {
    // As the native build: C++20, the release build's optimisation for size,
    // assertions as the release build has them, exceptions (WebAssembly's own
    // exception handling) for every program and for all that it links; a use of
    // a null pointer ends the program as natively (web/build/compiler/endings.cpp).
    language: ['-std=c++20', '-Os', '-DNDEBUG', '-fwasm-exceptions', '-fsanitize=null,pointer-overflow',
      '-fsanitize-minimal-runtime', '-fno-sanitize-recover=all'],
    warnings,
    precompiled: `${root}/standard.pch`,
    libraries,
    // A program's stack as large as a native one (8 MB), first in its memory, so
    // that a stack that overflows runs out of the memory, not over the program's
    // data; and no names.
    link: ['-Wl,-z,stack-size=8388608', '-Wl,--stack-first', '-s'],
    // The C++ runtime built with exception handling in place of the compiler's
    // own (built without); main inside a catch that calls std::terminate, which
    // is exported for the runner to call for an exception thrown outside main.
    runtime: ['-fwasm-exceptions', '-nostdlib++', `${root}/lib/exceptions/uncaught_exceptions.o`,
      '-Wl,--wrap=__main_void', ...EXCEPTION_RUNTIME.map((name) => `${root}/lib/exceptions/${name}`),
      '-Wl,--export=_ZSt9terminatev'],
    always: [`${root}/lib/glibc_random.o`, `${root}/lib/endings.o`],
  };
}

// `name` of the compiler compressed into the site as NAME.xz, made once for each
// content: by xz at its highest preset, which makes the compiler a third smaller
// than gzip's best does (the page unpacks it as it comes in, compiler/worker.js).
// One thread, so that the same xz always writes the same bytes. Gives its size.
async function compressedInto(site, cache, compiler, name, hash) {
  const kept = join(cache, `${name}-${hash}.xz`);
  if (!existsSync(kept)) {
    const {stdout} = await promisify(execFile)('xz', ['-9', '--threads=1', '--stdout', join(compiler, name)],
        {encoding: 'buffer', maxBuffer: 2 ** 30});
    writeFileSync(kept, stdout);
  }
  copyIfChanged(kept, join(site, `${name}.xz`));
  return statSync(kept).size;
}

// The compiler: made in CACHE/compiler/, where the build runs it, and written to
// SITE/compiler/ for the page: the package's code as patched here, its WebAssembly
// and its resources by publishCompiler (compressed: a static host need not
// compress them).
async function prepareCompiler(site, cache, warnings, libraries) {
  const compiler = join(cache, 'compiler');
  const published = join(site, 'compiler');
  mkdirSync(compiler, {recursive: true});
  mkdirSync(published, {recursive: true});
  for (const name of readdirSync(PACKAGE).filter((file) => file.endsWith('.wasm'))) {
    copyIfChanged(join(PACKAGE, name), join(compiler, name));
  }
  const bundle = patchedBundle(cache);
  writeIfChanged(join(compiler, 'bundle.js'), bundle);
  writeIfChanged(join(published, 'bundle.js'), bundle);
  // (For Node, which builds with it: the package's code is a module.)
  writeIfChanged(join(compiler, 'package.json'), '{"type": "module"}\n');
  const manifest = manifestFor(warnings, libraries);
  const sysroot = readTar(new Uint8Array(readFileSync(join(PACKAGE, 'llvm-resources.tar'))))
      .filter((entry) => entry.type === 'file' && KEPT_RESOURCES.some((kept) => kept.test(entry.name)));
  const headers = [{name: 'standard_headers.h', text: readFileSync(join(HERE, 'standard_headers.h'), 'utf-8')}];
  for (const [name, library] of Object.entries(libraries)) {
    headers.push(...libraryFiles(library, library.headers, `${name}/`));
  }
  const headerEntries = fileEntries(headers, COLLECTION);
  // First the compiler with the headers alone, to build the collection's parts;
  // then with them.
  const resources = join(compiler, 'llvm-resources.tar');
  writeIfChanged(resources, writeTar(withFolders([...sysroot, ...headerEntries])));
  const parts = await buildCollectionParts(compiler, cache, manifest, headerEntries, libraries);
  const all = [...sysroot, ...headerEntries, ...parts];
  writeIfChanged(resources, writeTar(withFolders(all)));
  for (const part of Object.values(RESOURCE_PARTS)) {
    writeIfChanged(join(compiler, part.name), writeTar(withFolders(all.filter((entry) => part.takes(entry.name)))));
  }
  // What the page's compiler fetches, in this order: the package's WebAssembly
  // and the resources' parts, each known by the hash of its content.
  manifest.resources = Object.fromEntries(Object.entries(RESOURCE_PARTS).map(([use, part]) => [use, part.name]));
  manifest.files = {};
  const modules = readdirSync(compiler).filter((file) => file.endsWith('.wasm')).sort();
  for (const name of [...modules, ...Object.values(manifest.resources)]) {
    const bytes = readFileSync(join(compiler, name));
    manifest.files[name] = {unpacked: bytes.length, hash: sha256(bytes).slice(0, 16)};
  }
  return {compiler, manifest};
}

// The compiler's files compressed into SITE/compiler/ (those of an earlier
// build that it no longer has taken out), and manifest.json, which gives the
// size of each as fetched, for the page's bar.
async function publishCompiler(site, cache, compiler, manifest) {
  const published = join(site, 'compiler');
  const fetched = new Set(Object.keys(manifest.files).map((name) => `${name}.xz`));
  for (const file of readdirSync(published).filter((name) => /\.(gz|xz)$/.test(name) && !fetched.has(name))) {
    rmSync(join(published, file));
  }
  const files = Object.fromEntries(await Promise.all(Object.entries(manifest.files).map(async ([name, file]) =>
    [name, {size: await compressedInto(published, cache, compiler, name, file.hash), ...file}])));
  writeIfChanged(join(published, 'manifest.json'), `${JSON.stringify({...manifest, files}, null, 1)}\n`);
}

// What a program is compiled from and with, as the page's compiler finds it.
function programJobs(site, manifest) {
  const catalogue = JSON.parse(readFileSync(join(site, 'catalogue.json'), 'utf-8'));
  const key = sha256(JSON.stringify(manifest));
  return catalogue.programs.map((entry) => {
    const files = entry.sources.map(({name, path}) => ({name, text: readFileSync(join(site, path), 'utf-8')}));
    const program = {libraries: entry.libraries};
    return {name: entry.name, program, files,
      key: sha256(key, JSON.stringify(program), ...files.flatMap(({name, text}) => [name, text]))};
  });
}

async function buildPrograms(site, cache, compiler, manifest) {
  const programs = join(site, 'programs');
  mkdirSync(programs, {recursive: true});
  const jobs = programJobs(site, manifest);
  const waiting = jobs.filter((job) => !existsSync(join(cache, `${job.key}.wasm`)));
  const threads = Math.min(waiting.length, availableParallelism(), 8);
  const failures = [];
  let next = 0;
  await Promise.all(Array.from({length: threads}, () => new Promise((resolve, reject) => {
    const worker = new Worker(fileURLToPath(import.meta.url), {workerData: {compiler, manifest}});
    const give = () => {
      if (next < waiting.length) {
        worker.postMessage(waiting[next++]);
      } else {
        worker.terminate().then(resolve);
      }
    };
    worker.on('message', ({job, result}) => {
      if (result.ok && !result.messages) {
        writeFileSync(join(cache, `${job.key}.wasm`), result.wasm);
      } else {
        failures.push(`${job.name}:\n${result.messages}`);
      }
      give();
    });
    worker.on('error', reject);
    worker.once('online', give);
  })));
  for (const job of jobs) {
    if (existsSync(join(cache, `${job.key}.wasm`))) {
      copyIfChanged(join(cache, `${job.key}.wasm`), join(programs, `${job.name}.wasm`));
    }
  }
  if (failures.length) throw new Error(`The compiler's messages:\n${failures.join('\n')}`);
  return {built: waiting.length, all: jobs.length};
}

async function main() {
  const [site, cache, buildManifest, ...warnings] = process.argv.slice(2);
  if (!site || !cache || !buildManifest) {
    console.error('usage: build.js SITE CACHE MANIFEST WARNING...');
    process.exit(2);
  }
  const started = performance.now();
  const {compiler, manifest} = await prepareCompiler(site, cache, warnings, collectionLibraries(site, buildManifest));
  // (The programs' compiles and the compressing of the compiler, at once.)
  const [{built, all}] = await Promise.all([buildPrograms(site, cache, compiler, manifest),
    publishCompiler(site, cache, compiler, manifest)]);
  console.log(`Compiled ${built} of ${all} programs in ${((performance.now() - started) / 1000).toFixed(1)} s`);
}

if (isMainThread) {
  main().catch((error) => {
    console.error(error.message);
    process.exit(1);
  });
} else {
  const {runClang} = await loadCompiler(workerData.compiler, 'programs');
  parentPort.on('message', async (job) => {
    const result = await buildProgram(runClang, workerData.manifest, job.program, job.files);
    parentPort.postMessage({job: {name: job.name, key: job.key}, result});
  });
}
