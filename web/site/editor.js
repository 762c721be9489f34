// editor: the program's source in the page, one file at a time, in CodeMirror
// with its C++ mode. The program's own files can be changed; the shared ones
// (common/, the window stand-in, a class of two programs) only read. A line can
// be marked: the line a link names, or one the compiler's messages point at.
import {
  EditorView, EditorState, StateField, StateEffect, Decoration, keymap, lineNumbers,
  highlightActiveLine, highlightActiveLineGutter, drawSelection, defaultKeymap, history,
  historyKeymap, indentWithTab, syntaxHighlighting, bracketMatching, indentOnInput,
  classHighlighter, cpp,
} from './vendor/codemirror.js';

const markLine = StateEffect.define();  // a line number, or null for none

const markedLine = StateField.define({
  create: () => Decoration.none,
  update(marks, transaction) {
    marks = marks.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (!effect.is(markLine)) continue;
      const line = effect.value;
      if (line === null || line < 1 || line > transaction.state.doc.lines) {
        marks = Decoration.none;
      } else {
        const from = transaction.state.doc.line(line).from;
        marks = Decoration.set([Decoration.line({class: 'cm-marked-line'}).range(from)]);
      }
    }
    return marks;
  },
  provide: (field) => EditorView.decorations.from(field),
});

export class SourceEditor {
  // parent: the element the editor goes into; onChange(name, text): a change
  // of an own file, as typed or pasted.
  constructor(parent, onChange) {
    this.onChange = onChange;
    this.files = new Map();  // name -> {state, shared}
    this.shown = null;
    this.view = new EditorView({
      parent,
      dispatchTransactions: (transactions, view) => {
        view.update(transactions);
        if (transactions.some((transaction) => transaction.docChanged) && this.shown) {
          this.files.get(this.shown).state = this.view.state;
          this.onChange(this.shown, this.view.state.doc.toString());
        }
      },
    });
  }

  // files: [{name, text, shared}], the first shown.
  load(files) {
    this.files.clear();
    for (const file of files) {
      this.files.set(file.name, {state: this.stateFor(file), shared: file.shared});
    }
    this.shown = null;
    if (files.length) this.show(files[0].name);
  }

  stateFor({name, text, shared}) {
    const label = shared ? `${name}, a shared file: read only` : `${name}: the source, to change`;
    return EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(), highlightActiveLineGutter(), highlightActiveLine(), drawSelection(),
        history(), indentOnInput(), bracketMatching(), syntaxHighlighting(classHighlighter),
        cpp(), markedLine, EditorState.tabSize.of(4),
        EditorState.readOnly.of(Boolean(shared)),
        keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab]),
        // An explicit tab stop, so that the scrolled source is known to be reached by keyboard.
        EditorView.contentAttributes.of({'aria-label': label, 'tabindex': '0'}),
      ],
    });
  }

  show(name) {
    const file = this.files.get(name);
    if (!file || this.shown === name) return;
    if (this.shown) this.files.get(this.shown).state = this.view.state;
    this.shown = name;
    this.view.setState(file.state);
  }

  text(name) {
    const file = this.files.get(name);
    if (!file) return null;
    return (name === this.shown ? this.view.state : file.state).doc.toString();
  }

  // Replaces the whole text of `name` as a paste would: it can be undone, and
  // it is a change like a typed one.
  replace(name, text) {
    this.show(name);
    this.view.dispatch({
      changes: {from: 0, to: this.view.state.doc.length, insert: text},
      userEvent: 'input.paste',
    });
  }

  // Shows `name` with line `line` marked and in sight; null clears the mark.
  mark(name, line) {
    this.show(name);
    const effects = [markLine.of(line)];
    if (line !== null && line >= 1 && line <= this.view.state.doc.lines) {
      const from = this.view.state.doc.line(line).from;
      effects.push(EditorView.scrollIntoView(from, {y: 'center'}));
      this.view.dispatch({effects, selection: {anchor: from}});
    } else {
      this.view.dispatch({effects});
    }
  }

  // Selects the first place where `text` stands in `name`; false when it is not there.
  find(name, text) {
    const at = this.text(name)?.indexOf(text) ?? -1;
    if (at < 0) return false;
    this.show(name);
    this.view.dispatch({
      selection: {anchor: at, head: at + text.length},
      effects: EditorView.scrollIntoView(at, {y: 'center'}),
    });
    return true;
  }

  focus() {
    this.view.focus();
  }
}
