#include "engine/core/Director.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Trace.h"

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <thread>

namespace ck {
namespace {

struct OrderedNode {
    const Node* node;
    float globalZ;
    size_t seq;
};

// Tree order: children below zero before their parent, then the parent, then the rest.
void walk(const Node& n, bool visibleOnly, std::vector<OrderedNode>& out) {
    if (visibleOnly && !n.isVisible()) return;
    const auto& kids = n.getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        walk(*kids[i], visibleOnly, out);
    out.push_back({&n, n.getGlobalZOrder(), out.size()});
    for (; i < kids.size(); ++i)
        walk(*kids[i], visibleOnly, out);
}

void sortByGlobalZ(std::vector<OrderedNode>& v) {
    std::stable_sort(v.begin(), v.end(), [](const OrderedNode& a, const OrderedNode& b) {
        return a.globalZ < b.globalZ;
    });
}

} // namespace

void buildDrawList(const Node& root, const AffineTransform& worldToTarget, DrawList& out) {
    std::vector<OrderedNode> order;
    walk(root, true, order);
    sortByGlobalZ(order);
    AffineTransform base = worldToTarget;
    if (const Node* p = root.getParent()) base = base * p->nodeToWorldTransform();
    for (const OrderedNode& o : order) {
        // Each node's transform up to the root is recomputed; trees here are small.
        AffineTransform t = o.node->nodeToParentTransform();
        for (const Node* p = o.node->getParent(); p && o.node != &root; p = p->getParent()) {
            t = p->nodeToParentTransform() * t;
            if (p == &root) break;
        }
        o.node->draw(out, base * t);
    }
}

std::vector<Node*> nodesInDrawOrder(Node& root) {
    std::vector<OrderedNode> order;
    walk(root, false, order);
    sortByGlobalZ(order);
    std::vector<Node*> nodes;
    nodes.reserve(order.size());
    for (auto& o : order)
        nodes.push_back(const_cast<Node*>(o.node));
    return nodes;
}

Director& Director::instance() {
    static Director director;
    return director;
}

Director::Director() = default;

void Director::setDesignResolutionSize(Size size, ResolutionPolicy) {
    m_designSize = size;
}

void Director::setFrameSize(Size pixels) {
    m_frameSize = pixels;
}

Vec2 Director::windowToDesign(Vec2 px) const {
    float w = m_frameSize.width > 0 ? m_frameSize.width : 1;
    float h = m_frameSize.height > 0 ? m_frameSize.height : 1;
    return {px.x * m_designSize.width / w, (h - px.y) * m_designSize.height / h};
}

void Director::createView(const std::string& name) {
    m_hasView = true;
    m_viewName = name;
}

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    replaceScene(std::move(scene));
}

void Director::replaceScene(std::unique_ptr<Scene> scene) {
    replaceSceneWithFade(std::move(scene), 0);
}

void Director::replaceSceneWithFade(std::unique_ptr<Scene> scene, double seconds) {
    if (!scene) return;
    // A scene asked for earlier in this frame is dropped, but not in the middle of the caller.
    if (m_pending) m_graveyard.push_back(std::move(m_pending));
    m_pending = std::move(scene);
    m_pendingFade = seconds > 0 ? seconds : 0;
}

void Director::finishTransition() {
    if (!m_outgoing) return;
    m_outgoing->onExit();
    m_graveyard.push_back(std::move(m_outgoing));
    m_outgoing.reset();
}

void Director::applyPendingScene() {
    if (!m_pending) return;
    finishTransition();
    std::unique_ptr<Scene> incoming = std::move(m_pending);
    if (m_replaceHook) m_replaceHook(m_running, incoming.get());
    std::unique_ptr<Scene> outgoing = std::move(m_runningOwned);
    m_runningOwned = std::move(incoming);
    m_running = m_runningOwned.get();
    m_touches.clear();
    if (outgoing) {
        if (m_pendingFade > 0) {
            m_outgoing = std::move(outgoing);
            m_fadeElapsed = 0;
            m_fadeDuration = m_pendingFade;
        } else {
            outgoing->onExit();
            m_graveyard.push_back(std::move(outgoing));
        }
    }
    Trace::instance().event("scene", {{"name", m_running->getName()}});
    logf(LogLevel::Debug, "SCENE", "entering %s", m_running->getName().c_str());
    m_running->onEnter();
}

void Director::queueTouchBegan(int id, Vec2 p) {
    m_input.push_back({InputEvent::Began, id, p, {}, {}});
}
void Director::queueTouchMoved(int id, Vec2 p) {
    m_input.push_back({InputEvent::Moved, id, p, {}, {}});
}
void Director::queueTouchEnded(int id, Vec2 p) {
    m_input.push_back({InputEvent::Ended, id, p, {}, {}});
}
void Director::queueTouchCancelled(int id, Vec2 p) {
    m_input.push_back({InputEvent::Cancelled, id, p, {}, {}});
}
void Director::queueKeyReleased(KeyCode key) {
    m_input.push_back({InputEvent::Key, 0, {}, key, {}});
}
void Director::queueCommand(std::function<void()> fn) {
    m_input.push_back({InputEvent::Command, 0, {}, KeyCode::Other, std::move(fn)});
}

