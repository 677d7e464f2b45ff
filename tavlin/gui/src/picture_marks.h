// SPDX-License-Identifier: Apache-2.0
// Outlines and numbers drawn over a picture: every symbol a reading found, with its number
// beside it so that each text of the list can be matched to its symbol.
#pragma once

#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QImage;
class QPainter;

namespace tavlin {

struct PictureMark {
    QPolygonF Outline; // corners in picture pixels, origin top left
    QString Label;     // the symbol's number; empty draws the outline alone
};

// Sizes of the marks at unit 1: what the screen shows whatever the zoom.
inline constexpr double kOutlineWidth = 2;
inline constexpr double kHaloWidth = 5;     // light band under the outline, for dark pictures
inline constexpr double kLabelPixels = 13;  // height of the number's digits
inline constexpr double kLabelPadding = 3;  // between the digits and the label's edge
inline constexpr double kLabelDistance = 4; // between the label and its symbol's outline

// Where each label goes, in target coordinates, given the outlines in target coordinates:
// beside the outline's top left corner (above, left, diagonally), else beside its bounding box
// (above, left, below, right), else inside its top left; always inside bounds, off its own
// outline, clear of the labels placed before it and of the other outlines. When no place is
// free, the first one moved inside bounds. Marks without a label get an empty rectangle.
std::vector<QRectF> PlaceLabels(const std::vector<QPolygonF>& outlines,
                                const std::vector<QSizeF>& labelSizes, const QRectF& bounds,
                                double distance);

// Paints the marks with painter; toTarget maps picture pixels to the painter's coordinates,
// unit scales line widths and labels (1 on screen), bounds is what may be drawn on.
void PaintMarks(QPainter& painter, const std::vector<PictureMark>& marks,
                const std::function<QPointF(QPointF)>& toTarget, double unit, const QRectF& bounds);

// The picture with its marks drawn into its pixels, sized for the picture: what a saved
// picture shows. Lines and labels grow with the picture so that they stay visible when a large
// photograph is shown whole.
QImage MarkedImage(const QImage& picture, const std::vector<PictureMark>& marks);

} // namespace tavlin
