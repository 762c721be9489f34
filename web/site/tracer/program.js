// program: what the tracer knows of a program compiled with -g -O0, from its
// debug information: the program's own functions (those of its own files) with
// their code, frame base, blocks and variables, the rows of the line table
// where a step may stop, and the program-wide variables.
import {debugSections, joinPath, rangesOf, readInfo, readLines} from './dwarf.js';
import {Bytes, readBlockType, readBody, readModule} from './wasm.js';

// The file a path of the debug information names, as the trace names it (a path
// of the collection), when it is one of the program's own; else null.
function ownerOf(ownFiles) {
  const cache = new Map();
  return (path) => {
    if (!path) return null;
    if (!cache.has(path)) cache.set(path, ownFiles.get(joinPath('/', path).replace(/^\//, '')) ?? null);
    return cache.get(path);
  };
}

// The name of an entry with the namespaces and classes around it, as the
// source writes it: Bow::fire, (anonymous namespace)::helper.
export function qualifiedName(entry) {
  const named = entry.declared_by ?? entry.abstract_origin ?? entry;
  const parts = [named.name ?? entry.name ?? ''];
  for (let scope = named.parent; scope && scope.tag !== 'compile_unit'; scope = scope.parent) {
    if (scope.tag === 'namespace') parts.unshift(scope.name ?? '(anonymous namespace)');
    else if (['structure_type', 'class_type', 'union_type'].includes(scope.tag) && scope.name) parts.unshift(scope.name);
  }
  return parts.join('::');
}

// Where an expression of the form DW_OP_WASM_location says a value is: a
// WebAssembly local or global of the function.
function wasmLocation(expression) {
  if (!(expression instanceof Uint8Array) || expression[0] !== 0xed) return null;
  const reader = new Bytes(expression, 1);
  const kind = reader.u8();
  const index = kind === 3 ? reader.u32() : reader.uleb();
  return {kind: kind === 0 ? 'local' : kind === 1 || kind === 3 ? 'global' : 'stack', index};
}

// A variable's place: {frame: offset from the frame base (indirect: where its
// address lies)} or {address}, or {value} for a constant; null where it lies
// outside memory.
export function placeOf(entry) {
  const expression = entry.location;
  if (expression instanceof Uint8Array) {
    const reader = new Bytes(expression);
    const operation = reader.u8();
    if (operation === 0x91) {
      const offset = reader.sleb();
      if (reader.at === expression.length) return {frame: offset};
      // An object passed by value that the caller made: its address in the frame.
      if (reader.at + 1 === expression.length && expression[reader.at] === 0x06) return {frame: offset, indirect: true};
      return null;
    }
    if (operation === 0x03) return {address: reader.u32()};
    return null;
  }
  if (entry.const_value !== undefined) return {value: entry.const_value};
  return null;
}

function variableOf(entry, parameter) {
  const origin = entry.abstract_origin ?? entry;
  return {
    name: origin.name,
    type: origin.type ?? null,
    line: origin.decl_line ?? 0,
    parameter,
    artificial: Boolean(origin.artificial),
    place: placeOf(entry),
    static: !parameter && placeOf(entry)?.address !== undefined,
  };
}

// A function's blocks: {ranges, variables, blocks} for the function itself and
// each lexical block inside it.
function blockOf(entry, sections) {
  const block = {ranges: rangesOf(entry, sections), variables: [], blocks: []};
  for (const child of entry.children) {
    if (child.tag === 'formal_parameter' && child.name !== undefined) {
      block.variables.push(variableOf(child, true));
    } else if (child.tag === 'variable' && (child.name ?? child.abstract_origin?.name)) {
      block.variables.push(variableOf(child, false));
    } else if (child.tag === 'lexical_block') {
      block.blocks.push(blockOf(child, sections));
    }
  }
  return block;
}

// The blocks from the innermost holding `address` out to the function's own.
export function blocksAt(fn, address) {
  const chain = [fn.block];
  for (;;) {
    const inner = chain[0].blocks.find((block) =>
      block.ranges.some(([low, high]) => address >= low && address < high));
    if (!inner) return chain;
    chain.unshift(inner);
  }
}

function* allEntries(entry) {
  yield entry;
  for (const child of entry.children) yield* allEntries(child);
}

// The line of the brace that closes the block opened by the first `{` from
// line `line` of `text` on (comments, strings and characters aside), or null.
export function closingLine(text, line) {
  let at = 0;
  for (let number = 1; number < line && at >= 0; number++) at = text.indexOf('\n', at) + (at >= 0 ? 1 : 0);
  if (at < 0) return null;
  let depth = 0;
  let number = line;
  for (let index = at; index < text.length; index++) {
    const c = text[index];
    if (c === '\n') {
      number++;
    } else if (c === '/' && text[index + 1] === '/') {
      index = text.indexOf('\n', index) - 1;
      if (index < 0) return null;
    } else if (c === '/' && text[index + 1] === '*') {
      const end = text.indexOf('*/', index + 2);
      if (end < 0) return null;
      number += text.slice(index, end).split('\n').length - 1;
      index = end + 1;
    } else if (c === '"' || c === "'") {
      for (index++; index < text.length && text[index] !== c && text[index] !== '\n'; index++) {
        if (text[index] === '\\') index++;
      }
    } else if (c === '{') {
      depth++;
    } else if (c === '}' && depth > 0) {
      if (--depth === 0) return number;
    } else if (depth === 0 && (c === ';' || c === '}')) {
      return null;  // a declaration, not a definition
    }
  }
  return null;
}

// The program as the tracer reads it from `bytes`. ownFiles maps each own file's
// path as compiled ("main.cpp", "bow/bow.cpp") to its path in the collection;
// sources gives those files' text by the latter.
export function readProgram(bytes, ownFiles, sources = {}) {
  const module = readModule(bytes);
  const sections = debugSections(module.custom);
  if (!sections.info || !sections.line) throw new Error('the program has no debug information');
  const own = ownerOf(ownFiles);
  const {units} = readInfo(sections);
  const bodies = new Map(module.bodies.map((body) => [body.start, body]));
  const functions = [];
  const rows = [];
  const globals = [];
  const statics = new Map();
  for (const unit of units) {
    const lines = unit.stmt_list === undefined ? {rows: [], files: []} :
      readLines(sections.line, unit.stmt_list, unit.comp_dir ?? '');
    const fileOf = (index) => own(lines.files[index]);
    for (const entry of allEntries(unit)) {
      if (entry.tag === 'subprogram' && entry.low_pc !== undefined && bodies.has(entry.low_pc)) {
        const declared = entry.decl_file !== undefined ? entry : (entry.declared_by ?? entry.abstract_origin ?? entry);
        const file = fileOf(declared.decl_file);
        if (!file) continue;
        const fn = {
          name: qualifiedName(entry), file, line: entry.decl_line ?? declared.decl_line ?? 0,
          body: bodies.get(entry.low_pc), frameBase: wasmLocation(entry.frame_base),
          block: blockOf(entry, sections), rows: [], index: functions.length,
        };
        fn.first = firstInstruction(module, fn.body);
        const {exits, returns, frameMade} = readBody(module, fn.body, fn.first,
            fn.frameBase?.kind === 'local' ? fn.frameBase.index : -1);
        fn.exits = exits;
        const bodyRows = lines.rows.filter((row) => row.address >= fn.body.start && row.address < fn.body.end &&
          !row.endSequence);
        fn.returns = returns.filter((offset) => goesOn(module, fn, bodyRows, offset));
        functions.push(fn);
        stopsOf(module, fn, lines.rows, own, rows, frameMade ?? fn.first);
        // The line of the brace that ends the function's body, where a step
        // stops before it returns; a function the compiler wrote has none.
        // (The body opens on the line of the function's first row, or after
        // its name's line when it makes no frame.)
        const text = sources[file] ?? '';
        const first = lines.rows.find((row) => row.address >= fn.body.start && row.address < fn.body.end);
        const opening = first && own(first.file) === file && text.split('\n')[first.line - 1]?.includes('{') ?
          first.line : fn.line;
        fn.closing = (entry.declared_by ?? entry.abstract_origin ?? entry).artificial ? null :
          closingLine(text, opening);
      } else if (entry.tag === 'variable' && isProgramWide(entry)) {
        const declared = entry.declared_by ?? entry;
        const file = fileOf(declared.decl_file ?? entry.decl_file);
        const place = placeOf(entry);
        if (place && entry.declared_by) statics.set(qualifiedName(entry), place);
        if (file && place && (entry.name ?? declared.name)) {
          globals.push({name: qualifiedName(entry), type: entry.type ?? declared.type, file,
            line: entry.decl_line ?? declared.decl_line ?? 0, place});
        }
      }
    }
  }
  globals.sort((a, b) => (a.file < b.file ? -1 : a.file > b.file ? 1 : a.line - b.line));
  const imported = (name) => module.imports.findIndex((fn) => fn.module === 'trace' && fn.name === name);
  return {module, functions, rows, globals, statics, stepImport: imported('step'), enterImport: imported('enter')};
}

// A variable of the program as a whole: in a file or a namespace, not in a
// function; a class's static member by its definition.
function isProgramWide(entry) {
  for (let scope = entry.parent; scope; scope = scope.parent) {
    if (scope.tag === 'compile_unit') return !entry.declaration;
    if (scope.tag !== 'namespace') return false;
  }
  return false;
}

// The rows of the function where a step may stop: a statement's start in one of
// the program's own files, after the function's prologue (as the line table
// marks it, and not before its frame is made); of several rows at one address,
// the last.
function stopsOf(module, fn, lineRows, own, rows, frameMade) {
  const {start, end} = fn.body;
  const inside = lineRows.filter((row) => row.address >= start && row.address < end && !row.endSequence);
  const marked = inside.find((row) => row.prologueEnd)?.address ??
    inside.find((row) => row.address > start)?.address ?? end;
  const prologueEnd = Math.max(marked, frameMade);
  fn.prologueEnd = prologueEnd;
  for (let index = 0; index < inside.length; index++) {
    const row = inside[index];
    if (index + 1 < inside.length && inside[index + 1].address === row.address) continue;
    const file = own(row.file);
    if (row.address < prologueEnd || !row.isStatement || row.line === 0 || !file) continue;
    const stop = {id: rows.length, function: fn, address: row.address, file, line: row.line,
      at: insideBlocks(module, row.address, end)};
    rows.push(stop);
    fn.rows.push(stop);
  }
}

// Where the code of a row at `offset` runs every time: past the instructions
// that open or part blocks there (a loop's start is where each of its rounds
// begins; what follows an else or a catch runs in that branch only), but
// not past the body's last end.
function insideBlocks(module, offset, end) {
  const reader = new Bytes(module.bytes, module.code.start + offset);
  for (;;) {
    const at = reader.at - module.code.start;
    const opcode = reader.u8();
    if (opcode === 0x02 || opcode === 0x03 || opcode === 0x06) readBlockType(reader);  // block, loop, try
    else if (opcode === 0x07 || opcode === 0x18) reader.uleb();  // catch, delegate
    else if (!(opcode === 0x05 || opcode === 0x19 || (opcode === 0x0b && at + 1 < end))) return at;  // else, catch_all, end
  }
}

// Whether the statement of a call goes on after the call returns at `offset`:
// whether code of the call's line comes before the next line's row (more than
// a jump out of a block).
// `inside`: the function's rows of the line table.
function goesOn(module, fn, inside, offset) {
  const line = inside.filter((row) => row.address < offset && row.line !== 0).at(-1)?.line;
  const next = inside.find((row) => row.address >= offset && row.line !== 0 && row.line !== line)?.address ??
    fn.body.end;
  const bytes = module.bytes;
  let at = offset;
  for (;;) {
    if (at >= next) return false;
    const opcode = bytes[module.code.start + at];
    if (opcode === 0x0b || opcode === 0x1a) at += 1;  // end, drop
    else if (opcode === 0x0c && bytes[module.code.start + at + 1] < 0x80) at += 2;  // br
    else return true;
  }
}

// The offset of the first instruction of a body: after its local declarations.
export function firstInstruction(module, body) {
  const reader = new Bytes(module.bytes, module.code.start + body.start);
  const groups = reader.uleb();
  for (let index = 0; index < groups; index++) {
    reader.uleb();
    const type = reader.u8();
    if (type === 0x63 || type === 0x64) reader.sleb();
  }
  return reader.at - module.code.start;
}
