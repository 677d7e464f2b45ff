// SPDX-License-Identifier: Apache-2.0
// Contour tracing: the 8-connected groups of one pixel value inside a rectangle, found in
// raster order by a depth-first region growing, and their nesting by bounding boxes.
#include <algorithm>

#include "contour_work.h"
#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

namespace {

// Releases the private picture copy and the working lists on every way out of Find.
struct WorkGuard {
    IMG& img;
    std::vector<C_POINT>& current;
    std::vector<C_POINT>& pending;
    std::vector<unsigned char>& walkMap;
    ~WorkGuard() {
        DeleteImg(img);
        img = IMG{};
        std::vector<C_POINT>().swap(current);
        std::vector<C_POINT>().swap(pending);
        std::vector<unsigned char>().swap(walkMap);
    }
};

unsigned char* ContourPixel(const IMG& img, int x, int y) {
    return RowOf(img, y) + x;
}

} // namespace

CONTOUR::CONTOUR() = default;

CONTOUR::~CONTOUR() = default;

CONTOUR::CONTOUR(const CONTOUR& other) {
    *this = other;
}

CONTOUR& CONTOUR::operator=(const CONTOUR& other) {
    if (this == &other)
        return *this;
    pointStore = other.pointStore;
    Total = other.Total;
    Items = other.Items;
    for (int k = 0; k < Total; ++k)
        Items[k].Points = pointStore[k].data();
    area = other.area;
    return *this;
}

int CONTOUR::Find(IMG img, tagRECT rect, unsigned char value, unsigned long flags) {
    if (img.Gray != 1 || !HoldsPixels(img, 1))
        return 1;
    if (Total >= kMaxContours)
        return 2;
    IMG work;
    if (CopyIMG(img, &work) != 0 || work.Data == nullptr)
        return 1;
    copy = work;
    WorkGuard guard{copy, current, pending, walkVisited};

    // The growing reaches column right and row bottom, so both must lie in the picture.
    area.left = std::max(rect.left, 0);
    area.top = std::max(rect.top, 0);
    area.right = std::min(rect.right, img.Width - 1);
    area.bottom = std::min(rect.bottom, img.Height - 1);
    traced = value;
    // Traced pixels must stop matching the value; any other byte will do in the copy.
    visitedMark = value == 1 ? 2 : 1;
    pending.reserve(ContourWork::kPendingLimit);
    if ((flags & 2u) && area.left <= area.right && area.top <= area.bottom)
        walkVisited.assign(static_cast<size_t>(area.right - area.left + 1) *
                               static_cast<size_t>(area.bottom - area.top + 1),
                           0);

    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            unsigned char& pixel = *ContourPixel(copy, x, y);
            if (pixel != traced)
                continue;
            pixel = visitedMark;
            current.assign(1, C_POINT{x, y});
            curMinX = curMaxX = x;
            curMinY = curMaxY = y;
            if (flags & 2u)
                FindBorderPoint1(x, y);
            FindBorderPoint(x, y);

            pointStore.push_back(current);
            CONTOUR_ITEM& item = Items[Total];
            item.Count = static_cast<int32_t>(current.size());
            item.Points = pointStore.back().data();
            item.MinX = curMinX;
            item.MinY = curMinY;
            item.MaxX = curMaxX;
            item.MaxY = curMaxY;
            item.Mama = -1;
            item.Level = 0;
            if (++Total == kMaxContours)
                return 2;
        }
    }
    if (flags & 1u)
        NestContours(Items.data(), Total);
    return 0;
}

// Depth-first growing over the 8-neighbours with an explicit, bounded pending list.
void CONTOUR::FindBorderPoint(int x, int y) {
    static constexpr int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    static constexpr int kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    pending.clear();
    C_POINT taken[8];
    for (;;) {
        int takenCount = 0;
        for (int k = 0; k < 8; ++k) {
            const int nx = x + kDx[k], ny = y + kDy[k];
            if (nx < area.left || nx > area.right || ny < area.top || ny > area.bottom)
                continue;
            unsigned char& pixel = *ContourPixel(copy, nx, ny);
            if (pixel != traced)
                continue;
            pixel = visitedMark;
            current.push_back(C_POINT{nx, ny});
            curMinX = std::min(curMinX, nx);
            curMaxX = std::max(curMaxX, nx);
            curMinY = std::min(curMinY, ny);
            curMaxY = std::max(curMaxY, ny);
            taken[takenCount++] = C_POINT{nx, ny};
        }
        if (takenCount == 0) {
            if (pending.empty())
                return;
            x = pending.back().x;
            y = pending.back().y;
            pending.pop_back();
            continue;
        }
        for (int k = takenCount - 1; k >= 1; --k) {
            if (static_cast<int>(pending.size()) + 1 >= ContourWork::kPendingLimit)
                return; // the list is full: this contour ends with what it has taken
            pending.push_back(taken[k]);
        }
        x = taken[0].x;
        y = taken[0].y;
    }
}

// Walks from neighbour to neighbour in a fixed order, going back to the last branching
// pixel at a dead end. Uses its own visited map; the picture copy is left unmarked.
void CONTOUR::FindBorderPoint1(int x, int y) {
    static constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const size_t width = static_cast<size_t>(area.right - area.left + 1);
    auto cell = [&](int px, int py) -> unsigned char& {
        return walkVisited[static_cast<size_t>(py - area.top) * width +
                           static_cast<size_t>(px - area.left)];
    };
    // The map is shared by the walks of one Find: clear what this walk marks on the way out.
    const size_t firstOwnPoint = current.size();
    struct Unmark {
        std::vector<C_POINT>& points;
        size_t from;
        int startX, startY;
        decltype(cell)& at;
        ~Unmark() {
            at(startX, startY) = 0;
            for (size_t k = from; k < points.size(); ++k)
                at(points[k].x, points[k].y) = 0;
        }
    } unmark{current, firstOwnPoint, x, y, cell};
    std::vector<C_POINT> branches;
    cell(x, y) = 1;
    for (;;) {
        int firstX = 0, firstY = 0, qualifying = 0;
        for (int k = 0; k < 8 && qualifying < 2; ++k) {
            const int nx = x + kDx[k], ny = y + kDy[k];
            if (nx < area.left || nx > area.right || ny < area.top || ny > area.bottom)
                continue;
            if (*ContourPixel(copy, nx, ny) != traced || cell(nx, ny) != 0)
                continue;
            if (qualifying++ == 0) {
                firstX = nx;
                firstY = ny;
            }
        }
        if (qualifying == 0) {
            if (branches.empty())
                return;
            x = branches.back().x;
            y = branches.back().y;
            branches.pop_back();
            continue;
        }
        if (qualifying > 1 && static_cast<int>(branches.size()) < ContourWork::kBranchLimit)
            branches.push_back(C_POINT{x, y});
        cell(firstX, firstY) = 1;
        current.push_back(C_POINT{firstX, firstY});
        x = firstX;
        y = firstY;
    }
}

} // namespace lisomat
