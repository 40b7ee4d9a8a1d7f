// Regions as lists of non-overlapping rectangles.
#include "gdi/gdi_internal.h"

#include <algorithm>

namespace w16::gdi {
namespace {

bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Rectangles that lie apart give an inverted result, so callers must test it with IsEmpty before
// use.
RECT Intersection(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The parts of `r` outside `cut`, at most four bands.
void AppendDifference(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
    const RECT overlap = Intersection(r, cut);
    if (IsEmpty(overlap)) {
        out.push_back(r);
        return;
    }
    // The top and bottom bands take the full width, the side bands just the overlap's height, so
    // no two pieces share a pixel. Cutting {2, 3, 6, 7} from {0, 0, 10, 10} leaves {0, 0, 10, 3},
    // {0, 7, 10, 10}, {0, 3, 2, 7} and {6, 3, 10, 7}. A rectangle wholly covered by cut leaves
    // nothing.
    if (r.top < overlap.top) out.push_back(RECT{r.left, r.top, r.right, overlap.top});
    if (overlap.bottom < r.bottom) out.push_back(RECT{r.left, overlap.bottom, r.right, r.bottom});
    if (r.left < overlap.left) out.push_back(RECT{r.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < r.right) out.push_back(RECT{overlap.right, overlap.top, r.right, overlap.bottom});
}

}  // namespace

Region::Region(const RECT& r) {
    if (!IsEmpty(r)) rects_.push_back(r);
}

RECT Region::bounds() const {
    if (rects_.empty()) return RECT{0, 0, 0, 0};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void Region::add(const RECT& r) {
    if (IsEmpty(r)) return;
    // Most additions (a clip built part by part) overlap nothing yet.
    if (std::none_of(rects_.begin(), rects_.end(),
                     [&](const RECT& existing) { return !IsEmpty(Intersection(existing, r)); })) {
        rects_.push_back(r);
        return;
    }
    // Keep the rectangles disjoint: add only the parts of r not yet covered.
    std::vector<RECT> pieces{r};
    for (const RECT& existing : rects_) {
        std::vector<RECT> next;
        for (const RECT& p : pieces) AppendDifference(p, existing, next);
        pieces = std::move(next);
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::subtract(const RECT& r) {
    if (IsEmpty(r)) return;
    std::vector<RECT> next;
    // One existing rectangle may become up to four, or vanish.
    for (const RECT& existing : rects_) AppendDifference(existing, r, next);
    rects_ = std::move(next);
}

// In place: every device context's clip is cut this way, and a new list
// each time would cost an allocation.
void Region::intersect(const RECT& r) {
    size_t kept = 0;
    for (size_t k = 0; k < rects_.size(); ++k) {
        const RECT i = Intersection(rects_[k], r);
        if (!IsEmpty(i)) rects_[kept++] = i;
    }
    rects_.resize(kept);
}

// Each pair is intersected. Both lists are disjoint, so the results are too, and an empty region
// on either side gives an empty one.
void Region::intersect(const Region& other) {
    std::vector<RECT> next;
    for (const RECT& a : rects_)
        for (const RECT& b : other.rects_) {
            RECT i = Intersection(a, b);
            if (!IsEmpty(i)) next.push_back(i);
        }
    rects_ = std::move(next);
}

void Region::offset(int dx, int dy) {
    // Moving all rectangles by the same amount keeps them disjoint.
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool Region::contains(int x, int y) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

}  // namespace w16::gdi
