#pragma once
// The random numbers of the pile and project simulators: splitmix64, plain integer
// arithmetic, so the same seed gives the same files on every platform and library version.

#include <cstdint>

namespace vardex::pilesim {

// splitmix64's finaliser of x plus its increment: a seed or a counter spread over all bits.
inline std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() { return mix(m_state += 0x632BE59BD9B4E019ull); }
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Uniform integer in [lo, hi].
    int integer(int lo, int hi) {
        return lo + int(next() % std::uint64_t(std::int64_t(hi) - lo + 1));
    }

private:
    std::uint64_t m_state;
};

} // namespace vardex::pilesim
