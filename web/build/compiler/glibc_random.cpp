// glibc_random: the C library's rand() and srand() for the web build, drawing the
// same values as the GNU C library does on Linux for the same seed, so a program
// started at a fixed second meets the same mines, snails and armies in the browser.
//
// The generator is the additive feedback generator of 31 words ("TYPE_3"):
//   r[0] = seed (1 when the seed is 0),
//   r[i] = 16807 * r[i-1] mod 2147483647 for i = 1..30,
//   r[i] = r[i-31] for i = 31..33,
//   r[i] = r[i-31] + r[i-3] (mod 2^32) for i >= 34,
// and the k-th value drawn (k = 0, 1, ...) is r[k+344] shifted right by one bit.
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int words = 31;
constexpr int discarded = 310;  // r[34] .. r[343], drawn and thrown away by srand

class AdditiveFeedback {
public:
    explicit AdditiveFeedback(unsigned seed) { reseed(seed); }

    void reseed(unsigned seed)
    {
        std::int32_t word = seed == 0 ? 1 : static_cast<std::int32_t>(seed);
        state_[0] = static_cast<std::uint32_t>(word);
        for (int i = 1; i < words; ++i) {
            // 16807 * word mod (2^31 - 1), without overflow (Schrage's method).
            const std::int32_t high = word / 127773;
            const std::int32_t low = word % 127773;
            word = 16807 * low - 2836 * high;
            if (word < 0) {
                word += 2147483647;
            }
            state_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(word);
        }
        // The ring holds the last 31 words; the next word adds the ones 31 and
        // 3 places back. Words 31..33 copy 0..2, which the first sums reach.
        front_ = 3;
        rear_ = 0;
        for (int i = 0; i < discarded; ++i) {
            next();
        }
    }

    int next()
    {
        state_[front_] += state_[rear_];
        const std::uint32_t result = state_[front_] >> 1;
        front_ = (front_ + 1) % words;
        rear_ = (rear_ + 1) % words;
        return static_cast<int>(result);
    }

private:
    std::array<std::uint32_t, words> state_{};
    std::size_t front_ = 3;
    std::size_t rear_ = 0;
};

AdditiveFeedback& generator()
{
    static AdditiveFeedback shared(1);  // as if srand(1), like the C library
    return shared;
}

}  // namespace

extern "C" void srand(unsigned seed) { generator().reseed(seed); }

extern "C" int rand() { return generator().next(); }
