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

// Merging two boxes costs at most this many extra pixels: each box pays a little for every
// command crossing it (a call, a clear), but the background under it is copied row by row, and
// every pixel redrawn is also one more to show in the window.
constexpr long long kMergeSlack = 16 * 16;
// Past this many boxes, or this share of the frame, the whole frame is drawn instead.
constexpr size_t kMaxBoxes = 192;
constexpr double kWholeShare = 0.5;

// A kept box and its area, so a merge test costs one union: this runs for every pair of boxes
// of every frame.
struct Kept {
    PixelBox box;
    long long area;
};

// `box` (of `area`, not empty) joins the first of `kept` that it is cheap to merge with; true
// when it did.
bool mergeInto(std::vector<Kept>& kept, const PixelBox& box, long long area) {
    for (Kept& k : kept) {
        // Boxes are never empty here, so the union is the plain bounds.
        const PixelBox u{std::min(k.box.x0, box.x0), std::min(k.box.y0, box.y0),
                         std::max(k.box.x1, box.x1), std::max(k.box.y1, box.y1)};
        const long long united = (long long)(u.x1 - u.x0) * (u.y1 - u.y0);
        if (united <= k.area + area + kMergeSlack) {
            k = {u, united};
            return true;
        }
    }
    return false;
}

// Each box joins the first one already kept that it is cheap to merge with.
std::vector<PixelBox> coalesced(const std::vector<PixelBox>& boxes, const PixelBox& whole) {
    std::vector<Kept> kept;
    kept.reserve(boxes.size());
    for (PixelBox box : boxes) {
        box = box.intersected(whole);
        if (box.empty()) continue;
        const long long area = box.area();
        if (!mergeInto(kept, box, area)) kept.push_back({box, area});
    }
    // A merge may have made a kept box overlap another: one more pass over the kept ones.
    std::vector<Kept> merged;
    merged.reserve(kept.size());
    for (const Kept& k : kept)
        if (!mergeInto(merged, k.box, k.area)) merged.push_back(k);
    long long total = 0;
    for (const Kept& k : merged)
        total += k.area;
    if (merged.size() > kMaxBoxes || double(total) > kWholeShare * double(whole.area()))
        return {whole};
    std::vector<PixelBox> out;
    out.reserve(merged.size());
    for (const Kept& k : merged)
        out.push_back(k.box);
    return out;
}

// Commands compared pairwise: the first `split` by their place from the start of the lists, the
// rest by their place from the end, so a particle born or gone shifts only the commands beside it
// and not every sprite drawn after the particles. A pair that differs damages where its commands
// were and are, and so does a command of the longer list left without a partner. Every other
// pixel is covered by the same commands in the same order in both frames, so it keeps its value.
// The split is the one that damages the least area.
std::vector<PixelBox> changedBoxes(const DrawList& before, const std::vector<uint64_t>& revisions,
                                   const std::vector<PixelBox>& boxesBefore, const DrawList& now,
                                   const std::vector<PixelBox>& boxesNow, const PixelBox& whole) {
    const size_t nb = before.size(), nn = now.size(), m = std::min(nb, nn);
    // Pair k of the start (end) alignment: before[k] with now[k] (before[nb - 1 - k] with
    // now[nn - 1 - k]). What it damages, 0 when the two are the same; one more than the area, so
    // that a changed command that draws nothing still counts.
    auto pairCost = [&](size_t b, size_t n) -> long long {
        if (sameCommand(now[n], before[b], revisions[b])) return 0;
        return boxesBefore[b].area() + boxesNow[n].area() + 1;
    };
    std::vector<long long> fromStart(m + 1, 0), fromEnd(m + 1, 0);
    for (size_t k = 0; k < m; ++k)
        fromStart[k + 1] = fromStart[k] + pairCost(k, k);
    size_t split = m;
    if (nb != nn) {
        for (size_t k = 0; k < m; ++k)
            fromEnd[k + 1] = fromEnd[k] + pairCost(nb - 1 - k, nn - 1 - k);
        // With split s, the longer list's commands [s, s + extra) are left without a partner.
        const std::vector<PixelBox>& longer = nb > nn ? boxesBefore : boxesNow;
        const size_t extra = std::max(nb, nn) - m;
        std::vector<long long> longerArea(longer.size() + 1, 0);
        for (size_t i = 0; i < longer.size(); ++i)
            longerArea[i + 1] = longerArea[i] + longer[i].area() + 1;
        auto cost = [&](size_t s) {
            return fromStart[s] + fromEnd[m - s] + longerArea[s + extra] - longerArea[s];
        };
        for (size_t s = 0; s < m; ++s)
            if (cost(s) < cost(split)) split = s;
    }
    std::vector<PixelBox> damage;
    auto add = [&damage](const PixelBox& box) {
        if (!box.empty()) damage.push_back(box);
    };
    // Where a command was and is mostly overlap (it moved a little): one box, when that is what
    // merging would make of them anyway, so merging has half as many to compare.
    auto addPair = [&](const PixelBox& was, const PixelBox& is) {
        if (!was.empty() && !is.empty() &&
            was.united(is).area() <= was.area() + is.area() + kMergeSlack)
            add(was.united(is));
        else
            add(was), add(is);
    };
    for (size_t k = 0; k < split; ++k)
        if (fromStart[k + 1] != fromStart[k]) addPair(boxesBefore[k], boxesNow[k]);
    const size_t tail = m - split; // pairs aligned from the end
    for (size_t k = 0; k < tail; ++k)
        if (fromEnd[k + 1] != fromEnd[k]) addPair(boxesBefore[nb - 1 - k], boxesNow[nn - 1 - k]);
    // The longer list's commands between the two aligned parts have no partner.
    for (size_t i = split; i < nb - tail; ++i)
        add(boxesBefore[i]);
    for (size_t i = split; i < nn - tail; ++i)
        add(boxesNow[i]);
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
