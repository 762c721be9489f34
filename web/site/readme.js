// readme: a program's README as a page: marked's HTML, sanitised, its headings
// below the page's own, with links to the program's own files opening them in
// the editor. What only a terminal can do is marked so, and "Try changing it"
// can be done right here.
import {marked} from './vendor/marked.js';
import DOMPurify from './vendor/purify.js';

// Shows the README `text` of `program` (its catalogue entry) in `target`.
// page: {files, open(name), showPlace(name, words), toSource(), toTasks()}: the
// program's files as the editor has them ([{name, shared, text}]), a file
// opened in the editor, the first place of some words in a file marked there
// (false when they are not there), the way to the source and to the tasks.
export function showReadme(target, text, program, page) {
  target.innerHTML = DOMPurify.sanitize(marked.parse(text), {FORBID_TAGS: ['style', 'form']});
  for (const heading of target.querySelectorAll('h1, h2, h3, h4')) {
    // The README's headings sit below the page's own.
    const level = Math.min(6, Number(heading.tagName[1]) + 3);
    const demoted = document.createElement(`h${level}`);
    demoted.append(...heading.childNodes);
    heading.replaceWith(demoted);
  }
  for (const image of target.querySelectorAll('img')) image.remove();
  for (const link of target.querySelectorAll('a')) {
    const href = link.getAttribute('href') || '';
    const source = page.files.find((file) => file.name === href);
    if (source) {
      link.href = `#${program.name}`;
      link.addEventListener('click', (event) => {
        event.preventDefault();
        page.open(source.name);
      });
    } else if (!/^https?:/.test(href)) {
      // Links into the repository lead nowhere on the page; their text stays.
      link.replaceWith(...link.childNodes);
    }
  }
  // A block that scrolls sideways is reached by the keyboard too.
  for (const block of target.querySelectorAll('pre')) block.tabIndex = 0;
  markTerminalParts(target);
  tryItHere(target, program, page);
}

// The commands and the folder of a terminal mean nothing in the page. A README
// marks what only a terminal does: its paragraph (or item) opens with
// *In a terminal:*, which stands as the label of the part set apart.
function markTerminalParts(target) {
  for (const block of target.querySelectorAll('p, li')) {
    const mark = block.firstChild;
    if (!mark || mark.nodeName !== 'EM' || mark.textContent !== 'In a terminal:') continue;
    const label = document.createElement('span');
    label.className = 'terminal-label';
    label.textContent = 'In a terminal:';
    mark.replaceWith(label);
    block.classList.add('terminal-only');
  }
}

// "Try changing it": what to do in the page, and for each change a button
// that shows the place in the source it is about.
function tryItHere(target, program, page) {
  const heading = [...target.querySelectorAll('h4, h5')]
      .find((element) => /^Try changing it/.test(element.textContent));
  if (!heading) return;
  const here = document.createElement('p');
  here.className = 'try-here';
  if (program.tasks && program.tasks.length) {
    tasksHere(heading, here, page);
    return;
  }
  const edit = document.createElement('button');
  edit.type = 'button';
  edit.textContent = 'Change the source';
  edit.addEventListener('click', page.toSource);
  here.append('In this page: make the change in the source beside the run and press ',
      strong('Run my change'), '. Your change is kept in this browser; ',
      strong('Back to the original'), ' undoes it. ', edit);
  heading.after(here);
  const own = page.files.filter((file) => !file.shared);
  for (let element = here.nextElementSibling; element && !/^H\d$/.test(element.tagName);
    element = element.nextElementSibling) {
    if (element.tagName !== 'UL' && element.tagName !== 'OL') continue;
    for (const item of element.children) {
      const place = [...item.querySelectorAll('code')].map((code) => code.textContent)
          .map((words) => ({words, file: own.find((file) => file.text.includes(words))}))
          .filter(({words, file}) => file && words.length > 2)
          .sort((a, b) => b.words.length - a.words.length)[0];
      if (!place) continue;
      const show = document.createElement('button');
      show.type = 'button';
      show.className = 'show-place';
      show.textContent = 'Show me where';
      show.setAttribute('aria-label', `Show me where: ${place.words}, in ${place.file.name}`);
      show.addEventListener('click', () => page.showPlace(place.file.name, place.words));
      item.append(' ', show);
    }
  }
}

// The README's list of the tasks gives way to the tasks under the source, with their checks.
function tasksHere(heading, here, page) {
  const go = document.createElement('button');
  go.type = 'button';
  go.textContent = 'Go to the tasks';
  go.addEventListener('click', page.toTasks);
  here.append('In this page: the tasks stand under the source, each with ', strong('Show me where'),
      '; make your change there and press ', strong('Check my change'), '. ', go);
  const lists = [];
  for (let element = heading.nextElementSibling; element && !/^H\d$/.test(element.tagName);
    element = element.nextElementSibling) {
    if (element.tagName === 'UL' || element.tagName === 'OL') lists.push(element);
  }
  // In the place of the list, or under the heading of a section without one.
  if (lists.length) lists[0].replaceWith(here);
  else heading.after(here);
  for (const list of lists.slice(1)) list.remove();
}

function strong(text) {
  const element = document.createElement('strong');
  element.textContent = text;
  return element;
}
