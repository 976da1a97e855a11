#include "engine/render/DamageTracker.h"

#include <algorithm>

namespace ck {
namespace {

// A command draws the same pixels as the last frame's when all that decides them is equal and
// its texture has not been drawn into since.
bool sameCommand(const DrawCommand& a, const DrawCommand& b, uint64_t revisionThen) {
    const AffineTransform &s = a.transform, &t = b.transform;
    return a.texture == b.texture && (!b.texture || b.texture->revision() == revisionThen) &&
           s.a == t.a && s.b == t.b && s.c == t.c && s.d == t.d && s.tx == t.tx && s.ty == t.ty &&
           a.opacity == b.opacity && a.tint == b.tint && a.blend == b.blend &&
           a.colorize == b.colorize && (!a.colorize || a.color == b.color);
}

// Merging two boxes costs at most this many extra pixels: fewer, larger boxes are cheaper to
// draw (each pays a pixman call per command crossing it) until they redraw much unchanged.
constexpr long long kMergeSlack = 48 * 48;
// Past this many boxes, or this share of the frame, the whole frame is drawn instead.
constexpr size_t kMaxBoxes = 192;
constexpr double kWholeShare = 0.5;

// `box` joins the first of `kept` that it is cheap to merge with; true when it did.
bool mergeInto(std::vector<PixelBox>& kept, const PixelBox& box) {
    for (PixelBox& k : kept) {
        PixelBox u = k.united(box);
        if (u.area() <= k.area() + box.area() + kMergeSlack) {
            k = u;
            return true;
        }
    }
    return false;
}

// Each box joins the first one already kept that it is cheap to merge with.
std::vector<PixelBox> coalesced(const std::vector<PixelBox>& boxes, const PixelBox& whole) {
    std::vector<PixelBox> kept;
    for (PixelBox box : boxes) {
        box = box.intersected(whole);
        if (box.empty()) continue;
        bool merged = false;
        for (int round = 0; round < 2 && !merged; ++round)
            merged = mergeInto(kept, box);
        if (!merged) kept.push_back(box);
    }
    // A merge may have made a kept box overlap another: one more pass over the kept ones.
    std::vector<PixelBox> out;
    for (const PixelBox& box : kept)
        if (!mergeInto(out, box)) out.push_back(box);
    long long total = 0;
    for (const PixelBox& b : out)
        total += b.area();
    if (out.size() > kMaxBoxes || double(total) > kWholeShare * double(whole.area()))
        return {whole};
    return out;
}

// Commands compared by their place in the list: one that differs (or has no counterpart) damages
// where it was and where it is. Every other pixel is covered by the same commands in the same
// order in both frames, so it keeps its value.
std::vector<PixelBox> changedBoxes(const DrawList& before, const std::vector<uint64_t>& revisions,
                                   const std::vector<PixelBox>& boxesBefore, const DrawList& now,
                                   const std::vector<PixelBox>& boxesNow, const PixelBox& whole) {
    std::vector<PixelBox> damage;
    size_t n = std::max(before.size(), now.size());
    for (size_t i = 0; i < n; ++i) {
        bool hadOne = i < before.size(), hasOne = i < now.size();
        if (hadOne && hasOne && sameCommand(now[i], before[i], revisions[i])) continue;
        if (hadOne && !boxesBefore[i].empty()) damage.push_back(boxesBefore[i]);
        if (hasOne && !boxesNow[i].empty()) damage.push_back(boxesNow[i]);
    }
    return coalesced(damage, whole);
}

} // namespace

const std::vector<PixelBox>& DamageTracker::changes(const DrawList& list,
                                                    const std::vector<PixelBox>& boxes,
                                                    const Texture& target, uint32_t clearColour,
                                                    uint16_t veilAlpha) {
    const PixelBox whole{0, 0, target.width(), target.height()};
    const bool everything = m_last.target.get() != &target ||
                            m_last.targetRevision != target.revision() ||
                            m_last.clearColour != clearColour || m_last.veilAlpha != veilAlpha;
    if (!everything)
        m_damage = changedBoxes(m_last.list, m_last.revisions, m_last.boxes, list, boxes, whole);
    else
        m_damage.assign(1, whole);
    return m_damage;
}

void DamageTracker::remember(const DrawList& list, const std::vector<PixelBox>& boxes,
                             std::shared_ptr<Texture> target, uint32_t clearColour,
                             uint16_t veilAlpha) {
    m_last.targetRevision = target->revision();
    m_last.target = std::move(target);
    m_last.list = list;
    m_last.revisions.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        m_last.revisions[i] = list[i].texture ? list[i].texture->revision() : 0;
    m_last.boxes = boxes;
    m_last.clearColour = clearColour;
    m_last.veilAlpha = veilAlpha;
}

} // namespace ck
