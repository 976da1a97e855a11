/*
 * Reads the launch options to tell whether strict-recipe was given.
 */
#include "levels/Guidance.h"

#include "engine/platform/LaunchOptions.h"

namespace guidance {

bool strictRecipe() {
    return ck::LaunchOptions::instance().has(kStrictRecipeOption);
}

} // namespace guidance
