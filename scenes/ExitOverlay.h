#pragma once
#include "scenes/Overlay.h"

#include <functional>

/// The desktop's exit question, drawn in the game so play never freezes behind a system
/// dialog: a tick to leave, a cross (or the back key) to stay. Named "exitOverlay" on the
/// running scene, its buttons "exitLeave" and "exitStay"; traced as `exit` events.
class ExitOverlay : public Overlay {
public:
    static constexpr const char* kName = "exitOverlay";

    /// Opens the question over the running scene (once: a second ask while it is open does
    /// nothing); `leave` runs on the tick.
    static void show(std::function<void()> leave);

    bool init() override;

protected:
    void onTap(ck::Vec2 point) override;
    void onBack() override;

private:
    void answer(bool leaving);

    std::function<void()> m_leave;
    ck::Sprite* m_leaveButton = nullptr;
    ck::Sprite* m_stayButton = nullptr;
    bool m_done = false;
};
