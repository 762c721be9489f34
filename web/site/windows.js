// windows: the window programs' screen on the page. Each window is a canvas
// with a title bar and a close button; the full screen is a canvas scaled to
// the page, with a button to leave it; a message box is a modal dialog.
// Titles and texts come from the program and are set as text only.

const ANY_WINDOW = -1;  // a close request for the whole program

export class WindowArea {
  // area: the element that holds the windows; send: posts a message to the program.
  constructor(area, send) {
    this.area = area;
    this.send = send;
    this.windows = new Map();  // surface -> {frame, canvas, context}
  }

  reset(send) {
    this.send = send;
    this.windows.clear();
    this.area.replaceChildren();
    this.area.hidden = true;
    document.getElementById('message-box')?.remove();
  }

  handle(message) {
    const shown = this.windows.get(message.surface);
    switch (message.op) {
      case 'open':
        this.open(message);
        break;
      case 'show':
        if (shown) shown.frame.hidden = false;
        break;
      case 'close':
        if (shown) shown.frame.remove();
        this.windows.delete(message.surface);
        this.area.hidden = this.windows.size === 0;
        break;
      case 'present':
        if (shown) {
          shown.context.putImageData(
              new ImageData(message.rgba, message.width, message.height), message.left, message.top);
        }
        break;
      case 'full-screen':
        if (shown) this.fullScreen(shown, message);
        break;
    }
  }

  open({surface, title, width, height}) {
    const frame = document.createElement('figure');
    frame.className = 'window';
    frame.hidden = true;
    const bar = document.createElement('figcaption');
    const name = document.createElement('span');
    name.className = 'title';
    name.textContent = title;
    const close = document.createElement('button');
    close.type = 'button';
    close.className = 'close';
    close.textContent = 'Close window';
    close.addEventListener('click', () => this.send({type: 'close-window', surface}));
    bar.append(name, close);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `The window "${title}", ${width} by ${height} pixels`);
    frame.append(bar, canvas);
    this.area.append(frame);
    this.area.hidden = false;
    const context = canvas.getContext('2d');
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    this.windows.set(surface, {frame, canvas, context, close});
  }

  // The surface becomes the whole "screen": shown at the page's width, the
  // pixels kept as they are (800 x 600 scaled), and left with a button or Esc.
  fullScreen(shown, {width, height}) {
    shown.canvas.width = width;
    shown.canvas.height = height;
    shown.canvas.setAttribute('aria-label', `The full screen, ${width} by ${height} pixels`);
    shown.frame.classList.add('full-screen');
    shown.close.textContent = 'Leave the full screen';
    shown.frame.tabIndex = -1;
    shown.frame.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') this.send({type: 'close-window', surface: ANY_WINDOW});
    });
  }

  // A message box: caption, icon, text and its buttons. Esc is Cancel.
  messageBox({text, caption, buttons, icon}) {
    const box = document.createElement('dialog');
    box.id = 'message-box';
    box.setAttribute('aria-labelledby', 'message-box-caption');
    box.setAttribute('aria-describedby', 'message-box-text');
    const heading = document.createElement('h2');
    heading.id = 'message-box-caption';
    heading.textContent = caption;
    const body = document.createElement('p');
    body.className = 'body';
    if (icon === 'information') {
      const sign = document.createElement('span');
      sign.className = 'icon';
      sign.setAttribute('role', 'img');
      sign.setAttribute('aria-label', 'Information');
      sign.textContent = 'i';
      body.append(sign);
    }
    const words = document.createElement('span');
    words.id = 'message-box-text';
    words.textContent = text;
    body.append(words);
    const row = document.createElement('div');
    row.className = 'buttons';
    let answer = 'cancel';
    for (const [label, value] of buttons === 'ok-cancel' ? [['OK', 'ok'], ['Cancel', 'cancel']] : [['OK', 'ok']]) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.value = value;
      button.addEventListener('click', () => {
        answer = value;
        box.close();
      });
      row.append(button);
    }
    if (buttons !== 'ok-cancel') answer = 'ok';  // a box with OK alone gives OK however it closes
    box.append(heading, body, row);
    box.addEventListener('close', () => {
      box.remove();
      this.send({type: 'box-answer', answer});
    });
    document.body.append(box);
    box.showModal();
    row.firstChild.focus();
  }
}
