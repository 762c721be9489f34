// files: a program's own files as the tracer names them: by their paths as
// compiled (the catalogue's names, "main.cpp", "../bow/bow.cpp", as the
// compiler's file tree holds them) and by their paths in the collection, which
// the trace gives.
import {treePath} from '../compiler/toolchain.js';
import {joinPath} from './dwarf.js';

// A source's path in the collection: its name is relative to the program's folder.
export const collectionPath = (entry, name) => joinPath(`${entry.group}/${entry.name}`, name);

// entry: the program's entry of catalogue.json; files: [{name, text}] as compiled.
export function ownFilesOf(entry, files) {
  const texts = new Map(files.map(({name, text}) => [name, text]));
  const ownFiles = new Map();
  const sources = {};
  for (const {name} of entry.sources) {
    const repoPath = collectionPath(entry, name);
    ownFiles.set(treePath(name), repoPath);
    sources[repoPath] = texts.get(name) ?? '';
  }
  return {ownFiles, sources};
}
