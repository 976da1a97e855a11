#pragma once
// The many-upright-rows sampler on 64-bit ARM's NEON, beside the NEON code of RowSampler.cpp
// (which decides when it runs).
#include "engine/render/RowSampler.h"

#include <cstddef>
#include <cstdint>

#if defined(__aarch64__) && defined(__ARM_NEON)
#define CK_UPRIGHT_NEON 1

namespace ck::detail {

/// `sampleUprightRowsInto` four pixels a step on NEON, the same bytes as the plain C path; false
/// (nothing drawn) where the rows are not upright or their x sums wrap.
bool sampleUprightRowsNeon(const RowSpan& span, int32_t fyStep, int rows,
                           const RowSampling& sampling, RowBlend blend, uint32_t* target,
                           ptrdiff_t stride);

} // namespace ck::detail

#endif
