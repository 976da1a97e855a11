#pragma once
#include "engine/platform/RegularFile.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ck {

/// What tells one version of an asset from another: its size and, where the source knows it,
/// when it was last written (0 when it does not, as inside an APK, which never changes).
struct AssetStamp {
    uint64_t size = 0;
    int64_t modified = 0;
    bool operator==(const AssetStamp&) const = default;
};

/// The one way the game reads its assets (images, sounds, music, particle files, the
/// manifest): every reader asks the asset source in use for a path, never the file system.
/// The default reads with SDL's file reading, which on Android serves relative paths from the
/// APK's assets and absolute ones (the app's own files, such as the saved photo) from disk.
/// A path is what the asset root and a name make ("images/next.png", or
/// "/usr/share/cupcake-kitchen/assets/next.png" when a root was given). Safe from any thread.
class AssetSource {
public:
    virtual ~AssetSource() = default;

    /// The source in use (SdlFileAssetSource until another is set).
    static AssetSource& instance();
    /// Replaces the source in use (null: back to the default). Set it at start-up, before
    /// anything reads, or while nothing does.
    static void setInstance(std::unique_ptr<AssetSource> source);

    /// A stream over the asset's bytes for SDL_image or SDL_mixer (the taker closes it), or
    /// null when the asset cannot be opened.
    virtual SDL_RWops* open(const std::string& path) = 0;
    /// Whether the asset is there, to tell "missing" from "cannot be decoded" in a log line.
    virtual bool exists(const std::string& path);
    /// Why an asset that did not open is not there, for a log line: "missing", or (a file or
    /// folder this program may not read) "cannot be read: Permission denied".
    virtual std::string whyNotThere(const std::string& path);
    /// Whether `dir` can serve as an asset root.
    virtual bool hasFolder(const std::string& dir) = 0;
    /// The asset's stamp, or nothing when it cannot be opened. By default its size.
    virtual std::optional<AssetStamp> stamp(const std::string& path);

    /// The whole asset, or nothing when it cannot be read to its end.
    std::optional<std::string> readAll(const std::string& path);
    /// The whole asset if it is at most `maxBytes` long; otherwise why not (missing, too large,
    /// not a regular file), without reading more than the cap.
    virtual RegularFileRead read(const std::string& path, size_t maxBytes);
};

/// Assets read by SDL_RWFromFile.
class SdlFileAssetSource : public AssetSource {
public:
    SDL_RWops* open(const std::string& path) override;
    bool hasFolder(const std::string& dir) override;
    /// Size and modification time of a file on disk; inside an APK, the size alone.
    std::optional<AssetStamp> stamp(const std::string& path) override;
    /// A file on disk is read only if it is a regular file (a FIFO or a device at an asset's
    /// name would block or stream for ever); a path SDL serves from elsewhere (an APK) as usual.
    RegularFileRead read(const std::string& path, size_t maxBytes) override;
    std::string whyNotThere(const std::string& path) override;
};

} // namespace ck
