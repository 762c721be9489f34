// wasm: the parts of a WebAssembly module that the tracer reads and changes.
// A module is a list of sections; the code section holds one body per defined
// function, and the debug information (DWARF, in custom sections named
// .debug_*) gives code addresses as offsets from the start of the code
// section's contents. The tracer inserts instructions into bodies at such
// offsets and writes the module again, each body with its new size.

export class Bytes {
  constructor(bytes, at = 0) {
    this.bytes = bytes;
    this.at = at;
  }

  u8() {
    return this.bytes[this.at++];
  }

  u16() {
    const value = this.bytes[this.at] | (this.bytes[this.at + 1] << 8);
    this.at += 2;
    return value;
  }

  u32() {
    const b = this.bytes;
    const value = (b[this.at] | (b[this.at + 1] << 8) | (b[this.at + 2] << 16)) + b[this.at + 3] * 0x1000000;
    this.at += 4;
    return value;
  }

  // A number, or a BigInt where a number would not hold it exactly.
  u64() {
    const low = this.u32();
    const high = this.u32();
    return high < 0x200000 ? low + high * 0x100000000 : (BigInt(high) << 32n) | BigInt(low);
  }

  uleb() {
    return this.leb(false);
  }

  sleb() {
    return this.leb(true);
  }

  // A number, or a BigInt where a number would not hold it exactly (past 7 bytes).
  leb(signed) {
    const start = this.at;
    let value = 0;
    let scale = 1;
    let byte;
    do {
      byte = this.bytes[this.at++];
      value += (byte & 0x7f) * scale;
      scale *= 128;
    } while (byte & 0x80);
    if (this.at - start <= 7) return signed && byte & 0x40 ? value - scale : value;
    let big = 0n;
    for (let at = this.at - 1; at >= start; at--) big = (big << 7n) | BigInt(this.bytes[at] & 0x7f);
    return signed && byte & 0x40 ? big - (1n << BigInt(7 * (this.at - start))) : big;
  }

  cString() {
    const end = this.bytes.indexOf(0, this.at);
    const text = decoder.decode(this.bytes.subarray(this.at, end));
    this.at = end + 1;
    return text;
  }

  name() {
    const length = this.uleb();
    const text = decoder.decode(this.bytes.subarray(this.at, this.at + length));
    this.at += length;
    return text;
  }
}

const decoder = new TextDecoder();

export function uleb(value) {
  const out = [];
  do {
    let byte = value & 0x7f;
    value = Math.floor(value / 128);
    if (value) byte |= 0x80;
    out.push(byte);
  } while (value);
  return out;
}

export function sleb(value) {
  const out = [];
  for (;;) {
    const byte = value & 0x7f;
    value = Math.floor(value / 128);
    if ((value === 0 && !(byte & 0x40)) || (value === -1 && (byte & 0x40))) {
      out.push(byte);
      return out;
    }
    out.push(byte | 0x80);
  }
}

// The module's sections: [{id, name (custom ones), headerStart, start, end}]
// (offsets in `bytes` of the section and of its contents), its custom sections by name, its imported functions, and
// the code section's function bodies, each with `start` (its local
// declarations, as the debug information counts it) and `end`.
export function readModule(bytes) {
  const reader = new Bytes(bytes, 8);
  const sections = [];
  const custom = {};
  let imports = [];
  let bodies = [];
  let code = null;
  while (reader.at < bytes.length) {
    const headerStart = reader.at;
    const id = reader.u8();
    const size = reader.uleb();
    const section = {id, headerStart, start: reader.at, end: reader.at + size};
    if (id === 0) {
      const name = new Bytes(bytes, reader.at);
      section.name = name.name();
      custom[section.name] = bytes.subarray(name.at, section.end);
    } else if (id === 2) {
      imports = readImports(new Bytes(bytes, reader.at));
    } else if (id === 10) {
      code = section;
      bodies = readBodies(bytes, section);
    }
    sections.push(section);
    reader.at = section.end;
  }
  return {bytes, sections, custom, imports, code, bodies};
}

function readImports(reader) {
  const functions = [];
  const count = reader.uleb();
  for (let index = 0; index < count; index++) {
    const module = reader.name();
    const name = reader.name();
    const kind = reader.u8();
    if (kind === 0) {
      functions.push({module, name, type: reader.uleb()});
    } else if (kind === 1) {
      reader.u8();
      limits(reader);
    } else if (kind === 2) {
      limits(reader);
    } else if (kind === 3) {
      reader.u8();
      reader.u8();
    } else if (kind === 4) {
      reader.u8();
      reader.uleb();
    }
  }
  return functions;
}

function limits(reader) {
  const flags = reader.u8();
  reader.uleb();
  if (flags & 1) reader.uleb();
}

function readBodies(bytes, section) {
  const reader = new Bytes(bytes, section.start);
  const count = reader.uleb();
  const bodies = [];
  for (let index = 0; index < count; index++) {
    const size = reader.uleb();
    const start = reader.at;
    bodies.push({start: start - section.start, end: start + size - section.start});
    reader.at = start + size;
  }
  return bodies;
}

