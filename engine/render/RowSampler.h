#pragma once
#include <cstddef>
#include <cstdint>

namespace ck {

/// The code that samples transformed rows: the vector unit's or plain C. Every path gives the
/// same bytes; the plain one exists for machines without a vector unit and so that tests can
/// hold the vector paths to it.
enum class SamplerPath { Vector, PlainC };

/// The vector code `Vector` runs: on x86-64 AVX2 where the CPU has it, else SSE2; NEON on ARM.
enum class VectorUnit { Avx2, Sse2, Neon, None };

/// The path in use. Starts as `Vector` where the build has one, or `PlainC` when the
/// environment variable CK_SAMPLER is "plain-c" (or the build has no vector path).
SamplerPath samplerPath();
/// Forces a path (tests, benchmarks); `Vector` falls back to plain C where the build has none.
void setSamplerPath(SamplerPath path);

/// The unit `Vector` runs. Starts as the best this machine has, or SSE2 when CK_SAMPLER is
/// "sse2" (so tests can hold the SSE2 code to plain C on an AVX2 machine).
VectorUnit vectorUnit();
/// Whether this build on this machine can run `unit` (`None` always can).
bool vectorUnitAvailable(VectorUnit unit);
/// Makes `Vector` run `unit`; false (and nothing changed) when it is not available.
bool setVectorUnit(VectorUnit unit);
/// "AVX2", "SSE2", "NEON" or "plain C".
const char* vectorUnitName(VectorUnit unit);
/// The name of what `Vector` runs now.
const char* vectorSamplerName();
/// Logs once, as a warning, a CK_SAMPLER that names no sampler of this machine (the
/// compositor calls it when it is made: a program that draws nothing says nothing).
void reportSamplerChoice();

/// Whether the code `Vector` runs now draws upright scaled rows faster than pixman's own bilinear
/// path, so callers may give it those too: AVX2 does, and SSE2 in the browser (where pixman has
/// no vector code); otherwise SSE2, NEON and plain C (the same bytes, more slowly than pixman's
/// own vector code) leave them to pixman.
bool samplerTakesUprightRows();

/// How sampled pixels meet the target row.
enum class RowBlend {
    Over, ///< premultiplied source over the target, as pixman's OVER
    Add   ///< saturating addition, as pixman's ADD
};

/// One target row of a transformed image: where the first pixel's centre samples the texture
/// and the step per pixel, in 16.16 texture pixels (pixman's fixed point).
struct RowSpan {
    const uint32_t* bits = nullptr; ///< premultiplied ARGB, rows of `width` pixels
    int width = 0, height = 0;
    int32_t fx = 0, fy = 0, dx = 0, dy = 0;
    int count = 0;
};

/// How the texture is read: the edge rule and whether only alpha counts.
struct RowSampling {
    /// Outside the image: the edge texels extended (pixman's PAD) instead of transparent.
    bool pad = false;
    /// Draw the premultiplied `color` through the sampled alpha instead of the sampled colours.
    bool colorize = false;
    uint32_t color = 0;
    /// Source alpha scale (a solid mask's alpha in pixman terms); 255 leaves it.
    uint8_t opacity = 255;
};

/// Samples `span` bilinearly exactly as pixman's bilinear filter does (7-bit weights, the same
/// truncation), optionally colorizes and scales by `opacity` with pixman's rounding, and blends
/// the result into `target[0 .. count)` as pixman's combiner would: the bytes are pixman's.
void sampleRowInto(const RowSpan& span, const RowSampling& sampling, RowBlend blend,
                   uint32_t* target);

/// `rows` upright rows (`span.dy` 0) one below another: row r samples from
/// (span.fx, span.fy + r fyStep) and is blended into `target + r stride`. The bytes of
/// `sampleRowInto` on each row; the vector units blend each texture row once for all the rows
/// that read it.
void sampleUprightRowsInto(const RowSpan& span, int32_t fyStep, int rows,
                           const RowSampling& sampling, RowBlend blend, uint32_t* target,
                           ptrdiff_t stride);

} // namespace ck
