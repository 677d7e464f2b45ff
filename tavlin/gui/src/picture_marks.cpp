// SPDX-License-Identifier: Apache-2.0
#include "picture_marks.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace tavlin {
namespace {

// Lines and labels of a saved picture: the screen's sizes for a picture up to this many
// pixels on its long side, proportionally larger beyond.
constexpr double kPixelsPerUnit = 500;

QRectF MovedInside(QRectF rect, const QRectF& bounds) {
    rect.moveLeft(std::max(bounds.left(), std::min(rect.left(), bounds.right() - rect.width())));
    rect.moveTop(std::max(bounds.top(), std::min(rect.top(), bounds.bottom() - rect.height())));
    return rect;
}

// The outline's corner nearest the top left: where a reader looks for a symbol's number.
QPointF TopLeftCorner(const QPolygonF& outline) {
    return *std::min_element(outline.begin(), outline.end(),
                             [](QPointF a, QPointF b) { return a.x() + a.y() < b.x() + b.y(); });
}

} // namespace

std::vector<QRectF> PlaceLabels(const std::vector<QPolygonF>& outlines,
                                const std::vector<QSizeF>& labelSizes, const QRectF& bounds,
                                double distance) {
    std::vector<QRectF> boxes;
    for (const QPolygonF& outline : outlines)
        boxes.push_back(outline.boundingRect());
    std::vector<QRectF> placed(outlines.size());
    for (size_t i = 0; i < outlines.size() && i < labelSizes.size(); ++i) {
        const QRectF& box = boxes[i];
        const QSizeF size = labelSizes[i];
        // A symbol out of sight (a zoomed view) gets no label pinned to the view's edge.
        if (size.isEmpty() || outlines[i].isEmpty() || !box.intersects(bounds))
            continue;
        // Beside the top left corner first, which for a turned symbol lies nearer than the
        // corner of its bounding box; then beside the bounding box; inside it last.
        const QPointF corner = TopLeftCorner(outlines[i]);
        const double w = size.width(), h = size.height();
        const QRectF candidates[] = {
            {QPointF(corner.x(), corner.y() - distance - h), size},
            {QPointF(corner.x() - distance - w, corner.y()), size},
            {QPointF(corner.x() - distance - w, corner.y() - distance - h), size},
            {QPointF(box.left(), box.top() - distance - h), size},
            {QPointF(box.left() - distance - w, box.top()), size},
            {QPointF(box.left(), box.bottom() + distance), size},
            {QPointF(box.right() + distance, box.top()), size},
            {QPointF(box.left() + distance, box.top() + distance), size},
        };
        const auto free = [&](const QRectF& rect, bool inside) {
            if (!bounds.contains(rect))
                return false;
            // Kept off its own outline by most of the distance, unless meant to be inside.
            const double margin = distance / 2;
            if (!inside &&
                outlines[i].intersects(QPolygonF(rect.adjusted(-margin, -margin, margin, margin))))
                return false;
            for (size_t j = 0; j < outlines.size(); ++j)
                if ((j < i && placed[j].intersects(rect)) || (j != i && boxes[j].intersects(rect)))
                    return false;
            return true;
        };
        const size_t count = std::size(candidates);
        size_t k = 0;
        while (k < count && !free(candidates[k], k + 1 == count))
            ++k;
        placed[i] = k < count ? candidates[k] : MovedInside(candidates[0], bounds);
    }
    return placed;
}

void PaintMarks(QPainter& painter, const std::vector<PictureMark>& marks,
                const std::function<QPointF(QPointF)>& toTarget, double unit,
                const QRectF& bounds) {
    if (marks.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(kLabelPixels * unit + 0.5)));
    const QFontMetricsF metrics(font);
    std::vector<QPolygonF> outlines;
    std::vector<QSizeF> sizes;
    for (const PictureMark& mark : marks) {
        QPolygonF outline;
        for (const QPointF& corner : mark.Outline)
            outline << toTarget(corner);
        outlines.push_back(outline);
        sizes.push_back(mark.Label.isEmpty() ? QSizeF()
                                             : QSizeF(metrics.horizontalAdvance(mark.Label) +
                                                          2 * kLabelPadding * unit,
                                                      metrics.height() + kLabelPadding * unit));
    }
    painter.setBrush(Qt::NoBrush);
    // Every light band first, so that none covers a neighbour's red line.
    for (const auto& [colour, width] : {std::pair{QColor(255, 255, 255, 190), kHaloWidth},
                                        std::pair{QColor(230, 0, 0), kOutlineWidth}}) {
        painter.setPen(QPen(colour, width * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const QPolygonF& outline : outlines)
            painter.drawPolygon(outline);
    }
    const std::vector<QRectF> places = PlaceLabels(outlines, sizes, bounds, kLabelDistance * unit);
    painter.setFont(font);
    for (size_t i = 0; i < marks.size(); ++i) {
        if (places[i].isEmpty())
            continue;
        painter.setPen(QPen(Qt::white, unit));
        painter.setBrush(QColor(200, 0, 0));
        painter.drawRoundedRect(places[i], 2 * unit, 2 * unit);
        painter.drawText(places[i], Qt::AlignCenter, marks[i].Label);
    }
    painter.restore();
}

QImage MarkedImage(const QImage& picture, const std::vector<PictureMark>& marks) {
    if (marks.empty() || picture.isNull())
        return picture;
    QImage marked = picture.convertToFormat(QImage::Format_RGB32);
    const double unit = std::max(1.0, std::max(marked.width(), marked.height()) / kPixelsPerUnit);
    QPainter painter(&marked);
    PaintMarks(
        painter, marks, [](QPointF p) { return p; }, unit, QRectF(marked.rect()));
    painter.end();
    return marked.convertToFormat(QImage::Format_RGB888);
}

} // namespace tavlin
