#include "engine/core/RenderTexture.h"

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"

namespace ck {

RenderTexture::RenderTexture(int width, int height) : m_target(width, height) {}

void RenderTexture::clear(Color4B color) { m_target.clear(color); }

void RenderTexture::draw(const Node& node) {
    AffineTransform worldToTarget{1, 0, 0, -1, 0, double(m_target.height())};
    DrawList list;
    buildDrawList(node, worldToTarget, list);
    Director::instance().compositor().draw(list, m_target);
}

bool RenderTexture::saveToFile(const std::string& fileName) {
    m_path = Platform::instance().writablePath() + fileName;
    bool ok = m_target.texture().savePng(m_path);
    if (!ok) logf(LogLevel::Error, "RENDER", "cannot save render texture to %s", m_path.c_str());
    return ok;
}

} // namespace ck
