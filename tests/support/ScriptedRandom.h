/*
 * Feeds tests a queue of chosen numbers, first in, first out.
 */
#pragma once

#include "RandomSource.h"

#include <deque>

// Hands out the numbers it was given, then 0.
class ScriptedRandom final : public RandomSource
{
public:
    explicit ScriptedRandom(std::deque<double> values = {}) : m_values(std::move(values)) {}
    void push(double v) { m_values.push_back(v); }
    double next() override
    {
        // Checked first because front() on an empty deque is undefined behaviour.
        if (m_values.empty())
            return 0.0;
        const double v = m_values.front();
        m_values.pop_front();
        return v;
    }

private:
    std::deque<double> m_values;
};
