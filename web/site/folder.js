// folder: the one working folder that the file programs share for the whole visit,
// as play-files/ does for the terminal. Each run gets a copy of its files and
// hands back what it left there.

export class SharedFolder {
  constructor() {
    this.files = new Map();  // name -> Uint8Array
    this.onChange = () => {};
  }

  snapshot() {
    return Object.fromEntries(this.files);
  }

  // The files as they stand now, each a copy of its own: [{name, bytes}].
  copy() {
    return [...this.files].map(([name, bytes]) => ({name, bytes: bytes.slice()}));
  }

  replace(files) {
    this.files = new Map(Object.entries(files).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
    this.onChange();
  }

  clear() {
    this.replace({});
  }

  names() {
    return [...this.files.keys()];
  }

  size(name) {
    return this.files.get(name).length;
  }

  // The file as text; a file that is not text (file_cipher's output1.txt) is
  // shown byte by byte in hexadecimal, 16 bytes a line.
  text(name) {
    const bytes = this.files.get(name);
    try {
      return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
    } catch (error) {
      const lines = [];
      for (let at = 0; at < bytes.length; at += 16) {
        lines.push([...bytes.subarray(at, at + 16)]
            .map((byte) => byte.toString(16).padStart(2, '0')).join(' '));
      }
      return `(not text: its bytes in hexadecimal)\n${lines.join('\n')}\n`;
    }
  }
}
