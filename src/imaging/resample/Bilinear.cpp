// Bilinear: the kernel of an enlarging axis.
//
// Each target pixel takes the two source pixels whose centres lie on either side of its own
// centre, weighted by how near each is (linear interpolation). Pixel centres are aligned: the
// centre of target pixel j lies at source coordinate ((2j + 1) * sourceSize - targetSize) /
// (2 * targetSize). A centre before the first source centre or after the last one takes that
// edge pixel alone (the edges are clamped).

#include <algorithm>

#include "imaging/resample/AxisPlan.h"

namespace imaging::resample {

AxisPlan PlanBilinear(int sourceSize, int targetSize) {
    AxisPlan plan;
    plan.first.reserve(static_cast<size_t>(targetSize));
    const int64_t s = sourceSize;
    const int64_t t = targetSize;
    for (int64_t j = 0; j < t; ++j) {
        const int64_t numerator = (2 * j + 1) * s - t;
        const int64_t denominator = 2 * t;
        const int64_t below = numerator <= 0 ? 0 : numerator / denominator;
        const int64_t fraction = numerator <= 0 ? 0 : numerator % denominator;
        if (below >= s - 1 || fraction == 0) {
            const int64_t whole[1] = {1};
            plan.first.push_back(static_cast<int>(std::min(below, s - 1)));
            AppendQuantized(whole, 1, 1, plan);
        } else {
            const int64_t pair[2] = {denominator - fraction, fraction};
            plan.first.push_back(static_cast<int>(below));
            AppendQuantized(pair, 2, denominator, plan);
        }
    }
    return plan;
}

}  // namespace imaging::resample
