#pragma once
#include "engine/core/Node.h"

#include <functional>

/// Keeps a mixer held still in the bowl mixing: once started on a node (the level's mixer
/// probe, which runs nothing else), it calls `mix` at the rate of gentle stirring whenever no
/// mixer move has come for a few frames. The callback decides whether the mixer is still held
/// in the bowl; the ticking lasts as long as the node.
class StillMixer {
public:
    /// Starts the ticks on `ticker` (once; later calls do nothing).
    void start(ck::Node* ticker, std::function<void()> mix);
    /// A mixer move came: the mixer is not still.
    void moved() { m_stillFor = 0; }

private:
    void tick();

    std::function<void()> m_mix;
    bool m_started = false;
    double m_stillFor = 0;
};
