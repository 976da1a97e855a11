// CPU time per pixel of upright rows drawn many at once against row by row, on the vector unit
// and on plain C: built by time-upright-rows-arm64.sh for aarch64 and run under qemu, where
// the figures only say that nothing went badly wrong (an emulator's timing is not a machine's).
// `count BLOCK WAY DRAWS` draws one block DRAWS times and prints nothing, for the script to
// count the guest instructions that takes (WAY: 0 many rows at once, 1 row by row, 2 plain C).
#include "tests/render/RowSamplerCases.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

struct Block {
    const char* what;
    int width, height;
    double scale; // texture pixels per target pixel
    int count, rows;
    ck::RowSampling how;
    ck::RowBlend blend;
};

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The median of several runs' nanoseconds a pixel.
template <class Draw> double nsPerPixel(const Block& b, Draw draw) {
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        const double start = cpuSeconds();
        constexpr int kRepeats = 20;
        for (int k = 0; k < kRepeats; ++k)
            draw();
        runs.push_back((cpuSeconds() - start) * 1e9 / (double(b.count) * b.rows * kRepeats));
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    using namespace ck;
    const bool counting = argc == 5 && std::string(argv[1]) == "count";
    const RowSampling particle{true, true, 0xffe0b040u, 200};
    const RowSampling sprite{true, false, 0, 255};
    const Block blocks[] = {
        {"colorized additive particle, enlarged 1.6", 48, 48, 1 / 1.6, 77, 77, particle,
         RowBlend::Add},
        {"padded sprite, enlarged 1.69 (full-HD background)", 113, 64, 1136.0 / 1920, 480, 120,
         sprite, RowBlend::Over},
        {"padded sprite, shrunk 0.6", 300, 200, 1 / 0.6, 180, 120, sprite, RowBlend::Over},
    };
    std::mt19937 random(5);
    for (const Block& b : blocks) {
        if (counting && &b != &blocks[std::atoi(argv[2]) % 3]) continue;
        const std::vector<uint32_t> texels = test::samplerTexels(random, b.width, b.height);
        const int32_t step = int32_t(b.scale * 65536);
        const RowSpan span{texels.data(), b.width, b.height, step / 2, step / 2, step, 0, b.count};
        std::vector<uint32_t> target(size_t(b.count) * b.rows, 0x80402010u);
        auto atOnce = [&] {
            sampleUprightRowsInto(span, step, b.rows, b.how, b.blend, target.data(), b.count);
        };
        auto rowByRow = [&] {
            RowSpan row = span;
            for (int r = 0; r < b.rows; ++r) {
                row.fy = int32_t(uint32_t(span.fy) + uint32_t(step) * uint32_t(r));
                sampleRowInto(row, b.how, b.blend, target.data() + size_t(r) * b.count);
            }
        };
        if (counting) {
            const int way = std::atoi(argv[3]);
            setSamplerPath(way == 2 ? SamplerPath::PlainC : SamplerPath::Vector);
            for (int k = std::atoi(argv[4]); k > 0; --k)
                way == 0 ? atOnce() : rowByRow();
            continue;
        }
        setSamplerPath(SamplerPath::Vector);
        const double vectorAtOnce = nsPerPixel(b, atOnce), vectorRows = nsPerPixel(b, rowByRow);
        setSamplerPath(SamplerPath::PlainC);
        const double plain = nsPerPixel(b, rowByRow);
        std::printf("%s, %d x %d: %s many rows at once %.2f ns a pixel, row by row %.2f; "
                    "plain C %.2f\n",
                    b.what, b.count, b.rows, vectorSamplerName(), vectorAtOnce, vectorRows, plain);
    }
    return 0;
}