// The module again with `insertions` ([{offset, bytes}], offsets into the code
// section's contents, at instruction boundaries) put in place, every body that
// grows given its new size. Everything else is copied as it was, the debug
// information too (its code addresses are those of the module as compiled).
export function withInsertions(module, insertions) {
  const {bytes, code, bodies} = module;
  const sorted = [...insertions].sort((a, b) => a.offset - b.offset);
  const parts = [];
  const count = uleb(bodies.length);
  let next = 0;
  const bodyParts = [];
  let codeSize = count.length;
  for (const body of bodies) {
    const pieces = [];
    let at = body.start;
    let size = 0;
    while (next < sorted.length && sorted[next].offset < body.end) {
      const {offset, bytes: inserted} = sorted[next++];
      pieces.push(bytes.subarray(code.start + at, code.start + offset), inserted);
      size += offset - at + inserted.length;
      at = offset;
    }
    pieces.push(bytes.subarray(code.start + at, code.start + body.end));
    size += body.end - at;
    const header = Uint8Array.from(uleb(size));
    bodyParts.push(header, ...pieces);
    codeSize += header.length + size;
  }
  parts.push(bytes.subarray(0, code.headerStart), Uint8Array.of(10, ...uleb(codeSize)), Uint8Array.from(count),
      ...bodyParts, bytes.subarray(code.end));
  const total = parts.reduce((sum, part) => sum + part.length, 0);
  const out = new Uint8Array(total);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

// The instructions of one call of function `index` with the given i32
// constants and locals' values as arguments.
export const instructions = {
  i32: (value) => [0x41, ...sleb(value)],
  local: (index) => [0x20, ...uleb(index)],
  global: (index) => [0x23, ...uleb(index)],
  call: (index) => [0x10, ...uleb(index)],
};

// A block's type after block, loop, if or try: empty, a value type or a type's index.
export function readBlockType(reader) {
  const first = reader.bytes[reader.at];
  if (first === 0x40 || (first >= 0x6f && first <= 0x7f) || first === 0x63 || first === 0x64) {
    reader.at++;
    if (first === 0x63 || first === 0x64) reader.sleb();
  } else {
    reader.sleb();
  }
}

// What the tracer needs of a body's instructions, read from the first (`from`,
// after the locals): the offsets of its `return` instructions and of its final
// `end` (exits), the offsets just after its calls (returns: where a call comes
// back), and the offset just after the first instruction that sets local
// `frameLocal` (frameMade), or null.
export function readBody(module, body, from, frameLocal = -1) {
  const {bytes, code} = module;
  const reader = new Bytes(bytes, code.start + from);
  const end = code.start + body.end;
  const exits = [];
  const returns = [];
  let frameMade = null;
  const blockType = () => readBlockType(reader);
  const memoryArgument = () => {
    const align = reader.uleb();
    if (align & 0x40) reader.uleb();
    reader.uleb();
  };
  while (reader.at < end) {
    const at = reader.at;
    const opcode = reader.u8();
    if (opcode === 0x0f) exits.push(at - code.start);
    if (opcode === 0x0b && reader.at === end) exits.push(at - code.start);
    if (opcode === 0x21 || opcode === 0x22) {
      if (reader.uleb() === frameLocal && frameMade === null) frameMade = reader.at - code.start;
    } else if ([0x02, 0x03, 0x04, 0x06].includes(opcode)) blockType();
    else if (opcode === 0x10) {
      reader.uleb();
      returns.push(reader.at - code.start);
    } else if (opcode === 0x11) {
      reader.uleb();
      reader.uleb();
      returns.push(reader.at - code.start);
    } else if ([0x07, 0x08, 0x09, 0x0c, 0x0d, 0x12, 0x18, 0x20, 0x23, 0x24, 0x25, 0x26,
      0xd2].includes(opcode)) reader.uleb();
    else if (opcode === 0x0e) {
      const count = reader.uleb();
      for (let index = 0; index <= count; index++) reader.uleb();
    } else if (opcode === 0x13) {
      reader.uleb();
      reader.uleb();
    } else if (opcode === 0x1c) {
      const count = reader.uleb();
      for (let index = 0; index < count; index++) reader.u8();
    } else if (opcode >= 0x28 && opcode <= 0x3e) memoryArgument();
    else if (opcode === 0x3f || opcode === 0x40) reader.u8();
    else if (opcode === 0x41) reader.sleb();
    else if (opcode === 0x42) reader.sleb();
    else if (opcode === 0x43) reader.at += 4;
    else if (opcode === 0x44) reader.at += 8;
    else if (opcode === 0xd0) reader.sleb();
    else if (opcode === 0x1f) {  // try_table
      blockType();
      const count = reader.uleb();
      for (let index = 0; index < count; index++) {
        const kind = reader.u8();
        if (kind === 0 || kind === 1) reader.uleb();
        reader.uleb();
      }
    } else if (opcode === 0xfc) {
      const sub = reader.uleb();
      if (sub === 8) {
        reader.uleb();
        reader.u8();
      } else if (sub === 9 || sub === 13 || sub === 15 || sub === 16 || sub === 17) reader.uleb();
      else if (sub === 10 || sub === 12 || sub === 14) {
        reader.uleb();
        reader.uleb();
      } else if (sub === 11) reader.u8();
    } else if (opcode === 0xfd || opcode === 0xfe) {
      throw new Error('the program has instructions the tracer does not read');
    }
  }
  return {exits, returns, frameMade};
}
