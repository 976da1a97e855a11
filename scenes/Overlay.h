#pragma once
#include "app/OverlayDepth.h"
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"

#include <memory>
#include <string>

/// A full-screen layer the game lays over the running scene: the scene shows dimmed behind it,
/// every touch and the back key stop here, and it draws above everything the scene has (the
/// settings panel's buttons included). Derived overlays place their nodes and answer taps.
class Overlay : public ck::Layer {
public:
    static constexpr float kGlobalZ = overlay_depth::kGlobalZ;
    static constexpr int kLocalZ = overlay_depth::kLocalZ;

    /// Builds the veil and the listeners; false when the layer's own set-up failed.
    bool init() override;
    /// Adds the overlay to the running scene under `name`; false (and logged) when there is
    /// no scene to show it on.
    static bool addToRunningScene(std::unique_ptr<Overlay> overlay, const std::string& name);

protected:
    /// A touch went down at `point` (in the overlay's own space).
    virtual void onTap(ck::Vec2 point) = 0;
    /// Finger `finger` went down at `point`; by default a tap.
    virtual void onFingerDown(int finger, ck::Vec2 point) {
        (void)finger;
        onTap(point);
    }
    /// Finger `finger` lifted at `point` (`cancelled`: the system took the touch away).
    virtual void onFingerUp(int finger, ck::Vec2 point, bool cancelled) {
        (void)finger, (void)point, (void)cancelled;
    }
    /// The back key was released.
    virtual void onBack() = 0;
    /// A sprite of `image` at design point (x, y), scale `scale` of the base scale.
    ck::Sprite* place(const std::string& image, float x, float y, const std::string& name,
                      float scale = 1.0f);
    /// Whether the touch is on `node` (a direct child of the overlay).
    static bool hits(const ck::Node* node, ck::Vec2 point);
    /// Takes the overlay away (at the end of this frame).
    void close();
};