void Director::dispatch(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::Command:
        if (e.fn) e.fn();
        break;
    case InputEvent::Key:
        dispatchKey(e.key);
        break;
    default:
        dispatchTouch(e);
        break;
    }
}

void Director::dispatchTouch(const InputEvent& e) {
    if (!m_running || isTransitionRunning()) return;
    if (e.kind == InputEvent::Began) {
        TouchState& st = m_touches[e.id];
        st = TouchState{};
        st.touch.id = e.id;
        st.touch.location = st.touch.startLocation = e.point;
    }
    auto it = m_touches.find(e.id);
    if (it == m_touches.end()) return; // a move or end without its begin
    TouchState& st = it->second;
    st.touch.location = e.point;
    Touch* touch = &st.touch;

    std::vector<Node*> order = nodesInDrawOrder(*m_running);
    std::reverse(order.begin(), order.end()); // topmost first
    auto live = [](EventListener* l) {
        return l->isEnabled() && l->owner() && l->owner()->isRunning();
    };

    if (e.kind == InputEvent::Began) {
        for (Node* n : order) {
            // By index over those there now: a handler may add listeners to this node.
            for (size_t i = 0, count = n->listeners().size(); i < count; ++i) {
                auto* one = dynamic_cast<TouchOneByOneListener*>(n->listeners()[i].get());
                if (!one || !live(one) || !one->onTouchBegan) continue;
                if (one->onTouchBegan(touch)) {
                    st.claimedBy.push_back({one, one->serial()});
                    if (one->swallowsTouches()) {
                        st.swallowed = true;
                        break;
                    }
                }
            }
            if (st.swallowed) break;
        }
    } else {
        // A listener that took the touch may have been freed with its node since; only those
        // still in the running scene are reached.
        auto present = [&](const TouchState::Claim& c) {
            for (Node* n : order)
                for (auto& l : n->listeners())
                    if (l.get() == c.listener) return l->serial() == c.serial;
            return false;
        };
        for (const TouchState::Claim& c : st.claimedBy) {
            if (!present(c)) continue;
            auto* one = static_cast<TouchOneByOneListener*>(c.listener);
            if (!live(one)) continue;
            if (e.kind == InputEvent::Moved && one->onTouchMoved) one->onTouchMoved(touch);
            if (e.kind == InputEvent::Ended && one->onTouchEnded) one->onTouchEnded(touch);
            if (e.kind == InputEvent::Cancelled && one->onTouchCancelled)
                one->onTouchCancelled(touch);
        }
    }
    if (!st.swallowed) {
        std::vector<Touch*> list{touch};
        for (Node* n : order) {
            for (size_t i = 0, count = n->listeners().size(); i < count; ++i) {
                auto* all = dynamic_cast<TouchListener*>(n->listeners()[i].get());
                if (!all || !live(all)) continue;
                switch (e.kind) {
                case InputEvent::Began:
                    if (all->onTouchesBegan) all->onTouchesBegan(list);
                    break;
                case InputEvent::Moved:
                    if (all->onTouchesMoved) all->onTouchesMoved(list);
                    break;
                case InputEvent::Ended:
                    if (all->onTouchesEnded) all->onTouchesEnded(list);
                    break;
                case InputEvent::Cancelled:
                    if (all->onTouchesCancelled) all->onTouchesCancelled(list);
                    break;
                default:
                    break;
                }
            }
        }
    }
    if (e.kind == InputEvent::Ended || e.kind == InputEvent::Cancelled) m_touches.erase(e.id);
}

void Director::dispatchKey(KeyCode key) {
    if (!m_running) return;
    std::vector<Node*> order = nodesInDrawOrder(*m_running);
    std::reverse(order.begin(), order.end());
    for (Node* n : order) {
        for (size_t i = 0, count = n->listeners().size(); i < count; ++i) {
            auto* k = dynamic_cast<KeyListener*>(n->listeners()[i].get());
            if (!k || !k->isEnabled() || !n->isRunning() || !k->onKeyReleased) continue;
            k->onKeyReleased(key);
            if (k->swallowsKeys()) return;
        }
    }
}

