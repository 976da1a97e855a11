#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace ck {

class Texture;

/// Stretches a frame into a window surface of another size the way `SDL_BlitScaled` does (each
/// window pixel takes the frame pixel SDL's nearest-pixel stretch gives it, byte for byte), but
/// only where the frame changed, with vector code where the CPU has it. The column and row
/// maps are read once per size from SDL itself, by stretching a frame of coordinates, so the
/// pixels are SDL's whatever its version.
class FrameStretch {
public:
    /// Ready for frames of `frameW` × `frameH` into 32-bit surfaces of `surface`'s size and
    /// format; false when SDL does not stretch between them as a plain copy of pixels (then the
    /// caller stretches with SDL).
    bool fit(int frameW, int frameH, const SDL_Surface& surface);
    /// Stretches frame pixels [x, x + w) × [y, y + h) into `surface` (the size and format
    /// `fit` was given) and returns the window rectangle that shows them (empty: none does).
    SDL_Rect stretch(const Texture& frame, int x, int y, int w, int h, SDL_Surface& surface) const;

private:
    // The first window column (row) whose frame column (row) is at least `v`.
    static int firstAtLeast(const std::vector<int32_t>& map, int v);

    int m_frameW = 0, m_frameH = 0, m_surfaceW = 0, m_surfaceH = 0;
    uint32_t m_format = 0;
    bool m_fitted = false;
    bool m_doubledWidth = false;              // window column i shows frame column i / 2
    std::vector<int32_t> m_columns, m_rows;   // window column (row) -> frame column (row)
    uint32_t m_keep = 0xffffffffu, m_set = 0; // what SDL's blit makes of the top byte
};

} // namespace ck
