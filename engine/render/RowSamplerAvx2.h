#pragma once
// The row sampler's AVX2 code, built into the baseline x86-64 program and run only where the
// CPU has AVX2 (RowSampler.cpp decides).
#include "engine/render/RowSampler.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#define CK_SAMPLER_AVX2 1

namespace ck::detail {

/// `sampleRowInto` eight pixels a step, edges included; the same bytes as the plain C path.
/// Call only where `__builtin_cpu_supports("avx2")`.
void sampleRowAvx2(const RowSpan& span, const RowSampling& sampling, RowBlend blend,
                   uint32_t* target);

/// `sampleUprightRowsInto` on AVX2, or false (nothing drawn) where the rows' x sums wrap.
bool sampleUprightRowsAvx2(const RowSpan& span, int32_t fyStep, int rows,
                           const RowSampling& sampling, RowBlend blend, uint32_t* target,
                           ptrdiff_t stride);

} // namespace ck::detail

#endif
