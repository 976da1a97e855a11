#pragma once
#include <string>
#include <vector>

/// Starts decoding every picture of the asset manifest in the background, so no scene pays for
/// its images on the frame that builds it. Called at launch and after the texture cache is
/// emptied for the photo.
/// `first` is decoded before the rest (what the next scene shows).
void preloadGameImages(const std::vector<std::string>& first = {});
