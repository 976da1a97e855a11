#pragma once

/// Starts decoding every picture of the asset manifest in the background, so no scene pays for
/// its images on the frame that builds it. Called at launch and after the texture cache is
/// emptied for the photo.
void preloadGameImages();
