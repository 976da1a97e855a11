#pragma once
#include "engine/core/Node.h"
#include "engine/render/Framebuffer.h"

#include <functional>
#include <string>

namespace ck {

/// An off-screen drawing target of a given pixel size. One design unit is one pixel; a node is
/// drawn where it stands in its scene (its ancestors' transforms included).
class RenderTexture {
public:
    RenderTexture(int width, int height);
    void clear(Color4B color);
    /// Draws the node and its visible descendants.
    void draw(const Node& node);
    /// Writes a PNG with alpha into the writable directory; returns success. `path()` then
    /// holds the full path.
    bool saveToFile(const std::string& fileName);
    /// The same, written on a worker thread (the frame goes on); the worker takes the pixels
    /// as they are now, and a later clear or draw here works on a copy. `done` runs on the
    /// main thread with success and the full path. Headless runs wait for the write before
    /// their next frame.
    void saveToFileInBackground(const std::string& fileName,
                                std::function<void(bool, const std::string&)> done = {});
    const std::string& path() const { return m_path; }
    const Texture& texture() const { return m_target.texture(); }

private:
    /// Before drawing again into pixels a worker is still reading: draw into a copy.
    void ownPixels();

    Framebuffer m_target;
    bool m_shared = false;
    std::string m_path;
};

} // namespace ck
