// CPU time per pixel of upright rows drawn many at once against row by row, on the vector unit
// and on plain C: built by time-upright-rows-arm64.sh for aarch64 and run under qemu, where
// the figures only say that nothing went badly wrong (an emulator's timing is not a machine's).
// Built with CK_WITH_PIXMAN (and pixman), the sprites also through pixman's own bilinear path,
// as the compositor draws moving upright sprites the sampler does not take. `count BLOCK WAY
// DRAWS` draws one block DRAWS times one way (in the order `ways BLOCK` lists them, after the
// block's pixels and name) and prints nothing, for the script to count the guest instructions
// that takes.
#include "tests/render/RowSamplerCases.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#if defined(CK_WITH_PIXMAN)
#include <pixman.h>
#endif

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

#if defined(CK_WITH_PIXMAN)
// The block drawn by pixman: the texture scaled by its transform, bilinear, padded.
struct PixmanDraw {
    pixman_image_t *source, *target;
    pixman_op_t op;
    int width, height;
    PixmanDraw(const Block& b, std::vector<uint32_t>& texels, std::vector<uint32_t>& into)
        : source(pixman_image_create_bits(PIXMAN_a8r8g8b8, b.width, b.height, texels.data(),
                                          b.width * 4)),
          target(
              pixman_image_create_bits(PIXMAN_a8r8g8b8, b.count, b.rows, into.data(), b.count * 4)),
          op(b.blend == ck::RowBlend::Add ? PIXMAN_OP_ADD : PIXMAN_OP_OVER), width(b.count),
          height(b.rows) {
        pixman_transform_t t;
        const pixman_fixed_t scale = pixman_double_to_fixed(b.scale);
        pixman_transform_init_scale(&t, scale, scale);
        pixman_image_set_transform(source, &t);
        pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    }
    PixmanDraw(const PixmanDraw&) = delete;
    ~PixmanDraw() {
        pixman_image_unref(source);
        pixman_image_unref(target);
    }
    void operator()() const {
        pixman_image_composite32(op, source, nullptr, target, 0, 0, 0, 0, 0, 0, width, height);
    }
};
#endif

} // namespace

int main(int argc, char** argv) {
    using namespace ck;
    const bool counting = argc == 5 && std::string(argv[1]) == "count";
    const bool naming = argc == 3 && std::string(argv[1]) == "ways";
    const RowSampling particle{true, true, 0xffe0b040u, 200};
    const RowSampling sprite{true, false, 0, 255};
    const Block blocks[] = {
        {"colorized additive particle, enlarged 1.6", 48, 48, 1 / 1.6, 77, 77, particle,
         RowBlend::Add},
        {"padded sprite, enlarged 1.69", 300, 80, 1 / 1.69, 480, 120, sprite, RowBlend::Over},
        {"padded sprite, shrunk 0.6", 300, 200, 1 / 0.6, 180, 120, sprite, RowBlend::Over},
    };
    for (int k = 0; k < 3; ++k) {
        const Block& b = blocks[k];
        if ((counting || naming) && k != std::atoi(argv[2])) continue;
        std::mt19937 random(5 + unsigned(k));
        std::vector<uint32_t> texels = test::samplerTexels(random, b.width, b.height);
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
        struct Way {
            std::string name;
            SamplerPath path;
            std::function<void()> draw;
        };
        std::vector<Way> ways = {
            {std::string(vectorSamplerName()) + " many rows at once", SamplerPath::Vector, atOnce},
            {std::string(vectorSamplerName()) + " row by row", SamplerPath::Vector, rowByRow},
            {"plain C", SamplerPath::PlainC, rowByRow}};
#if defined(CK_WITH_PIXMAN)
        // Pixman cannot colorize: the compositor gives such rows to the sampler always.
        PixmanDraw pixman(b, texels, target);
        if (!b.how.colorize) ways.push_back({"pixman", SamplerPath::PlainC, std::ref(pixman)});
#endif
        if (naming) {
            std::printf("%d %s\n", b.count * b.rows, b.what);
            for (const Way& way : ways)
                std::printf("%s\n", way.name.c_str());
            continue;
        }
        if (counting) {
            const size_t way = size_t(std::atoi(argv[3]));
            if (way >= ways.size()) return 2;
            setSamplerPath(ways[way].path);
            for (int n = std::atoi(argv[4]); n > 0; --n)
                ways[way].draw();
            continue;
        }
        std::string line = std::string(b.what) + ", " + std::to_string(b.count) + " x " +
                           std::to_string(b.rows) + ", CPU ns a pixel:";
        for (const Way& way : ways) {
            setSamplerPath(way.path);
            char figure[96];
            std::snprintf(figure, sizeof figure, " %s %.2f;", way.name.c_str(),
                          nsPerPixel(b, way.draw));
            line += figure;
        }
        line.pop_back();
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