void Director::step(double dt) {
    ++m_frame;
    m_time += dt;
    m_sharedTime.store(m_time, std::memory_order_relaxed);
    applyPendingScene();
    if (m_frameHook) m_frameHook();

    auto input = std::move(m_input);
    m_input.clear();
    for (auto& e : input)
        dispatch(e);

    MainThreadQueue::instance().runPending();

    std::vector<Node*> nodes;
    if (m_outgoing) m_outgoing->collect(nodes);
    if (m_running) m_running->collect(nodes);
    m_inUpdate = true;
    for (Node* n : nodes)
        n->stepActions(dt);
    for (Node* n : nodes)
        n->stepTimers(dt);
    for (Node* n : nodes)
        if (n->wantsFrameUpdate() && n->isRunning()) n->frameUpdate(dt);
    m_inUpdate = false;

    if (m_outgoing) {
        m_fadeElapsed += dt;
        if (m_fadeElapsed + 1e-9 >= m_fadeDuration) finishTransition();
    }

    if (m_drawEveryFrame || !m_captures.empty()) drawFrame();
    serveCaptures();

    m_graveyard.clear();
}

void Director::setFramebufferSize(int width, int height) {
    width = std::clamp(width, 1, 1920);
    height = std::clamp(height, 1, 1080);
    if (m_framebuffer && m_framebuffer->width() == width && m_framebuffer->height() == height)
        return;
    m_framebuffer = std::make_unique<Framebuffer>(width, height);
}

Framebuffer& Director::framebuffer() {
    if (!m_framebuffer)
        m_framebuffer =
            std::make_unique<Framebuffer>(int(m_designSize.width), int(m_designSize.height));
    return *m_framebuffer;
}

void Director::drawFrame() {
    Framebuffer& fb = framebuffer();
    fb.clear({0, 0, 0, 255});
    AffineTransform worldToTarget{
        fb.width() / double(m_designSize.width),    0, 0,
        -fb.height() / double(m_designSize.height), 0, double(fb.height())};
    DrawList list;
    double black = 0;
    if (m_outgoing && m_fadeDuration > 0) {
        double half = m_fadeDuration / 2;
        if (m_fadeElapsed < half) {
            buildDrawList(*m_outgoing, worldToTarget, list);
            black = m_fadeElapsed / half;
        } else {
            if (m_running) buildDrawList(*m_running, worldToTarget, list);
            black = 1 - (m_fadeElapsed - half) / half;
        }
    } else if (m_running) {
        buildDrawList(*m_running, worldToTarget, list);
    }
    m_compositor.draw(list, fb);
    if (black > 0) {
        // The fade's veil is one solid fill over the frame, the cheapest thing pixman does.
        uint16_t a = uint16_t(std::clamp(black, 0.0, 1.0) * 0xffff);
        pixman_color_t veil{0, 0, 0, a};
        pixman_image_t* solid = pixman_image_create_solid_fill(&veil);
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, fb.texture().pixmanImage(), 0, 0,
                                 0, 0, 0, 0, fb.width(), fb.height());
        pixman_image_unref(solid);
    }
    ++m_drawnFrames;
}

void Director::captureScreen(std::function<void(bool, const std::string&)> done,
                             const std::string& fileName) {
    m_captures.push_back({std::move(done), fileName});
}

void Director::serveCaptures() {
    if (m_captures.empty()) return;
    auto requests = std::move(m_captures);
    m_captures.clear();
    for (auto& req : requests) {
        std::string path = Platform::instance().writablePath() + req.fileName;
        // Copy the frame now; the worker writes while the game goes on.
        const Texture& src = framebuffer().texture();
        auto copy = std::make_shared<Texture>(
            src.width(), src.height(),
            std::vector<uint32_t>(src.pixels(), src.pixels() + size_t(src.width()) * src.height()));
        MainThreadQueue::instance().beginBackgroundJob();
        std::thread([copy, path, done = std::move(req.done)]() {
            bool ok = copy->savePng(path);
            if (!ok) logf(LogLevel::Error, "CAPTURE", "cannot write %s", path.c_str());
            MainThreadQueue::instance().post([done, ok, path]() {
                if (done) done(ok, path);
            });
            MainThreadQueue::instance().endBackgroundJob();
            // SDL keeps an error string per thread; this thread is not SDL's, so free it here.
            SDL_TLSCleanup();
        }).detach();
    }
}

void Director::releaseLater(std::unique_ptr<Node> node) {
    m_graveyard.push_back(std::move(node));
}

void Director::reset() {
    m_pending.reset();
    finishTransition();
    if (m_runningOwned) {
        m_runningOwned->onExit();
        m_runningOwned.reset();
    }
    m_running = nullptr;
    m_input.clear();
    m_touches.clear();
    m_captures.clear();
    m_graveyard.clear();
    m_time = 0;
    m_sharedTime.store(0, std::memory_order_relaxed);
    m_animating = true;
    m_frameHook = nullptr;
    // A hook or a window size left by one run (or test) must not leak into the next.
    m_replaceHook = nullptr;
    m_pendingFade = m_fadeElapsed = m_fadeDuration = 0;
    m_designSize = Size(1136, 640);
    m_frameSize = Size(1136, 640);
    m_drawEveryFrame = false;
    m_framebuffer.reset();
}

} // namespace ck
