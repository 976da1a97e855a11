/*
 * Joins the writable directory and the photo's file name with no separator added, and clears a
 * leftover photo from that place.
 */
#include "app/PhotoFile.h"

#include "app/Assets.h"
#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace ck;

std::string photoPath() {
    return Platform::instance().writablePath() + asset::kPhotoFile;
}

// A file that was never there (ENOENT) is the expected case for a first photo and passes without a
// log line.
void discardStalePhoto(const std::string& path) {
    // unlink removes a link itself, never what it points at.
    if (::unlink(path.c_str()) == 0)
        logf(LogLevel::Error, "PHOTO",
             "[%s] the new photo was not written: the last one is "
             "removed, so the end scene shows an empty frame",
             path.c_str());
    else if (errno != ENOENT)
        logf(LogLevel::Error, "PHOTO",
             "[%s] the new photo was not written, and the last one "
             "cannot be removed: %s",
             path.c_str(), std::strerror(errno));
}
