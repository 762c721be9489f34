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

  // The file's bytes as text (not UTF-8 bytes show as the replacement sign).
  text(name) {
    return new TextDecoder().decode(this.files.get(name));
  }
}
