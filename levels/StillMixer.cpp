/*
 * Runs a repeating tick on a borrowed node, adds up the time since the last mixer move and calls
 * mix once that reaches guidance::kStillAfter.
 */
#include "levels/StillMixer.h"

#include "engine/core/Action.h"
#include "levels/Guidance.h"

using namespace ck;

void StillMixer::start(Node* ticker, std::function<void()> mix) {
    if (m_started || !ticker) return;
    m_started = true;
    m_mix = std::move(mix);
    m_stillFor = 0;
    ticker->runAction(
        repeatForever(sequence(delay(guidance::kStillMixInterval), call([this] { tick(); }))));
}

void StillMixer::tick() {
    m_stillFor += guidance::kStillMixInterval;
    if (m_stillFor < guidance::kStillAfter) return;
    if (m_mix) m_mix();
}
