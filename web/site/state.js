// state: the page's state in one place. The parts read it with get(), change
// it with update({name: value, ...}), which makes a new state of the old one
// with those values, and hear of every change through subscribe(listener),
// called with the state after and before. A listener draws; it does not update.
export function createStore(initial) {
  let state = Object.freeze({...initial});
  const listeners = [];
  return {
    get: () => state,
    update(changes) {
      const before = state;
      state = Object.freeze({...state, ...changes});
      for (const listener of listeners) listener(state, before);
    },
    subscribe(listener) {
      listeners.push(listener);
    },
  };
}
