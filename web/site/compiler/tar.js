// tar: reads and writes the plain tar archives (ustar) that hold the compiler's
// resources, as @yowasp/clang unpacks them: folders and regular files only.
const BLOCK = 512;

function field(header, at, size) {
  const bytes = header.subarray(at, at + size);
  const end = bytes.indexOf(0);
  return new TextDecoder().decode(end < 0 ? bytes : bytes.subarray(0, end));
}

// Every entry of `archive` (a Uint8Array): {name, type: 'file' | 'directory', data}.
export function readTar(archive) {
  const entries = [];
  for (let at = 0; at + BLOCK <= archive.length;) {
    const header = archive.subarray(at, at + BLOCK);
    const name = field(header, 0, 100);
    if (!name) break;
    const size = parseInt(field(header, 124, 12).trim() || '0', 8);
    const type = String.fromCharCode(header[156]) === '5' ? 'directory' : 'file';
    entries.push({name, type,
      data: archive.subarray(at + BLOCK, at + BLOCK + size)});
    at += BLOCK + Math.ceil(size / BLOCK) * BLOCK;
  }
  return entries;
}

function put(header, at, size, text) {
  header.set(new TextEncoder().encode(text).subarray(0, size), at);
}

function octal(value, size) {
  return value.toString(8).padStart(size - 1, '0');
}

// One archive of `entries` ({name, type, data}).
export function writeTar(entries) {
  const parts = [];
  for (const {name, type, data} of entries) {
    const header = new Uint8Array(BLOCK);
    // The compiler's reader knows no longer names (nor the prefix field), and
    // takes a folder's name without a slash at its end, before what it holds.
    if (name.length > 100) throw new Error(`a name too long for the archive: ${name}`);
    const size = type === 'directory' ? 0 : data.length;
    put(header, 0, 100, name);
    put(header, 100, 8, octal(type === 'directory' ? 0o755 : 0o644, 8));
    put(header, 108, 8, octal(0, 8));
    put(header, 116, 8, octal(0, 8));
    put(header, 124, 12, octal(size, 12));
    put(header, 136, 12, octal(0, 12));
    header.fill(32, 148, 156);  // the checksum counts its own field as spaces
    header[156] = type === 'directory' ? 0x35 : 0x30;
    put(header, 257, 6, 'ustar');
    put(header, 263, 2, '00');
    const sum = header.reduce((total, byte) => total + byte, 0);
    put(header, 148, 8, `${octal(sum, 7)}\0`);
    parts.push(header);
    if (size > 0) {
      parts.push(data);
      if (size % BLOCK) parts.push(new Uint8Array(BLOCK - (size % BLOCK)));
    }
  }
  parts.push(new Uint8Array(2 * BLOCK));
  const archive = new Uint8Array(parts.reduce((total, part) => total + part.length, 0));
  let at = 0;
  for (const part of parts) {
    archive.set(part, at);
    at += part.length;
  }
  return archive;
}
