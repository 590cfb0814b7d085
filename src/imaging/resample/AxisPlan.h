// The weights one axis of the halftone stretch uses: for each target pixel, the run of source
// pixels it reads and how much each counts. The kernels below fill it; the stretch's row loops
// only read it.
#pragma once

#include <cstdint>
#include <vector>

namespace imaging::resample {

/// Weights of one axis are fixed point: those of one target pixel sum to exactly kWeightOne.
inline constexpr int kWeightBits = 16;
inline constexpr uint32_t kWeightOne = 1u << kWeightBits;

/// For target index j: the source pixels first[j] .. first[j] + count[j] - 1, weighted by
/// weights[offset[j]] onwards.
struct AxisPlan {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;
    std::vector<uint32_t> weights;
};

/// Appends one target pixel's weights to plan: exact integer weights (summing to total) turned
/// into kWeightOne-based ones. Each running sum is rounded, so the weights sum to exactly
/// kWeightOne and no partial sum is off by more than a half.
void AppendQuantized(const int64_t* exact, int count, int64_t total, AxisPlan& plan);

/// The box-average kernel, for shrinking (targetSize <= sourceSize); see BoxAverage.cpp.
[[nodiscard]] AxisPlan PlanBoxAverage(int sourceSize, int targetSize);

/// The bilinear kernel, for enlarging (targetSize > sourceSize); see Bilinear.cpp.
[[nodiscard]] AxisPlan PlanBilinear(int sourceSize, int targetSize);

}  // namespace imaging::resample
