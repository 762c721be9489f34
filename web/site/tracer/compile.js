// compile: the build of a program for tracing, by the page's compiler
// (web/site/compiler/toolchain.js): as the site's programs are built, but with no
// optimisation and with full debug information (DWARF 4, every type complete),
// the names kept, and linked with the tracer's runtime below. The precompiled
// standard headers are the site's, made for the optimised build; they are
// taken as they are (their code is the same, only the compiler's notion of
// optimising differs).
import {buildProgram} from '../compiler/toolchain.js';

export const RUNTIME_NAME = '.trace_runtime.cpp';

// The runtime: the tracer's two imports, declared so that the program has them
// (record.js calls them in its code); and standard output unbuffered, so that
// what each step writes leaves the program at that step, as under the native
// recorder (testing/trace_preload.cpp).
export const RUNTIME = `#include <cstdio>
#include <iostream>

extern "C" __attribute__((import_module("trace"), import_name("step"))) void trace_step(int row, int base);
extern "C" __attribute__((import_module("trace"), import_name("enter"))) void trace_enter();

namespace {

struct Unbuffered {
    Unbuffered()
    {
        std::cout.setf(std::ios::unitbuf);
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        trace_enter();
        trace_step(-1, 0);
    }
};

const Unbuffered unbuffered;

}  // namespace
`;

export function tracedManifest(manifest) {
  return {
    ...manifest,
    language: [...manifest.language.map((option) => (/^-O/.test(option) ? '-O0' : option)),
      '-g', '-gdwarf-4', '-fstandalone-debug', '-Xclang', '-fno-validate-pch'],
    link: manifest.link.filter((option) => option !== '-s'),
  };
}

// Compiles `files` ([{name, text}]) for tracing; gives {ok, messages, wasm} as
// buildProgram does.
export function buildTraced(runClang, manifest, program, files) {
  return buildProgram(runClang, tracedManifest(manifest), program, [...files, {name: RUNTIME_NAME, text: RUNTIME}]);
}
