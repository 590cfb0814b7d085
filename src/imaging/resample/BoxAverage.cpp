// Box average: the kernel of a shrinking axis.
//
// Each target pixel covers an interval of sourceSize / targetSize source pixels, and its value
// is the area-weighted average of the source pixels under that interval: whole pixels count in
// full, the two at its ends by the share they overlap it. This is the halftone stretch's
// "average colour of the source pixels it covers", and gives no aliasing at any factor.
//
// Measured in units of 1 / targetSize source pixels, target pixel j covers
// [j * sourceSize, (j + 1) * sourceSize) and source pixel i covers [i * targetSize,
// (i + 1) * targetSize), so every overlap is a whole number and the weights are exact before
// they are turned into fixed point.

#include <algorithm>

#include "imaging/resample/AxisPlan.h"

namespace imaging::resample {

AxisPlan PlanBoxAverage(int sourceSize, int targetSize) {
    AxisPlan plan;
    plan.first.reserve(static_cast<size_t>(targetSize));
    const int64_t s = sourceSize;
    const int64_t t = targetSize;
    std::vector<int64_t> exact;
    for (int64_t j = 0; j < t; ++j) {
        exact.clear();
        const int64_t low = j * s;
        const int64_t high = low + s;
        const int64_t first = low / t;
        const int64_t last = (high - 1) / t;
        for (int64_t i = first; i <= last; ++i)
            exact.push_back(std::min(high, (i + 1) * t) - std::max(low, i * t));
        plan.first.push_back(static_cast<int>(first));
        AppendQuantized(exact.data(), static_cast<int>(exact.size()), s, plan);
    }
    return plan;
}

}  // namespace imaging::resample
