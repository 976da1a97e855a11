#pragma once
#include "levels/LevelBase.h"

/// Level 4. For now only the shared
/// chrome stands here.
class level_4 : public LevelBase {
public:
    static std::unique_ptr<ck::Scene> createScene();
    bool init() override;
    void first_effect() override {}
    void hint_action() override {}

private:
    void onTouchBegan(ck::Vec2) override {}
    void onTouchMoved(ck::Vec2) override {}
    void onTouchEnded(ck::Vec2) override {}
};
