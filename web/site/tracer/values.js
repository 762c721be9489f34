// values: a variable's type and value as a learner reads them, from the debug
// information's types and the program's memory, in the words gdb uses for the
// traces recorded natively (testing/trace_recorder.py): types as the source
// writes them (std::string, Board &, const int [4]), numbers, characters in
// quotes, a string's text, an object's members, an array's or a vector's
// elements, a pointer's address and what it points at. The library's types are
// read from their layout in this libc++ (std::string, std::vector, std::array,
// std::unique_ptr); other library objects show no value, as gdb's do without a
// printer of their own.
import {qualifiedName} from './program.js';

const MAX_DEPTH = 4;        // how deep objects, arrays and vectors are shown
const MAX_ELEMENTS = 64;    // the elements shown of one array or vector
const MAX_SUMMARY = 100;    // characters of an object's or a sequence's one-line value
const MAX_TEXT = 100000;    // a longer string or vector is one whose constructor has not run

const NATIVE_REFERENCE_SIZE = 8;  // bytes, in the native program that gdb reads
const STRUCTS = ['structure_type', 'class_type', 'union_type'];
const QUALIFIERS = ['const_type', 'volatile_type', 'restrict_type', 'atomic_type'];

// The type under its typedefs and qualifiers.
export function stripped(type) {
  while (type && (type.tag === 'typedef' || QUALIFIERS.includes(type.tag))) type = type.type;
  return type ?? null;
}

export function sizeOf(type) {
  const plain = stripped(type);
  if (!plain) return 0;
  if (plain.byte_size !== undefined) return plain.byte_size;
  if (['pointer_type', 'reference_type', 'rvalue_reference_type', 'ptr_to_member_type'].includes(plain.tag)) return 4;
  if (plain.tag === 'array_type') return dimensions(plain).reduce((product, count) => product * count, sizeOf(plain.type));
  return 0;
}

function dimensions(array) {
  return array.children.filter((child) => child.tag === 'subrange_type').map((range) =>
    range.count !== undefined ? range.count : range.upper_bound !== undefined ? range.upper_bound + 1 : 0);
}

// ---- type names, as gdb writes them ----

const LIBRARY_NAMES = [
  [/std::__\d::basic_string<char, std::__\d::char_traits<char>, std::__\d::allocator<char> >/g, 'std::string'],
  [/std::__\d::/g, 'std::'],
  [/, std::allocator<[^<>]*(<[^<>]*>)?[^<>]*> >/g, '>'],
];

export function typeName(type) {
  let text = rawTypeName(type);
  for (const [pattern, replacement] of LIBRARY_NAMES) text = text.replace(pattern, replacement);
  return text;
}

const nameCache = new WeakMap();

function rawTypeName(type) {
  if (!type) return 'void';
  if (!nameCache.has(type)) nameCache.set(type, composeName(type, ''));
  return nameCache.get(type);
}

