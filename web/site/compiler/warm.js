// warm: runs the page's compiler on a small program of its own, in a worker of
// its own, while the compiler's worker (worker.js) still waits for its
// resources. The browser compiles the code of clang and lld a part at a time, as
// each is first run, and both workers run the same modules (worker.js gives
// them here), so that code is made here while the line is still busy, and the
// learner's first compile runs nearly as quickly as the ones after it.
//   worker.postMessage({modules, manifest})  // {NAME: WebAssembly.Module}, manifest.json
// answers {type: 'warmed', ok, messages} once it has run, ok when every step did.
// It reads none of the resources: the program stands alone, and is linked with
// nothing.

// What a learner's program and the standard headers ask of the compiler most:
// classes and class templates with their special members, a concept, a virtual
// function, operators, a stream of text, loops, a switch, a lambda, an
// exception thrown and caught; a header precompiled, and a program that
// includes it.
export const HEADER = `#pragma once

namespace warm {

using size = decltype(sizeof(0));

template <typename T> struct remove_reference { using type = T; };
template <typename T> struct remove_reference<T&> { using type = T; };
template <typename T> using remove_reference_t = typename remove_reference<T>::type;

template <typename T> constexpr remove_reference_t<T>&& move(T&& value) noexcept {
    return static_cast<remove_reference_t<T>&&>(value);
}

template <typename T>
concept character = requires(T c) { static_cast<int>(c) + 1; };

template <character Char>
struct traits {
    static constexpr size length(const Char* text) noexcept {
        size count = 0;
        while (text[count] != Char{}) ++count;
        return count;
    }
    static constexpr bool equal(Char a, Char b) noexcept { return a == b; }
};

template <character Char, typename Traits = traits<Char>>
class text {
public:
    text() = default;
    text(const Char* from) : text() { append(from, Traits::length(from)); }
    text(const text& other) : text() { append(other.data_, other.size_); }
    text(text&& other) noexcept : data_(other.data_), size_(other.size_), room_(other.room_) {
        other.data_ = nullptr;
        other.size_ = other.room_ = 0;
    }
    text& operator=(text other) noexcept {
        swap(other);
        return *this;
    }
    ~text() { delete[] data_; }

    void swap(text& other) noexcept {
        auto* data = data_;
        data_ = other.data_;
        other.data_ = data;
        auto count = size_;
        size_ = other.size_;
        other.size_ = count;
        count = room_;
        room_ = other.room_;
        other.room_ = count;
    }
    text& operator+=(const text& more) {
        append(more.data_, more.size_);
        return *this;
    }
    friend text operator+(text left, const text& right) { return move(left += right); }
    friend bool operator==(const text& left, const text& right) noexcept {
        if (left.size_ != right.size_) return false;
        for (size at = 0; at < left.size_; ++at) {
            if (!Traits::equal(left.data_[at], right.data_[at])) return false;
        }
        return true;
    }
    [[nodiscard]] size length() const noexcept { return size_; }
    Char operator[](size at) const { return data_[at]; }
    const Char* begin() const noexcept { return data_; }
    const Char* end() const noexcept { return data_ + size_; }

private:
    void append(const Char* from, size count) {
        if (size_ + count + 1 > room_) {
            room_ = 2 * (size_ + count + 1);
            Char* grown = new Char[room_];
            for (size at = 0; at < size_; ++at) grown[at] = data_[at];
            delete[] data_;
            data_ = grown;
        }
        for (size at = 0; at < count; ++at) data_[size_ + at] = from[at];
        size_ += count;
        data_[size_] = Char{};
    }

    Char* data_ = nullptr;
    size size_ = 0;
    size room_ = 0;
};

using string = text<char>;

enum class kind : unsigned char { number, word, end };

struct sink {
    virtual ~sink() = default;
    virtual void put(char c) = 0;
};

template <typename Sink>
class stream {
public:
    explicit stream(Sink& sink) : sink_(sink) {}
    stream& operator<<(char c) {
        sink_.put(c);
        return *this;
    }
    stream& operator<<(const string& words) {
        for (char c : words) sink_.put(c);
        return *this;
    }
    stream& operator<<(long number) {
        if (number < 0) {
            sink_.put('-');
            number = -number;
        }
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (count > 0) sink_.put(digits[--count]);
        return *this;
    }
    template <typename... Rest>
    stream& print(const Rest&... rest) {
        ((*this << rest), ...);
        return *this;
    }

private:
    Sink& sink_;
};

template <typename T, size N>
struct table {
    T cells[N];
    constexpr size count() const noexcept { return N; }
    template <typename Test>
    constexpr int find(Test test) const {
        for (size at = 0; at < N; ++at) {
            if (test(cells[at])) return static_cast<int>(at);
        }
        return -1;
    }
};

struct failure {
    string why;
};

}  // namespace warm
`;

export const PROGRAM = `#include "warm.h"

namespace {

class counter : public warm::sink {
public:
    void put(char c) override { sum_ += static_cast<unsigned char>(c); }
    long sum() const { return sum_; }

private:
    long sum_ = 0;
};

struct scene {
    warm::string name;
    int choices[3];
};

constexpr warm::table<int, 4> steps{{1, 2, 3, 5}};
static_assert(steps.count() == 4);

warm::kind classify(char c) {
    if (c >= '0' && c <= '9') return warm::kind::number;
    if (c == '\\0') return warm::kind::end;
    return warm::kind::word;
}

int play(const scene& at, int choice) {
    switch (choice) {
    case 1: return at.choices[0];
    case 2: return at.choices[1];
    case 3: return at.choices[2];
    default: throw warm::failure{"no such choice"};
    }
}

}  // namespace

int main(int argc, char** argv) {
    counter out;
    warm::stream<counter> shown(out);
    const scene wharf{"wharf", {2, 0, 1}};
    auto [name, choices] = wharf;
    int where = 0;
    try {
        for (int turn = 1; turn <= argc + 3; ++turn) {
            where = play(wharf, turn);
            shown.print(name, ':', static_cast<long>(where), '\\n');
        }
    } catch (const warm::failure& failure) {
        shown << failure.why << '\\n';
    }
    const warm::string greeting = warm::string("hello, ") + warm::string(argv[0]);
    const int found = steps.find([&](int step) { return step > where; });
    const auto first = classify(greeting[0]);
    return (greeting == name || first == warm::kind::end) ? found + choices[0] : static_cast<int>(out.sum() % 7);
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
    // Twice: the browser optimises the code that runs most once it has run a while.
    await warmUp(runClang, manifest);
    postMessage({type: 'warmed', ...await warmUp(runClang, manifest)});
  };
}
