// dwarf: the debug information of a program compiled with -g (DWARF 4, as the
// page's compiler writes it for WebAssembly): the entries of .debug_info as a
// tree, with their attributes by name, and the rows of each unit's line table.
// Code addresses are offsets into the module's code section.
import {Bytes} from './wasm.js';

const TAGS = {
  0x01: 'array_type', 0x02: 'class_type', 0x04: 'enumeration_type', 0x05: 'formal_parameter',
  0x08: 'imported_declaration', 0x0b: 'lexical_block', 0x0d: 'member', 0x0f: 'pointer_type',
  0x10: 'reference_type', 0x11: 'compile_unit', 0x13: 'structure_type', 0x15: 'subroutine_type',
  0x16: 'typedef', 0x17: 'union_type', 0x18: 'unspecified_parameters', 0x1c: 'inheritance',
  0x1d: 'inlined_subroutine', 0x1f: 'ptr_to_member_type', 0x21: 'subrange_type', 0x24: 'base_type',
  0x26: 'const_type', 0x28: 'enumerator', 0x2e: 'subprogram', 0x2f: 'template_type_parameter',
  0x30: 'template_value_parameter', 0x34: 'variable', 0x35: 'volatile_type', 0x37: 'restrict_type',
  0x39: 'namespace', 0x3a: 'imported_module', 0x3b: 'unspecified_type', 0x42: 'rvalue_reference_type',
  0x47: 'atomic_type', 0x4109: 'GNU_call_site', 0x48: 'call_site',
};

const ATTRIBUTES = {
  0x02: 'location', 0x03: 'name', 0x0b: 'byte_size', 0x0d: 'bit_size', 0x10: 'stmt_list',
  0x11: 'low_pc', 0x12: 'high_pc', 0x1b: 'comp_dir', 0x1c: 'const_value', 0x22: 'lower_bound',
  0x2f: 'upper_bound', 0x31: 'abstract_origin', 0x34: 'artificial', 0x37: 'count',
  0x38: 'data_member_location', 0x3a: 'decl_file', 0x3b: 'decl_line', 0x3c: 'declaration',
  0x3e: 'encoding', 0x3f: 'external', 0x40: 'frame_base', 0x47: 'declared_by', 0x49: 'type',
  0x55: 'ranges', 0x6b: 'data_bit_offset', 0x6d: 'enum_class', 0x6e: 'linkage_name',
};

// An attribute's value: a number, a string, a reference (an entry's offset in
// .debug_info, as {ref}), or bytes (an expression or a block).
function readForm(reader, form, unit, sections) {
  switch (form) {
    case 0x01: return reader.u32();  // addr (4 bytes in WebAssembly)
    case 0x03: return block(reader, reader.u16());
    case 0x04: return block(reader, reader.u32());
    case 0x05: return reader.u16();
    case 0x06: return reader.u32();
    case 0x07: return reader.u64();
    case 0x08: return reader.cString();
    case 0x09: case 0x18: return block(reader, reader.uleb());
    case 0x0a: return block(reader, reader.u8());
    case 0x0b: return reader.u8();
    case 0x0c: return reader.u8() !== 0;
    case 0x0d: return reader.sleb();
    case 0x0e: return stringAt(sections.str, reader.u32());
    case 0x0f: return reader.uleb();
    case 0x10: return {ref: reader.u32()};
    case 0x11: return {ref: unit.offset + reader.u8()};
    case 0x12: return {ref: unit.offset + reader.u16()};
    case 0x13: return {ref: unit.offset + reader.u32()};
    case 0x14: return {ref: unit.offset + reader.u64()};
    case 0x15: return {ref: unit.offset + reader.uleb()};
    case 0x16: return readForm(reader, reader.uleb(), unit, sections);
    case 0x17: return reader.u32();
    case 0x19: return true;
    case 0x1f: return stringAt(sections.line_str, reader.u32());
    case 0x20: return reader.u64();
    default: throw new Error(`the debug information has a form the tracer does not read (${form})`);
  }
}

