// share: a change carried in a link, with nothing stored on a server. The
// program's own files as changed ({file name: text}) are written as JSON,
// compressed (deflate-raw) and written in base64url after the program's name:
// index.html#NAME?change=DATA. Opening such a link gives the files back; what
// it carries is only ever text for the editor.

// The longest address part after # that a link may have: longer ones are
// refused, never cut, since some browsers and mail programs cut them.
export const LONGEST = 16 * 1024;
// The most text a link may unpack to: a small link can unpack to a great deal.
const LARGEST_CHANGE = 1024 * 1024;

async function through(bytes, transform) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(transform))
      .arrayBuffer());
}

function base64url(bytes) {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('not base64url');
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (character) => character.charCodeAt(0));
}

// The part of the address after # for program `name` with `files` changed
// ({file name: text}; empty for the program as it is).
export async function addressFor(name, files) {
  if (Object.keys(files).length === 0) return name;
  const packed = await through(new TextEncoder().encode(JSON.stringify(files)),
      new CompressionStream('deflate-raw'));
  return `${name}?change=${base64url(packed)}`;
}

// The files a link's DATA carries, each one of `ownFiles` (the program's own
// file names), or null when the link cannot be read.
export async function filesFrom(data, ownFiles) {
  try {
    const stream = new Blob([fromBase64url(data)]).stream()
        .pipeThrough(new DecompressionStream('deflate-raw'));
    const reader = stream.getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      size += value.length;
      if (size > LARGEST_CHANGE) {
        reader.cancel();
        return null;
      }
      chunks.push(value);
    }
    const files = JSON.parse(new TextDecoder('utf-8', {fatal: true}).decode(await new Blob(chunks).arrayBuffer()));
    if (!files || typeof files !== 'object' || Array.isArray(files)) return null;
    const names = Object.keys(files);
    if (names.length === 0) return null;
    if (!names.every((file) => ownFiles.includes(file) && typeof files[file] === 'string')) return null;
    return files;
  } catch (error) {
    return null;
  }
}
