#include "engine/core/RenderTexture.h"

#include "engine/core/Director.h"
#include "engine/core/DrawOrder.h"
#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"

namespace ck {

RenderTexture::RenderTexture(int width, int height) : m_target(width, height) {}

void RenderTexture::ownPixels() {
    if (!m_shared) return;
    const Texture& src = m_target.texture();
    m_target = Framebuffer(std::make_shared<Texture>(
        src.width(), src.height(),
        std::vector<uint32_t>(src.pixels(), src.pixels() + size_t(src.width()) * src.height())));
    m_shared = false;
}

void RenderTexture::clear(Color4B color) {
    ownPixels();
    m_target.clear(color);
}

void RenderTexture::draw(const Node& node) {
    ownPixels();
    AffineTransform worldToTarget{1, 0, 0, -1, 0, double(m_target.height())};
    DrawList list;
    buildDrawList(node, worldToTarget, {0, 0, m_target.width(), m_target.height()}, list);
    Director::instance().compositor().draw(list, m_target);
}

bool RenderTexture::saveToFile(const std::string& fileName) {
    m_path = Platform::instance().writablePath() + fileName;
    bool ok = m_target.texture().savePng(m_path);
    if (!ok) logf(LogLevel::Error, "RENDER", "cannot save render texture to %s", m_path.c_str());
    return ok;
}

void RenderTexture::saveToFileInBackground(const std::string& fileName,
                                           std::function<void(bool, const std::string&)> done) {
    m_path = Platform::instance().writablePath() + fileName;
    // No copy: a photo frame cannot spare the time, and a render texture is seldom drawn
    // into again once saved.
    std::shared_ptr<const Texture> pixels = m_target.shared();
    m_shared = true;
    // Fast to write, since the picture is awaited (the end scene shows it a second later).
    Director::instance().pngWriter().write(std::move(pixels), m_path, std::move(done), "RENDER",
                                           "cannot save render texture to " + m_path,
                                           PngSpeed::Fast);
}

} // namespace ck
