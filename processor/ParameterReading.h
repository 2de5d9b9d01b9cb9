#pragma once

#include <atomic>
#include <cmath>

/** Audio-thread reads of raw parameter values: never trust the pointer or the number. */
namespace ParameterReading
{
inline float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

/** Missing or non-finite -> default, then clamped to [minimum, maximum]. */
inline float readClampedFloat (const std::atomic<float>* p, float defaultValue, float minimum, float maximum) noexcept
{
    auto v = p != nullptr ? p->load (std::memory_order_relaxed) : defaultValue;
    if (! std::isfinite (v))
        v = defaultValue;
    if (v < minimum)
        return minimum;
    return v < maximum ? v : maximum;
}

/** Nearest index (halves away from zero) within 0..lastIndex; missing or non-finite -> 0. */
inline int readChoiceIndex (const std::atomic<float>* p, int lastIndex) noexcept
{
    auto v = p != nullptr ? p->load (std::memory_order_relaxed) : 0.0f;
    if (! std::isfinite (v))
        return 0;
    if (v <= 0.0f)
        return 0;
    if (v >= (float) lastIndex)
        return lastIndex;
    const auto index = (int) std::lround (v);
    return index > lastIndex ? lastIndex : index;
}

/** Switches are on above 0.5; NaN is off. */
inline bool isSwitchOn (float raw) noexcept { return raw > 0.5f; }
} // namespace ParameterReading
