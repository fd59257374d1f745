#pragma once
// A small seeded generator with its own distributions, so that the demo data are the same on every
// run, compiler and platform (the standard library's distributions are not specified bit for bit).

#include <cstdint>
#include <iterator>

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // An independent stream for one purpose (stream) and one object (index) of a seeded run, so
    // that each table and each article draws the same numbers whatever was drawn elsewhere.
    static Random forKey(std::uint64_t seed, std::uint64_t stream, std::uint64_t index = 0)
    {
        return Random(mix(seed ^ mix(stream * 0x9E3779B97F4A7C15ULL + mix(index + 0x632BE59BD9B4E019ULL))));
    }

    // SplitMix64.
    std::uint64_t next()
    {
        state_ += 0x9E3779B97F4A7C15ULL;
        return mix(state_);
    }

    // Uniform in [low, high], both included.
    long long between(long long low, long long high)
    {
        const auto range = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<long long>(next() % range);
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    double uniform(double low, double high) { return low + (high - low) * unit(); }

    bool chance(double probability) { return unit() < probability; }

    template <typename Container> const auto& pick(const Container& values)
    {
        return values[static_cast<std::size_t>(between(0, static_cast<long long>(std::size(values)) - 1))];
    }

private:
    static std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};
