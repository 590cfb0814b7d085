/*
 * Turns one target pixel's exact weights into fixed-point weights for the plan.
 */
#include "imaging/resample/AxisPlan.h"

namespace imaging::resample {

void AppendQuantized(const int64_t* exact, int count, int64_t total, AxisPlan& plan) {
    plan.offset.push_back(static_cast<int>(plan.weights.size()));
    plan.count.push_back(count);
    int64_t running = 0;
    int64_t previous = 0;
    for (int k = 0; k < count; ++k) {
        running += exact[k];
        // Rounds running * kWeightOne / total to the nearest value. Exact {1, 1, 1} with total 3
        // gives running sums 21845, 43691, 65536, so the weights are 21845, 21846, 21845.
        const int64_t rounded = (running * kWeightOne * 2 + total) / (total * 2);
        plan.weights.push_back(static_cast<uint32_t>(rounded - previous));
        previous = rounded;
    }
}

}  // namespace imaging::resample