function block(reader, length) {
  const bytes = reader.bytes.subarray(reader.at, reader.at + length);
  reader.at += length;
  return bytes;
}

function stringAt(bytes, offset) {
  return new Bytes(bytes, offset).cString();
}

function readAbbreviations(bytes, offset) {
  const reader = new Bytes(bytes, offset);
  const table = new Map();
  for (;;) {
    const code = reader.uleb();
    if (code === 0) return table;
    const tag = reader.uleb();
    const children = reader.u8() === 1;
    const attributes = [];
    for (;;) {
      const name = reader.uleb();
      const form = reader.uleb();
      if (name === 0 && form === 0) break;
      attributes.push({name: ATTRIBUTES[name], form, value: form === 0x21 ? reader.sleb() : undefined});
    }
    table.set(code, {tag: TAGS[tag] ?? `tag_${tag}`, children, attributes});
  }
}

// Every entry of .debug_info: {offset, tag, parent, children, and its attributes}
// (attributes by name; those the tracer has no name for are left out). Gives
// the units (the compile units' entries) and the entries by offset.
export function readInfo(sections) {
  const bytes = sections.info;
  const byOffset = new Map();
  const units = [];
  const reader = new Bytes(bytes);
  while (reader.at < bytes.length) {
    const offset = reader.at;
    const length = reader.u32();
    const end = reader.at + length;
    const version = reader.u16();
    let abbreviationOffset;
    if (version >= 5) {
      reader.u8();  // the unit's type
      reader.u8();  // the size of an address
      abbreviationOffset = reader.u32();
    } else {
      abbreviationOffset = reader.u32();
      reader.u8();
    }
    const abbreviations = readAbbreviations(sections.abbrev, abbreviationOffset);
    const unit = {offset, version};
    const stack = [];
    let root = null;
    while (reader.at < end) {
      const at = reader.at;
      const code = reader.uleb();
      if (code === 0) {
        stack.pop();
        continue;
      }
      const abbreviation = abbreviations.get(code);
      const entry = {offset: at, tag: abbreviation.tag, parent: stack.at(-1) ?? null, children: []};
      for (const attribute of abbreviation.attributes) {
        const value = attribute.form === 0x21 ? attribute.value : readForm(reader, attribute.form, unit, sections);
        if (attribute.name) entry[attribute.name] = value;
        if (attribute.name === 'high_pc' && attribute.form !== 0x01) entry.highIsLength = true;
      }
      byOffset.set(at, entry);
      if (entry.parent) entry.parent.children.push(entry);
      else root = entry;
      if (abbreviation.children) stack.push(entry);
    }
    if (root) {
      root.unit = unit;
      units.push(root);
    }
    reader.at = end;
  }
  // References resolved to the entries themselves.
  for (const entry of byOffset.values()) {
    for (const key of ['type', 'declared_by', 'abstract_origin']) {
      if (entry[key] && typeof entry[key] === 'object' && 'ref' in entry[key]) {
        entry[key] = byOffset.get(entry[key].ref) ?? null;
      }
    }
  }
  return {units, byOffset};
}

// The address ranges of an entry: [[low, high)], from low_pc and high_pc (an
// address, or a length when given as a constant) or from .debug_ranges.
export function rangesOf(entry, sections, unitBase = 0) {
  if (entry.ranges !== undefined && sections.ranges) {
    const reader = new Bytes(sections.ranges, entry.ranges);
    const ranges = [];
    let base = unitBase;
    for (;;) {
      const start = reader.u32();
      const end = reader.u32();
      if (start === 0 && end === 0) return ranges;
      if (start === 0xffffffff) {
        base = end;
      } else {
        ranges.push([base + start, base + end]);
      }
    }
  }
  if (entry.low_pc === undefined) return [];
  const high = entry.highIsLength ? entry.low_pc + entry.high_pc : entry.high_pc;
  return [[entry.low_pc, high]];
}

