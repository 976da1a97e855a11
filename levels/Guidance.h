#pragma once

/// How the levels guide the child. By default the hint hand never stops: whenever the child
/// has made no progress for a while it comes back (with the circle where the step needs it),
/// every glide ends inside its drop target, and a mixer held still in the bowl keeps mixing.
/// `--strict-recipe` restores the recipe's own hints (times and positions) and move-only
/// mixing exactly, for scripted comparisons with the recipe.
namespace guidance {

/// The launch option that turns the recipe's own guidance back on.
inline constexpr const char* kStrictRecipeOption = "strict-recipe";
/// Seconds without progress after which the hint shows again.
inline constexpr double kIdleHintSeconds = 5.0;
/// Holding the mixer still in the bowl mixes one step this often: the rate of gentle stirring,
/// a move each frame at 60 frames a second.
inline constexpr double kStillMixInterval = 1.0 / 60;
/// The mixer counts as held still once no move has come for this long (three frames, so a
/// finger that moves every frame never mixes twice in one).
inline constexpr double kStillAfter = 3.0 / 60;

/// Whether this run asked for `--strict-recipe`.
bool strictRecipe();

} // namespace guidance
