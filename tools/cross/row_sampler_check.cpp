// The row sampler's vector path against its plain C path (single rows, and upright rows many at
// once), with nothing but the sampler: built by check-row-sampler-arm64.sh for aarch64 (NEON)
// and run under qemu, and by check-row-sampler-wasm.sh for WebAssembly and run under Node, where
// the engine's other libraries are not installed. Prints the first difference; exit 1 when
// there is one.
#include "tests/render/RowSamplerCases.h"

#include <cstdio>

int main() {
    std::string failure;
    bool same = ck::test::vectorMatchesPlainC(11, 4000, failure) &&
                ck::test::uprightRowsMatchPlainC(13, 300, failure);
    std::printf("row sampler, %s against plain C: %s; upright scaled rows drawn by %s\n",
                ck::vectorSamplerName(), same ? "the same bytes" : failure.c_str(),
                ck::samplerTakesUprightRows() ? "the sampler" : "pixman");
    return same ? 0 : 1;
}