// The name of `type` with `inner` (a declarator: " *", " &", "(&)") where its
// variable's name would stand.
function composeName(type, inner) {
  if (!type) return `void${inner}`;
  switch (type.tag) {
    case 'pointer_type':
    case 'reference_type':
    case 'rvalue_reference_type': {
      const mark = type.tag === 'pointer_type' ? '*' : type.tag === 'reference_type' ? '&' : '&&';
      const target = type.type;
      if (target && target.tag === 'subroutine_type') return composeName(target, `(${mark}${inner.trim()})`);
      return composeName(target, inner.startsWith(' *') || inner.startsWith(' &') ? ` ${mark}${inner.trim()}` :
        ` ${mark}${inner}`).replace(/\* \*/g, '**');
    }
    case 'const_type':
    case 'volatile_type': {
      const word = type.tag === 'const_type' ? 'const' : 'volatile';
      const target = type.type;
      if (target && ['pointer_type', 'reference_type', 'rvalue_reference_type'].includes(target.tag)) {
        return composeName(target, ` ${word}${inner}`);
      }
      return `${word} ${composeName(target, inner)}`;
    }
    case 'array_type': {
      const counts = dimensions(type).map((count) => `[${count}]`).join('');
      return composeName(type.type, inner ? ` (${inner.trim()})${counts}` : ` ${counts}`);
    }
    case 'subroutine_type': {
      const parameters = type.children.filter((child) => child.tag === 'formal_parameter')
          .map((child) => typeName(child.type));
      return `${composeName(type.type, '')} ${inner}(${parameters.join(', ') || 'void'})`.replace(/ +\(/, ' (');
    }
    case 'base_type':
    case 'unspecified_type':
      return `${type.name}${inner}`;
    default:
      return `${qualifiedName(type)}${inner}`;
  }
}

// ---- values ----

export function character(code) {
  const escapes = {0: '\\0', 9: '\\t', 10: '\\n', 13: '\\r', 39: "\\'", 92: '\\\\'};
  code &= 0xff;
  if (escapes[code]) return `'${escapes[code]}'`;
  if (code >= 32 && code < 127) return `'${String.fromCharCode(code)}'`;
  return `'\\x${code.toString(16).padStart(2, '0')}'`;
}

const isChar = (type) => type && type.tag === 'base_type' && type.byte_size === 1 &&
  ['char', 'signed char', 'unsigned char'].includes(type.name);

// The fewest digits that give the same single-precision value back (%g).
export function shortestFloat(number) {
  for (let digits = 1; digits < 10; digits++) {
    const text = formatG(number, digits);
    if (Math.fround(Number(text)) === number) return text;
  }
  return pythonRepr(number);
}

// C's %.Ng.
function formatG(number, digits) {
  if (number === 0) return Object.is(number, -0) ? '-0' : '0';
  if (!Number.isFinite(number)) return Number.isNaN(number) ? 'nan' : number < 0 ? '-inf' : 'inf';
  const exponent = Number(number.toExponential(digits - 1).split('e')[1]);
  if (exponent < -4 || exponent >= digits) {
    const [mantissa, power] = number.toExponential(digits - 1).split('e');
    return `${trimZeros(mantissa)}e${power[0] === '-' ? '-' : '+'}${power.replace(/^[-+]/, '').padStart(2, '0')}`;
  }
  return trimZeros(number.toFixed(Math.max(0, digits - 1 - exponent)));
}

const trimZeros = (text) => (text.includes('.') ? text.replace(/0+$/, '').replace(/\.$/, '') : text);

// A double as Python's repr writes it (the recorder's way): the shortest digits
// that give it back, "2.0" for a whole number, exponents past 1e16 and below 1e-4.
export function pythonRepr(number) {
  if (Number.isNaN(number)) return 'nan';
  if (!Number.isFinite(number)) return number < 0 ? '-inf' : 'inf';
  if (number === 0) return Object.is(number, -0) ? '-0.0' : '0.0';
  const [mantissa, power] = number.toExponential().split('e');
  const exponent = Number(power);
  if (exponent < -4 || exponent >= 16) {
    return `${mantissa}e${exponent < 0 ? '-' : '+'}${String(Math.abs(exponent)).padStart(2, '0')}`;
  }
  const digits = mantissa.replace('-', '').replace('.', '');
  const sign = number < 0 ? '-' : '';
  if (exponent < 0) return `${sign}0.${'0'.repeat(-exponent - 1)}${digits}`;
  const whole = digits.slice(0, exponent + 1).padEnd(exponent + 1, '0');
  const fraction = digits.slice(exponent + 1);
  return `${sign}${whole}.${fraction || '0'}`;
}

// The names of the variables at a step by their addresses, for points_to.
export class Namer {
  constructor() {
    this.names = new Map();
  }

  add(address, size, name) {
    const exact = `${address}:${size}`;
    if (!this.names.has(exact)) this.names.set(exact, name);
    if (!this.names.has(`${address}:`)) this.names.set(`${address}:`, name);
  }

  find(address, size) {
    return this.names.get(`${address}:${size ?? ''}`) ?? this.names.get(`${address}:`);
  }
}

function summary(parts) {
  let text = `{${parts.join(', ')}}`;
  if (text.length > MAX_SUMMARY) text = `${text.slice(0, MAX_SUMMARY - 4)}...}`;
  return text;
}

// Reads values from the program's memory (`memory()` gives its current buffer);
// `statics` gives the places of the classes' static members by their names.
export class Reader {
  constructor(memory, statics = new Map()) {
    this.memory = memory;
    this.statics = statics;
    this.decoder = new TextDecoder('utf-8');
  }

  view() {
    const buffer = this.memory().buffer;
    if (this.buffer !== buffer) {
      this.buffer = buffer;
      this.data = new DataView(buffer);
      this.bytes = new Uint8Array(buffer);
    }
    return this.data;
  }

  inside(address, size) {
    this.view();
    return address >= 0 && address + size <= this.bytes.length;
  }

  u32(address) {
    if (!this.inside(address, 4)) throw new MemoryFault(address);
    return this.data.getUint32(address, true);
  }

  text(address, length) {
    if (!this.inside(address, length)) throw new MemoryFault(address);
    return this.decoder.decode(this.bytes.subarray(address, address + length));
  }

  cString(address, limit = 200) {
    if (!address || !this.inside(address, 1)) return null;
    const end = Math.min(this.bytes.length, address + limit);
    const slice = this.bytes.subarray(address, end);
    const zero = slice.indexOf(0);
    return this.decoder.decode(zero < 0 ? slice : slice.subarray(0, zero));
  }

  scalar(type, address) {
    const size = type.byte_size;
    if (!this.inside(address, size)) throw new MemoryFault(address);
    const data = this.data;
    const encoding = type.encoding;
    if (encoding === 0x04) {  // float
      return size === 4 ? data.getFloat32(address, true) : size === 8 ? data.getFloat64(address, true) : NaN;
    }
    const signed = encoding === 0x05 || encoding === 0x06;
    switch (size) {
      case 1: return signed ? data.getInt8(address) : data.getUint8(address);
      case 2: return signed ? data.getInt16(address, true) : data.getUint16(address, true);
      case 4: return signed ? data.getInt32(address, true) : data.getUint32(address, true);
      case 8: return signed ? data.getBigInt64(address, true) : data.getBigUint64(address, true);
      default: return 0;
    }
  }
}

export class MemoryFault extends Error {
  constructor(address) {
    super(`Cannot access memory at address 0x${address.toString(16)}`);
  }
}

// The value as a trace shows it: {name (label), type, value, and members,
// elements or points_to}; `name` is how a pointer to it would name it.
// `place` is {address} in memory or {value} for a constant.
export function shown(reader, type, place, name, namer, pointers, depth = 0, label = null) {
  const result = label !== null ? {name: label} : {};
  result.type = typeName(type);
  const plain = stripped(type);
  const address = place.address;
  if (address !== undefined && name !== null) namer.add(address, sizeOf(plain), name);
  try {
    if (!plain) {
      result.value = '';
    } else if (plain.tag === 'reference_type' || plain.tag === 'rvalue_reference_type') {
      const target = place.value !== undefined ? place.value : reader.u32(address);
      // As gdb names a reference: by what it refers to, as large as a reference (natively).
      if (name !== null) namer.add(target, NATIVE_REFERENCE_SIZE, name);
      const inner = shown(reader, plain.type, {address: target}, null, namer, pointers, depth, label);
      inner.type = result.type;
      pointers.push({entry: inner, address: target, size: sizeOf(plain.type), field: 'refers_to'});
      return inner;
    } else if (plain.tag === 'base_type') {
      const value = place.value !== undefined ? constant(plain, place.value) : reader.scalar(plain, address);
      result.value = scalarText(plain, value);
    } else if (plain.tag === 'enumeration_type') {
      const value = place.value !== undefined ? place.value : reader.scalar({...plain, encoding: 0x05,
        byte_size: plain.byte_size ?? 4}, address);
      result.value = enumeratorName(plain, Number(value));
    } else if (plain.tag === 'pointer_type') {
      shownPointer(reader, plain, place.value !== undefined ? place.value : reader.u32(address), result, pointers);
    } else if (plain.tag === 'array_type') {
      shownArray(reader, isConst(type) ? constArray(plain) : plain, address, name, namer, pointers, depth, result);
    } else if (STRUCTS.includes(plain.tag)) {
      shownObject(reader, plain, address, name, namer, pointers, depth, result);
    } else {
      result.value = '';
    }
  } catch (fault) {
    if (!(fault instanceof MemoryFault)) throw fault;
    result.value = `<${fault.message}>`;
  }
  return result;
}

// Whether a type is const above its typedefs (const std::size_t [3]).
function isConst(type) {
  for (; type && (type.tag === 'typedef' || QUALIFIERS.includes(type.tag)); type = type.type) {
    if (type.tag === 'const_type') return true;
  }
  return false;
}

// A const array as gdb shows it: its elements const too.
const constArrays = new WeakMap();
function constArray(array) {
  if (!constArrays.has(array)) {
    const element = array.type;
    constArrays.set(array, {...array, type: isConst(element) ? element : {tag: 'const_type', type: element, children: []}});
  }
  return constArrays.get(array);
}

// A constant of the debug information (an unsigned number of its form's size)
// as a value of its type.
function constant(type, value) {
  if (type.encoding !== 0x05 && type.encoding !== 0x06) return value;
  const bits = 8 * (type.byte_size || 4);
  return BigInt.asIntN(bits, BigInt(value));
}

function scalarText(type, value) {
  if (type.encoding === 0x02) return value ? 'true' : 'false';  // bool
  if (isChar(type)) return character(Number(value));
  if (type.encoding === 0x04) return type.byte_size === 4 ? shortestFloat(value) : pythonRepr(value);
  return String(value);
}

function enumeratorName(type, value) {
  const enumerator = type.children.find((child) => child.tag === 'enumerator' &&
    Number(child.const_value) === value);
  if (!enumerator) return String(value);
  return type.enum_class ? `${qualifiedName(type)}::${enumerator.name}` : enumerator.name;
}

function shownPointer(reader, plain, address, result, pointers) {
  result.value = address ? `0x${address.toString(16)}` : 'nullptr';
  const target = stripped(plain.type);
  if (address && isChar(target)) {
    const text = reader.cString(address);
    if (text !== null) result.c_string = text;
  }
  if (address && !target) {
    pointers.push({entry: result, address, size: null, field: 'points_to'});
  } else if (address && target.tag !== 'subroutine_type') {
    pointers.push({entry: result, address, size: sizeOf(target), field: 'points_to'});
  }
}

function shownArray(reader, plain, address, name, namer, pointers, depth, result) {
  const [count, ...rest] = dimensions(plain);
  // An array of arrays: its elements are the inner arrays.
  const element = rest.length ? {tag: 'array_type', type: plain.type, children:
    plain.children.filter((child) => child.tag === 'subrange_type').slice(1)} : plain.type;
  const size = sizeOf(element);
  const items = [];
  for (let index = 0; index < Math.min(count, MAX_ELEMENTS); index++) items.push(address + index * size);
  shownSequence(reader, element, items, count, name, namer, pointers, depth, result);
}

function shownSequence(reader, element, addresses, count, name, namer, pointers, depth, result) {
  if (depth >= MAX_DEPTH) {
    result.value = `{${count} elements}`;
    return;
  }
  const elements = addresses.map((address, index) => shown(reader, element, {address},
      name === null ? null : `${name}[${index}]`, namer, pointers, depth + 1));
  result.elements = elements;
  if (count > addresses.length) result.more = count - addresses.length;
  const parts = elements.map((entry) => entry.value ?? '');
  if (count > addresses.length) parts.push('...');
  result.value = summary(parts);
}

// The type given for a template's parameter (_Tp of std::vector<_Tp>).
const templateArgument = (type, index = 0) =>
  type.children.filter((child) => child.tag === 'template_type_parameter')[index]?.type ?? null;

function shownObject(reader, plain, address, name, namer, pointers, depth, result) {
  const full = qualifiedName(plain);
  if (/^std::__\d::basic_string<char,/.test(full)) {
    shownString(reader, address, result);
    return;
  }
  if (/^std::__\d::vector<bool,/.test(full)) {
    shownBits(reader, address, name, namer, pointers, depth, result);
    return;
  }
  if (/^std::__\d::vector</.test(full)) {
    const element = templateArgument(plain);
    const size = sizeOf(element) || 1;
    const start = reader.u32(address);
    const count = (reader.u32(address + 4) - start) / size;
    if (!(count >= 0 && count <= MAX_TEXT) || !Number.isInteger(count)) {
      result.value = '<not made yet>';
      return;
    }
    const items = [];
    for (let index = 0; index < Math.min(count, MAX_ELEMENTS); index++) items.push(start + index * size);
    shownSequence(reader, element, items, count, name, namer, pointers, depth, result);
    return;
  }
  if (/^std::__\d::array</.test(full)) {
    const elements = plain.children.find((child) => child.tag === 'member' && child.name === '__elems_');
    if (elements) {
      shownArray(reader, stripped(elements.type), address + (elements.data_member_location ?? 0), name, namer,
          pointers, depth, result);
      return;
    }
  }
  if (/^std::__\d::unique_ptr</.test(full)) {
    const target = templateArgument(plain);
    result.value = `std::unique_ptr<${typeName(target)}>`;
    const pointer = reader.u32(address);
    const member = {name: 'get()', type: `${typeName(target)} *`};
    member.value = pointer ? `0x${pointer.toString(16)}` : 'nullptr';
    if (pointer) pointers.push({entry: member, address: pointer, size: sizeOf(target), field: 'points_to'});
    result.members = [member];
    return;
  }
  if (full.startsWith('std::')) {
    result.value = '';  // another library object: streams, maps, functions
    return;
  }
  if (depth >= MAX_DEPTH) {
    result.value = '{...}';
    return;
  }
  const members = [];
  for (const child of plain.children) {
    let member;
    if (child.tag === 'inheritance') {
      const base = stripped(child.type);
      member = shown(reader, child.type, {address: address + (child.data_member_location ?? 0)},
          name === null ? null : `${name}.${base?.name}`, namer, pointers, depth + 1, base?.name ?? '');
      member.base = true;
    } else if (child.tag === 'member' && child.name !== undefined && !child.artificial) {
      const memberName = name === null ? null : `${name}.${child.name}`;
      if (child.declaration || child.external) {
        const place = reader.statics.get(qualifiedName(child));
        if (!place) continue;
        member = shown(reader, child.type, place, memberName, namer, pointers, depth + 1, child.name);
        member.static = true;
      } else if (child.bit_size !== undefined) {
        member = shownBitField(reader, child, address);
      } else {
        member = shown(reader, child.type, {address: address + (child.data_member_location ?? 0)}, memberName,
            namer, pointers, depth + 1, child.name);
      }
    } else if (child.tag === 'variable' && child.declaration) {  // a static member, as DWARF 5 writes it
      const place = reader.statics.get(qualifiedName(child));
      if (!place) continue;
      member = shown(reader, child.type, place, name === null ? null : `${name}.${child.name}`, namer,
          pointers, depth + 1, child.name);
      member.static = true;
    } else {
      continue;
    }
    members.push(member);
  }
  result.members = members;
  result.value = summary(members.map((member) => `${member.name} = ${member.value ?? ''}`));
}

function shownBitField(reader, member, address) {
  const offset = member.data_bit_offset ?? (member.data_member_location ?? 0) * 8;
  const word = reader.u32(address + Math.floor(offset / 32) * 4);
  const value = (word >>> (offset % 32)) & ((2 ** member.bit_size) - 1);
  const type = stripped(member.type);
  return {name: member.name, type: typeName(member.type), value: type ? scalarText(type, value) : String(value)};
}

// libc++'s std::string (12 bytes in WebAssembly): its last byte's top bit
// tells a long string (a pointer to its text, then its size) from a short one
// (its text in place, its size in the last byte's other bits).
function shownString(reader, address, result) {
  const last = reader.scalar({byte_size: 1}, address + 11);
  let text;
  if (last & 0x80) {
    const length = reader.u32(address + 4);
    if (!(length >= 0 && length <= MAX_TEXT)) {
      result.value = '<not made yet>';
      return;
    }
    text = reader.text(reader.u32(address), length);
  } else {
    if (last > 10) {
      result.value = '<not made yet>';
      return;
    }
    text = reader.text(address, last);
  }
  result.value = text;
  result.text = true;
}

// libc++'s std::vector<bool>: a pointer to its words, then its size in bits.
// As gdb's printer gives it: at most MAX_ELEMENTS elements, and no count of
// those left out.
function shownBits(reader, address, name, namer, pointers, depth, result) {
  const words = reader.u32(address);
  const count = reader.u32(address + 4);
  if (!(count >= 0 && count <= MAX_TEXT * 8)) {
    result.value = '<not made yet>';
    return;
  }
  if (depth >= MAX_DEPTH) {
    result.value = `{${Math.min(count, MAX_ELEMENTS)} elements}`;
    return;
  }
  result.value = '';  // (first, as the printer's own words come first natively)
  const elements = [];
  for (let index = 0; index < Math.min(count, MAX_ELEMENTS); index++) {
    const word = reader.u32(words + Math.floor(index / 32) * 4);
    elements.push({type: 'bool', value: (word >>> (index % 32)) & 1 ? 'true' : 'false'});
  }
  result.elements = elements;
  result.value = summary(elements.map((entry) => entry.value));
}
