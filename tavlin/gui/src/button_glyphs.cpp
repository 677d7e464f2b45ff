// SPDX-License-Identifier: Apache-2.0
#include "button_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavlin {
namespace {

constexpr int kGlyphSize = 32;

// A small Data Matrix-like pattern: solid L finder, alternating timing edges, some data.
void DrawSymbol(QPainter& p, QRect area) {
    constexpr int n = 8;
    const double cell = area.width() / double(n);
    static constexpr unsigned char kData[n] = {0x00, 0x5A, 0x36, 0x4D, 0x2B, 0x71, 0x1E, 0x00};
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            bool dark = (col == 0) || (row == n - 1);
            if (row == 0)
                dark = col % 2 == 0;
            else if (col == n - 1 && row != n - 1)
                dark = row % 2 == 1;
            else if (col > 0 && row < n - 1)
                dark = (kData[row] >> col) & 1;
            if (dark)
                p.fillRect(QRectF(area.x() + col * cell, area.y() + row * cell, cell, cell),
                           Qt::black);
        }
    }
}

void DrawArrow(QPainter& p, QPointF from, QPointF to) {
    p.setPen(QPen(QColor(0, 110, 0), 2.5));
    p.drawLine(from, to);
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to + QPointF(-5, -4));
    head.lineTo(to + QPointF(-5, 4));
    head.closeSubpath();
    p.fillPath(head, QColor(0, 110, 0));
}

void DrawTextLines(QPainter& p, QRect area) {
    p.setPen(QPen(QColor(40, 40, 160), 2));
    for (int y = area.top(); y <= area.bottom(); y += 5)
        p.drawLine(area.left(), y, area.right() - (y % 3) * 2, y);
}

template <class Draw> QIcon MakeGlyph(Draw draw) {
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pixmap);
}

} // namespace

QIcon RecognizeGlyph() {
    return MakeGlyph([](QPainter& p) {
        DrawSymbol(p, QRect(2, 2, 20, 20));
        p.setPen(QPen(QColor(170, 0, 0), 3));
        p.drawEllipse(QPointF(18, 18), 7, 7);
        p.drawLine(QPointF(23, 23), QPointF(30, 30));
    });
}

QIcon DecodeGlyph() {
    return MakeGlyph([](QPainter& p) {
        DrawSymbol(p, QRect(1, 1, 14, 14));
        DrawArrow(p, QPointF(8, 19), QPointF(20, 19));
        DrawTextLines(p, QRect(14, 22, 17, 9));
    });
}

QIcon EncodeGlyph() {
    return MakeGlyph([](QPainter& p) {
        DrawTextLines(p, QRect(1, 2, 14, 10));
        DrawArrow(p, QPointF(4, 20), QPointF(15, 20));
        DrawSymbol(p, QRect(17, 15, 14, 14));
    });
}

} // namespace tavlin
