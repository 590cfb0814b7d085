#include "imaging/HalftoneStretch.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "imaging/resample/AxisPlan.h"

// On x86-64 the stretch is compiled twice, for AVX2 and for the baseline, and the loader picks
// one; sanitizer builds keep a single version. The row loops are inlined into that one function
// so that they are compiled for its instruction set.
#if defined(__x86_64__) && !defined(VANTORO_NO_CLONES)
#define VANTORO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VANTORO_VECTOR_CLONES
#endif
#define VANTORO_INLINE inline __attribute__((always_inline))

namespace imaging {

namespace {

using resample::AxisPlan;
using resample::kWeightBits;

// The vertical pass keeps value x 256 in 16 bits (at most 65280), so the horizontal sum of
// 2^16-weighted 16-bit values, plus the rounding half, stays below 2^32, and an exact copy comes
// out exact.
constexpr int kMiddleShift = kWeightBits - 8;
constexpr int kFinalShift = kWeightBits + 8;

// The kernel of an axis: the box average when it shrinks (or keeps its size), bilinear when it
// enlarges.
AxisPlan PlanAxis(int sourceSize, int targetSize) {
    return targetSize <= sourceSize ? resample::PlanBoxAverage(sourceSize, targetSize)
                                    : resample::PlanBilinear(sourceSize, targetSize);
}

// sums[i] = w0 * a[i] + w1 * b[i] (add = false) or sums[i] += ... (add = true).
VANTORO_INLINE void AccumulateTwoRows(const uint8_t* a, uint32_t w0, const uint8_t* b, uint32_t w1,
                                      size_t n, bool add, uint32_t* sums) {
    if (add) {
        for (size_t i = 0; i < n; ++i)
            sums[i] += w0 * a[i] + w1 * b[i];
    } else {
        for (size_t i = 0; i < n; ++i)
            sums[i] = w0 * a[i] + w1 * b[i];
    }
}

// sums[i] += w * a[i]: the last row of an odd count.
VANTORO_INLINE void AccumulateRow(const uint8_t* a, uint32_t w, size_t n, uint32_t* sums) {
    for (size_t i = 0; i < n; ++i)
        sums[i] += w * a[i];
}

VANTORO_INLINE void NarrowSums(const uint32_t* sums, size_t n, uint16_t* out) {
    constexpr uint32_t half = 1u << (kMiddleShift - 1);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint16_t>((sums[i] + half) >> kMiddleShift);
}

// The most source rows one target row combines in a single sweep, with the sums kept in
// registers; taller kernels (shrinking more than about 3 times) add rows into a row of sums.
constexpr int kMostSweptRows = 4;

// out[i] = the rounded, narrowed sum of w[k] * rows[k][i] over kRows rows, in one sweep: the
// same sums as accumulating row by row, without storing and reloading them.
template <int kRows>
VANTORO_INLINE void CombineRows(const uint8_t* const* rows, const uint32_t* w, size_t n,
                                uint16_t* __restrict out) {
    constexpr uint32_t half = 1u << (kMiddleShift - 1);
    const uint8_t* __restrict r[kRows];
    uint32_t weight[kRows];
    for (int k = 0; k < kRows; ++k) {
        r[k] = rows[k];
        weight[k] = w[k];
    }
    for (size_t i = 0; i < n; ++i) {
        uint32_t sum = half;
        for (int k = 0; k < kRows; ++k)
            sum += weight[k] * r[k][i];
        out[i] = static_cast<uint16_t>(sum >> kMiddleShift);
    }
}

// Four 32-bit lanes, and four 16-bit ones: GCC's portable vector types, which become SSE
// registers on x86-64. One lane per channel, the fourth one unused.
using Lanes = uint32_t __attribute__((vector_size(16)));
using ShortLanes = uint16_t __attribute__((vector_size(8)));
// Two pixels' lanes side by side: one AVX2 register.
using PairLanes = uint32_t __attribute__((vector_size(32)));
using PairShortLanes = uint16_t __attribute__((vector_size(16)));

// The horizontal kernel laid out for a loop of kTaps steps at every target pixel: each pixel
// reads kTaps source pixels from first[x] on, those past its own count weighted 0. A zero weight
// adds nothing, so the sums are those of the plan itself; a loop of fixed length is unrolled
// and keeps the lanes in registers.
struct FixedTaps {
    int taps = 0;
    std::vector<int> first;
    std::vector<uint32_t> weights;  // taps per target pixel
    // For each pair of target pixels and each tap: the first pixel's weight four times, then
    // the second's four times, ready to multiply the two pixels' lanes in one step.
    std::vector<uint32_t> pairWeights;
};

// The widest kernel laid out with fixed taps; wider ones (shrinking more than about 7 times)
// keep the plan's own loop, where the loop's length matters less than the taps it adds.
constexpr int kMostFixedTaps = 8;

FixedTaps LayOutFixed(const AxisPlan& plan) {
    FixedTaps fixed;
    for (const int count : plan.count)
        fixed.taps = std::max(fixed.taps, count);
    if (fixed.taps > kMostFixedTaps)
        return {};
    fixed.first = plan.first;
    fixed.weights.assign(plan.first.size() * static_cast<size_t>(fixed.taps), 0);
    for (size_t x = 0; x < plan.first.size(); ++x) {
        for (int k = 0; k < plan.count[x]; ++k) {
            fixed.weights[x * static_cast<size_t>(fixed.taps) + static_cast<size_t>(k)] =
                plan.weights[static_cast<size_t>(plan.offset[x] + k)];
        }
    }
    const size_t taps = static_cast<size_t>(fixed.taps);
    const size_t pairs = plan.first.size() / 2;
    fixed.pairWeights.resize(pairs * taps * 8);
    for (size_t pair = 0; pair < pairs; ++pair) {
        for (size_t k = 0; k < taps; ++k) {
            uint32_t* lanes = &fixed.pairWeights[(pair * taps + k) * 8];
            std::fill(lanes, lanes + 4, fixed.weights[(2 * pair) * taps + k]);
            std::fill(lanes + 4, lanes + 8, fixed.weights[(2 * pair + 1) * taps + k]);
        }
    }
    return fixed;
}

template <int kTargetBytes>
VANTORO_INLINE void StoreSum(Lanes sum, uint8_t* out) {
    sum >>= kFinalShift;
    out[0] = static_cast<uint8_t>(sum[0]);
    out[1] = static_cast<uint8_t>(sum[1]);
    out[2] = static_cast<uint8_t>(sum[2]);
    if constexpr (kTargetBytes == 4)
        out[3] = 255;
}

// Averages count pixels of vertically combined values (kSourceChannels each) from p on, weighted
// by w, into one target pixel. Each pixel is read as four values, so a 3-channel row needs one
// value of padding after it.
template <int kSourceChannels, int kTargetBytes>
VANTORO_INLINE void ReducePixel(const uint16_t* p, const uint32_t* w, int count, uint8_t* out) {
    constexpr uint32_t half = 1u << (kFinalShift - 1);
    Lanes sum = {half, half, half, half};
    for (int k = 0; k < count; ++k, p += kSourceChannels) {
        ShortLanes values;
        std::memcpy(&values, p, sizeof values);
        sum += w[k] * __builtin_convertvector(values, Lanes);
    }
    StoreSum<kTargetBytes>(sum, out);
}

// Averages one row of vertically combined values across x, by the plan's own runs.
template <int kSourceChannels, int kTargetBytes>
VANTORO_INLINE void ReduceRow(const uint16_t* middle, const AxisPlan& plan, uint8_t* out) {
    const size_t targetWidth = plan.first.size();
    for (size_t x = 0; x < targetWidth; ++x, out += kTargetBytes) {
        ReducePixel<kSourceChannels, kTargetBytes>(
            middle + static_cast<size_t>(plan.first[x]) * kSourceChannels,
            plan.weights.data() + plan.offset[x], plan.count[x], out);
    }
}

// ReduceRow with kTaps steps at every pixel. The row needs kTaps pixels of padding after it,
// as the last pixels read past its end (with weight 0).
template <int kSourceChannels, int kTargetBytes, int kTaps>
VANTORO_INLINE void ReduceRowFixed(const uint16_t* middle, const FixedTaps& fixed, uint8_t* out) {
    constexpr uint32_t half = 1u << (kFinalShift - 1);
    const size_t targetWidth = fixed.first.size();
    // Two target pixels at a time, each in its half of the lanes.
    const uint32_t* pw = fixed.pairWeights.data();
    size_t x = 0;
    for (; x + 1 < targetWidth; x += 2, out += 2 * kTargetBytes, pw += kTaps * 8) {
        const uint16_t* p0 = middle + static_cast<size_t>(fixed.first[x]) * kSourceChannels;
        const uint16_t* p1 = middle + static_cast<size_t>(fixed.first[x + 1]) * kSourceChannels;
        PairLanes sum = {half, half, half, half, half, half, half, half};
        for (int k = 0; k < kTaps; ++k, p0 += kSourceChannels, p1 += kSourceChannels) {
            ShortLanes a, b;
            std::memcpy(&a, p0, sizeof a);
            std::memcpy(&b, p1, sizeof b);
            const PairShortLanes values = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
            PairLanes weights;
            std::memcpy(&weights, pw + k * 8, sizeof weights);
            sum += weights * __builtin_convertvector(values, PairLanes);
        }
        StoreSum<kTargetBytes>(Lanes{sum[0], sum[1], sum[2], sum[3]}, out);
        StoreSum<kTargetBytes>(Lanes{sum[4], sum[5], sum[6], sum[7]}, out + kTargetBytes);
    }
    // The last pixel of an odd width.
    if (x < targetWidth) {
        ReducePixel<kSourceChannels, kTargetBytes>(
            middle + static_cast<size_t>(fixed.first[x]) * kSourceChannels,
            fixed.weights.data() + x * kTaps, kTaps, out);
    }
}

// ReduceRowFixed for the layout's number of taps, one of kTaps; false when it is none of them.
template <int kSourceChannels, int kTargetBytes, int... kTaps>
VANTORO_INLINE bool ReduceRowWithTaps(std::integer_sequence<int, kTaps...>, const uint16_t* middle,
                                      const FixedTaps& fixed, uint8_t* out) {
    return ((fixed.taps == kTaps &&
             (ReduceRowFixed<kSourceChannels, kTargetBytes, kTaps>(middle, fixed, out), true)) ||
            ...);
}

template <int kSourceChannels, int kTargetBytes>
VANTORO_INLINE void ReduceRowAnyTaps(const uint16_t* middle, const AxisPlan& plan,
                                     const FixedTaps& fixed, uint8_t* out) {
    // 1 to kMostFixedTaps taps in a loop of fixed length, wider kernels by the plan's own loop.
    static_assert(kMostFixedTaps == 8);
    using FixedCounts = std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>;
    if (!ReduceRowWithTaps<kSourceChannels, kTargetBytes>(FixedCounts{}, middle, fixed, out))
        ReduceRow<kSourceChannels, kTargetBytes>(middle, plan, out);
}

bool Inside(const Bitmap& bitmap, const Rect& r) {
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 &&
           int64_t{r.x} + r.width <= bitmap.Width() && int64_t{r.y} + r.height <= bitmap.Height();
}

// Hands out source rows, expanded from the colour table for an 8-bit source.
class SourceRows {
public:
    SourceRows(const Bitmap& source, const Rect& rect) : source_(source), rect_(rect) {
        if (source.Format() == PixelFormat::Indexed8) {
            const size_t full = static_cast<size_t>(source.Width()) * 3;
            for (auto& buffer : expanded_)
                buffer.resize(full);
        }
    }
    int Channels() const { return source_.Format() == PixelFormat::Bgrx32 ? 4 : 3; }
    size_t Bytes() const {
        return static_cast<size_t>(rect_.width) * static_cast<size_t>(Channels());
    }
    // slot (below kMostSweptRows) picks which expansion buffer an 8-bit row goes to, so that
    // that many rows can be in use at once.
    const uint8_t* Row(int y, int slot) {
        const int sourceY = rect_.y + y;
        if (source_.Format() != PixelFormat::Indexed8) {
            return source_.Row(sourceY) +
                   static_cast<size_t>(rect_.x) * static_cast<size_t>(Channels());
        }
        auto& buffer = expanded_[slot];
        ReadRowAsBgr(source_, sourceY, buffer.data());
        return buffer.data() + static_cast<size_t>(rect_.x) * 3;
    }

private:
    const Bitmap& source_;
    Rect rect_;
    std::vector<uint8_t> expanded_[kMostSweptRows];
};

// Combines the count source rows from first on, weighted by w, into one row of middle values.
VANTORO_INLINE void CombineSourceRows(SourceRows& rows, int first, int count, const uint32_t* w,
                                      uint32_t* sums, uint16_t* middle) {
    const size_t n = rows.Bytes();
    if (count <= kMostSweptRows) {
        const uint8_t* picked[kMostSweptRows];
        for (int k = 0; k < count; ++k)
            picked[k] = rows.Row(first + k, k);
        switch (count) {
            case 1:
                return CombineRows<1>(picked, w, n, middle);
            case 2:
                return CombineRows<2>(picked, w, n, middle);
            case 3:
                return CombineRows<3>(picked, w, n, middle);
            default:
                return CombineRows<4>(picked, w, n, middle);
        }
    }
    for (int k = 0; k + 1 < count; k += 2) {
        AccumulateTwoRows(rows.Row(first + k, 0), w[k], rows.Row(first + k + 1, 1), w[k + 1], n,
                          k > 0, sums);
    }
    if (count % 2 != 0)
        AccumulateRow(rows.Row(first + count - 1, 0), w[count - 1], n, sums);
    NarrowSums(sums, n, middle);
}

template <int kSourceChannels, int kTargetBytes>
VANTORO_INLINE void StretchRows(SourceRows& rows, const AxisPlan& across, const AxisPlan& down,
                                Bitmap& target, const Rect& targetRect) {
    const size_t n = rows.Bytes();
    const FixedTaps fixed = LayOutFixed(across);
    std::vector<uint32_t> sums(n);
    // Padding: each pixel is read as four values, and a fixed-tap row reads past its end.
    std::vector<uint16_t> middle(n + 4 + static_cast<size_t>(kMostFixedTaps) * kSourceChannels);
    for (int y = 0; y < targetRect.height; ++y) {
        const auto row = static_cast<size_t>(y);
        CombineSourceRows(rows, down.first[row], down.count[row],
                          down.weights.data() + down.offset[row], sums.data(), middle.data());
        uint8_t* out = target.Row(targetRect.y + y) +
                       static_cast<size_t>(targetRect.x) * static_cast<size_t>(kTargetBytes);
        ReduceRowAnyTaps<kSourceChannels, kTargetBytes>(middle.data(), across, fixed, out);
    }
}

VANTORO_VECTOR_CLONES
void StretchAllRows(SourceRows& rows, const AxisPlan& across, const AxisPlan& down, Bitmap& target,
                    const Rect& targetRect) {
    const bool wideTarget = target.Format() == PixelFormat::Bgrx32;
    if (rows.Channels() == 4) {
        if (wideTarget) {
            StretchRows<4, 4>(rows, across, down, target, targetRect);
        } else {
            StretchRows<4, 3>(rows, across, down, target, targetRect);
        }
    } else if (wideTarget) {
        StretchRows<3, 4>(rows, across, down, target, targetRect);
    } else {
        StretchRows<3, 3>(rows, across, down, target, targetRect);
    }
}

}  // namespace

Result StretchHalftone(const Bitmap& source, Rect sourceRect, Bitmap& target, Rect targetRect) {
    if (target.Format() == PixelFormat::Indexed8)
        return {Reason::IndexedTarget};
    if (!Inside(source, sourceRect) || !Inside(target, targetRect))
        return {Reason::OutsideBitmap};
    if (targetRect.width == 0 || targetRect.height == 0)
        return {};
    if (sourceRect.width == 0 || sourceRect.height == 0)
        return {};

    const AxisPlan across = PlanAxis(sourceRect.width, targetRect.width);
    const AxisPlan down = PlanAxis(sourceRect.height, targetRect.height);
    SourceRows rows(source, sourceRect);
    StretchAllRows(rows, across, down, target, targetRect);
    return {};
}

NewBitmap StretchWhole(const Bitmap& source, int width, int height) {
    if (width <= 0 || height <= 0)
        return {nullptr, {Reason::BadSize}};
    NewBitmap stretched = Bitmap::Create(width, height, PixelFormat::Bgrx32);
    if (stretched.bitmap) {
        // Both rectangles are whole bitmaps and the target is 32-bit: this cannot fail.
        (void)StretchHalftone(source, {0, 0, source.Width(), source.Height()}, *stretched.bitmap,
                              {0, 0, width, height});
    }
    return stretched;
}

NewBitmap StretchToFit(const Bitmap& source, int boxWidth, int boxHeight) {
    const Size size = FitInside(boxWidth, boxHeight, source.Width(), source.Height());
    return StretchWhole(source, size.width, size.height);
}

}  // namespace imaging
