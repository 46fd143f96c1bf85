#pragma once

#include <cstdint>
#include <random>

// A uniform generator of numbers in [0, 1). The clock's own generator starts from a fixed seed, so every run
// draws the same sequence.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

class FixedStartRandom final : public RandomSource
{
public:
    double next() override
    {
        // 53 random bits over 2^53: uniform in [0, 1) and never 1.
        return double(m_engine() >> 11) * 0x1.0p-53;
    }

private:
    std::mt19937_64 m_engine{20070123u};
};
