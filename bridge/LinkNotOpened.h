#pragma once
#include <string>

/// What a parent sees when a link they passed the gate for cannot be opened (no browser, no
/// mail program, no network on the host): a little picture of a broken link with a cross pops
/// up over the running scene and fades away by itself, without a word, so a child who got
/// there is told nothing. Touches pass on to the scene.
namespace LinkNotOpened {
constexpr const char* kName = "linkNotOpened";
constexpr const char* kPicture = "link_not_opened.png";
constexpr double kSeconds = 2.5;
/// `url` is what could not be opened (the platform's log line names it and why).
void show(const std::string& url);
/// Opens `url` through the platform; when it cannot be opened, shows the picture. The one way
/// the game opens a link after the parent's gate.
bool open(const std::string& url);
} // namespace LinkNotOpened
