#pragma once

// The dry-mix heap Level 1's spoon stirs up is the one Level 3's bowl starts with: one size.
namespace dry_mix_heap {
/// Each swing of Level 1's spoon grows the heap by this much.
inline constexpr float kGrowthPerSwing = 0.047f;
/// Twenty swings fill Level 1's bar (5 a swing).
inline constexpr int kSwingsToFill = 20;
/// The heap's scale when Level 1 is done, and in Level 3's bowl.
inline constexpr float kFinalScale = kGrowthPerSwing * kSwingsToFill;
} // namespace dry_mix_heap
