// warm: runs the page's compiler once on a small program of its own, in a worker
// of its own, while the compiler's worker (worker.js) still waits for its
// resources. The browser compiles the code of clang and lld a part at a time, as
// each is first run, and both workers run the same modules (worker.js gives
// them here), so that code is made here while the line is still busy, and the
// learner's first compile runs nearly as quickly as the ones after it.
//   worker.postMessage({modules, manifest})  // {NAME: WebAssembly.Module}, manifest.json
// answers {type: 'warmed', ok, messages} once it has run, ok when every step did.
// It reads none of the resources: the program stands alone, and is linked with
// nothing.

// What a learner's program asks of the compiler most: classes, a virtual
// function, templates, text, a loop over a switch, an exception thrown and
// caught; a header precompiled, and a program that includes it.
export const HEADER = `#pragma once

template <typename Value>
class Pile {
public:
    void push(Value value) {
        if (count_ == 8) throw count_;
        values_[count_++] = value;
    }
    Value total() const {
        Value sum{};
        for (int at = 0; at < count_; ++at) sum += values_[at];
        return sum;
    }

private:
    Value values_[8]{};
    int count_ = 0;
};

class Scene {
public:
    virtual ~Scene() = default;
    virtual const char* name() const = 0;
    virtual int next(int choice) const = 0;
};
`;

export const PROGRAM = `#include "warm.h"

namespace {

class Wharf : public Scene {
public:
    const char* name() const override { return "wharf"; }
    int next(int choice) const override {
        switch (choice) {
        case 1: return 2;
        case 2: return 0;
        default: return 1;
        }
    }
};

int length(const char* text) {
    int count = 0;
    while (text[count] != '\\0') ++count;
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    Pile<long> pile;
    const Wharf wharf;
    const Scene& scene = wharf;
    try {
        for (int turn = 0; turn < argc + 8; ++turn) pile.push(scene.next(turn) + length(argv[0]));
    } catch (int full) {
        return full + length(scene.name());
    }
    return pile.total() > 0 ? 0 : 1;
}
`;

// The compiler's steps as a learner's compile takes them: the header
// precompiled, the program compiled with it, and linked. Gives {ok, messages}.
export async function warmUp(runClang, manifest) {
  const chunks = [];
  const take = (bytes) => bytes && chunks.push(new TextDecoder().decode(bytes));
  const options = {stdout: take, stderr: take, decodeASCII: false};
  const language = [...manifest.language, ...manifest.warnings];
  let tree = {'warm.h': HEADER, 'main.cpp': PROGRAM};
  try {
    tree = await runClang(['clang++', ...language, '-x', 'c++-header', 'warm.h', '-o', 'warm.pch'], tree, options);
    tree = await runClang(['clang++', ...language, '-include-pch', 'warm.pch', '-c', 'main.cpp', '-o', 'main.o'],
        tree, options);
    await runClang(['clang++', 'main.o', ...manifest.link, '-fwasm-exceptions', '-nostdlib', '-Wl,--no-entry',
      '-Wl,--export=main', '-Wl,--allow-undefined', '-o', 'warm.wasm'], tree, options);
  } catch (error) {
    return {ok: false, messages: chunks.join('') || String(error && error.message || error)};
  }
  return {ok: true, messages: chunks.join('')};
}

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  self.onmessage = async ({data: {modules, manifest}}) => {
    const {runClang, supply} = await import('./bundle.js');
    supply({modules, usr: {}});
    postMessage({type: 'warmed', ...await warmUp(runClang, manifest)});
  };
}
