#pragma once
#include <string>

namespace ck {

/// Where pictures go: $XDG_PICTURES_DIR, else XDG_PICTURES_DIR of the user's user-dirs.dirs
/// ($XDG_CONFIG_HOME, else ~/.config), else ~/Pictures. Empty when no home folder is known.
std::string picturesFolder();
/// XDG_PICTURES_DIR from the text of a user-dirs.dirs file, "$HOME/" expanded to `home`;
/// empty when the file does not set it to an absolute or $HOME-relative folder.
std::string userDirsPictures(const std::string& text, const std::string& home);

} // namespace ck
