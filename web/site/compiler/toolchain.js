// toolchain: compiles and links one program of the collection with clang and lld
// in WebAssembly (@yowasp/clang). The same code builds the site's programs in
// Node and a learner's change in the page's compiler worker, so a program as
// built and the same source compiled in the page are the same program.
//
// Everything the programs link beyond the source lies in the compiler's
// resources under /usr/collection (see web/build/compiler/build.js and manifest.json):
// the precompiled standard headers, the shared libraries (common/ and the
// window stand-in) with their headers, the C library's random numbers, and the
// C++ runtime built with WebAssembly's exception handling, with which every
// program is compiled and linked.

// Where a source file lies in the compiler's file tree. The names are those the
// learner sees ("main.cpp", "../bow/bow.cpp"); a leading "../" stands for the
// top of the tree, as the compiler's file system reads it, so the compiler's
// messages name each file exactly as the page shows it.
export function treePath(name) {
  return name.replace(/^(\.\.\/)+/, '');
}

export function treeWith(files) {
  const tree = {};
  for (const {name, text} of files) {
    const parts = treePath(name).split('/');
    let folder = tree;
    for (const part of parts.slice(0, -1)) folder = folder[part] ??= {};
    folder[parts.at(-1)] = text;
  }
  return tree;
}

// The folders other than the program's own that its sources lie in: they are
// searched for quoted includes, as the native build's library targets give.
function includeFolders(files) {
  const folders = new Set();
  for (const {name} of files) {
    const at = name.lastIndexOf('/');
    if (at > 0) folders.add(name.slice(0, at));
  }
  return [...folders].map((folder) => `-I${folder}`);
}

function collector() {
  const chunks = [];
  const decoder = new TextDecoder();
  const take = (bytes) => {
    if (bytes) chunks.push(decoder.decode(bytes, {stream: true}));
  };
  take.text = () => chunks.join('') + decoder.decode();
  return take;
}

// The options of one program's compile: the language (exceptions included),
// the collection's warnings, the precompiled standard headers and the shared
// libraries' headers.
export function compileOptions(manifest, program, files) {
  const options = [...manifest.language, ...manifest.warnings, '-include-pch', manifest.precompiled];
  for (const library of program.libraries) {
    const found = manifest.libraries[library];
    if (found) options.push(`-I${found.include}`);
  }
  return [...options, ...includeFolders(files)];
}

export function linkOptions(manifest, program) {
  const options = [...manifest.link];
  for (const library of program.libraries) {
    const found = manifest.libraries[library];
    if (found) options.push(found.archive);
  }
  return [...options, ...manifest.runtime, ...manifest.always];
}

// The compiler names a header that it found beside the file including it as
// "./ball.h"; the page names it "ball.h", as the program's sources do.
function namedAsShown(messages, files) {
  const names = files.map(({name}) => name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('|');
  return messages.replace(new RegExp(`(^|\\s)\\./(${names}):`, 'gm'), '$1$2:');
}

// Compiles and links `files` ([{name, text}], the program's sources and headers)
// with `runClang` from @yowasp/clang. Gives {ok, messages, wasm}: messages are
// what the compiler wrote, wasm the linked program (null when it failed).
export async function buildProgram(runClang, manifest, program, files) {
  const messages = collector();
  const options = {stdout: messages, stderr: messages, decodeASCII: false};
  let tree = treeWith(files);
  const compile = compileOptions(manifest, program, files);
  const objects = [];
  try {
    for (const {name} of files) {
      if (!/\.(cpp|cc|cxx)$/.test(name)) continue;
      const object = `${treePath(name).replace(/[/.]/g, '_')}.o`;
      tree = await runClang(['clang++', ...compile, '-c', name, '-o', object], tree, options);
      objects.push(object);
    }
    tree = await runClang(['clang++', ...objects, ...linkOptions(manifest, program),
      '-o', 'program.wasm'], tree, options);
  } catch (error) {
    if (!(error && typeof error.code === 'number')) throw error;
    return {ok: false, messages: namedAsShown(messages.text(), files), wasm: null};
  }
  return {ok: true, messages: namedAsShown(messages.text(), files), wasm: tree['program.wasm']};
}