// The line table at `offset` in .debug_line: its rows, [{address, file (its
// path as the compiler named it), line, isStatement, prologueEnd, endSequence}],
// and its files by number (from 1).
export function readLines(bytes, offset, compDir) {
  const reader = new Bytes(bytes, offset);
  const length = reader.u32();
  const end = reader.at + length;
  const version = reader.u16();
  if (version >= 5) throw new Error('the line table is of DWARF 5, which the tracer does not read');
  const headerLength = reader.u32();
  const programStart = reader.at + headerLength;
  const minimumLength = reader.u8();
  if (version >= 4) reader.u8();  // operations per instruction
  const defaultIsStatement = reader.u8() !== 0;
  const lineBase = (reader.u8() << 24) >> 24;
  const lineRange = reader.u8();
  const opcodeBase = reader.u8();
  const lengths = [0];
  for (let index = 1; index < opcodeBase; index++) lengths.push(reader.u8());
  const folders = [compDir];
  for (;;) {
    const folder = reader.cString();
    if (!folder) break;
    folders.push(folder);
  }
  const files = [null];
  for (;;) {
    const name = reader.cString();
    if (!name) break;
    const folder = reader.uleb();
    reader.uleb();
    reader.uleb();
    files.push(joinPath(folders[folder] ?? '', name));
  }
  reader.at = programStart;
  const rows = [];
  let state;
  const reset = () => {
    state = {address: 0, file: 1, line: 1, isStatement: defaultIsStatement, prologueEnd: false};
  };
  const emit = (endSequence = false) => {
    rows.push({address: state.address, file: files[state.file] ?? null, line: state.line,
      isStatement: state.isStatement, prologueEnd: state.prologueEnd, endSequence});
    state.prologueEnd = false;
  };
  reset();
  while (reader.at < end) {
    const opcode = reader.u8();
    if (opcode >= opcodeBase) {
      const adjusted = opcode - opcodeBase;
      state.address += Math.floor(adjusted / lineRange) * minimumLength;
      state.line += lineBase + (adjusted % lineRange);
      emit();
    } else if (opcode === 0) {
      const size = reader.uleb();
      const next = reader.at + size;
      const extended = reader.u8();
      if (extended === 1) {
        emit(true);
        reset();
      } else if (extended === 2) {
        state.address = reader.u32();
      } else if (extended === 3) {
        const name = reader.cString();
        const folder = reader.uleb();
        files.push(joinPath(folders[folder] ?? '', name));
      }
      reader.at = next;
    } else if (opcode === 1) {
      emit();
    } else if (opcode === 2) {
      state.address += reader.uleb() * minimumLength;
    } else if (opcode === 3) {
      state.line += reader.sleb();
    } else if (opcode === 4) {
      state.file = reader.uleb();
    } else if (opcode === 5) {
      reader.uleb();
    } else if (opcode === 6) {
      state.isStatement = !state.isStatement;
    } else if (opcode === 8) {
      state.address += Math.floor((255 - opcodeBase) / lineRange) * minimumLength;
    } else if (opcode === 9) {
      state.address += reader.u16();
    } else if (opcode === 10) {
      state.prologueEnd = true;
    } else {
      for (let index = 0; index < lengths[opcode]; index++) reader.uleb();
    }
  }
  return {rows, files};
}

// A path as the compiler names a file, made plain: "/", "./" and ".." taken out
// where they can be ("/adventures/x/../y/a.h" is "adventures/y/a.h").
export function joinPath(folder, name) {
  const whole = name.startsWith('/') ? name : `${folder}/${name}`;
  const parts = [];
  for (const part of whole.split('/')) {
    if (part === '' || part === '.') continue;
    if (part !== '..') parts.push(part);
    else if (parts.length && parts.at(-1) !== '..') parts.pop();
    else if (!whole.startsWith('/')) parts.push(part);  // (above the top there is nothing)
  }
  return (whole.startsWith('/') ? '/' : '') + parts.join('/');
}

// The debug sections of a module read by readModule.
export function debugSections(custom) {
  return {info: custom['.debug_info'], abbrev: custom['.debug_abbrev'], str: custom['.debug_str'],
    line: custom['.debug_line'], ranges: custom['.debug_ranges'], line_str: custom['.debug_line_str']};
}
