#pragma once
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/ui/Menu.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The review prompt laid over the running scene: one to five stars, then a rate button (four
/// or five stars: the store page) or a contact button (one to three: a feedback mail), and a
/// close button. Its own touch handler does every hit test; touches are not swallowed, so the
/// scene below still gets them. CommanBridge shows it (named "RatePopup", z 5000) and closes it.
class RatePopup : public ck::Layer {
public:
    /// A set-up prompt, or null when its set-up failed.
    static std::unique_ptr<RatePopup> create();
    bool init() override;

    void onTouchesBegan(const std::vector<ck::Touch*>& touches);
    void onTouchesMoved(const std::vector<ck::Touch*>& touches);
    void onTouchesEnded(const std::vector<ck::Touch*>& touches);

    /// Squash and settle: three 0.2 s scale-to steps to absolute scales.
    void jellyEffect(ck::Node* node);

    ck::MenuItemImage* backgroundItem = nullptr;
    ck::MenuItemImage* rateButton = nullptr;
    ck::MenuItemImage* contactButton = nullptr;
    ck::MenuItemImage* stars[5] = {};
    ck::Menu* menu = nullptr;
    ck::Sprite* backPanel = nullptr;
    ck::Sprite* title = nullptr;
    ck::Sprite* starGlows[5] = {};
    ck::Sprite* closeButton = nullptr;
    int32_t selectedStars = 0;

private:
    /// A button answers when the point is on it, it is shown (not at scale 0) and its jelly
    /// animation is over.
    static bool buttonHit(ck::Node* button, ck::Vec2 point);
    void chooseStars(int count);
};
