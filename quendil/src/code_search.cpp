// SPDX-License-Identifier: Apache-2.0
// The search for one Data Matrix symbol: border marking, then a raster scan that traces each
// dark border in turn and keeps the first whose shape is an L finder with two timing edges.
#include "code_search.h"

namespace quendil {

namespace {

// Failures of one border, each mapped to the stage that rejected it.
enum class BorderOutcome { Found, NoFinder, NoTopTiming, NoRightTiming, NoCorner, GridTooLarge };

// Runs the stages in a fixed order, because each needs what the one before left in s: C, F and O
// give the two finder lines, these give the timing edges, and their crossing gives corner D. The
// first stage that fails ends the attempt.
BorderOutcome ExamineBorder(CODE_SEARCH& s) {
    if (!ClassifyFinder(s))
        return BorderOutcome::NoFinder;
    const F_LINE alongColumns =
        LineThrough(s.PointX[s.C], s.PointY[s.C], s.PointX[s.F], s.PointY[s.F]);
    // The leg from C to F serves as the reference line, while the timing edge itself is sought
    // from O, on the opposite side.
    s.TimingTop = FindTimingLine(s, alongColumns, s.O, s.F);
    if (s.TimingTop.Kind == kNoEdge)
        return BorderOutcome::NoTopTiming;
    const F_LINE alongRows =
        LineThrough(s.PointX[s.C], s.PointY[s.C], s.PointX[s.O], s.PointY[s.O]);
    s.TimingRight = FindTimingLine(s, alongRows, s.F, s.O);
    if (s.TimingRight.Kind == kNoEdge)
        return BorderOutcome::NoRightTiming;
    if (CrossLines(s.TimingTop, s.TimingRight, &s.CornerD.x, &s.CornerD.y) != 0)
        return BorderOutcome::NoCorner;
    // D is cut to whole pixels here only; BuildGrid works from the unrounded CornerD.
    const int corners[8] = {s.PointX[s.O],
                            s.PointY[s.O],
                            static_cast<int>(s.CornerD.x),
                            static_cast<int>(s.CornerD.y),
                            s.PointX[s.F],
                            s.PointY[s.F],
                            s.PointX[s.C],
                            s.PointY[s.C]};
    for (int i = 0; i < 8; ++i)
        s.Corners[i] = corners[i];
    return BuildGrid(s) ? BorderOutcome::Found : BorderOutcome::GridTooLarge;
}

void AfterSuccess(CODE_SEARCH& s, const char* imageDumpName, const char* gridDumpName) {
    // The grid is already sampled, so drawing cannot alter its cells. Drawing precedes the image
    // dump, so whatever it paints into s.Work is included there.
    if (s.Options & kOptionDrawLines)
        DrawFoundLines(s);
    if (s.Options & kOptionImageDump)
        WriteImageDump(s.Work, imageDumpName);
    if (s.Options & kOptionGridDump)
        WriteGridDump(s, gridDumpName);
}

} // namespace

int SearchCode(CODE_SEARCH& s, int threshold, const char* imageDumpName, const char* gridDumpName,
               int options) {
    s.Threshold = threshold;
    s.Options = options;
    s.LogFlag = 0;
    const IMG& work = s.Work;
    if (work.Data == nullptr || work.Width <= 0 || work.Height <= 0)
        return 0;
    // With options 0 the pixels are used as they come, and MarkBorders takes every non-white one
    // as dark.
    if (options != 0)
        BinarizeForSearch(s);
    if ((options & kOptionLog) && !OpenSearchLog(s))
        return -1;
    MarkBorders(work);
    for (int y = 0; y < work.Height; ++y) {
        for (int x = 0; x < work.Width; ++x) {
            // Traced pixels no longer hold kBorderMark, so the scan does not start on them again.
            // Each trace recolours at least its starting pixel.
            if (PixelAt(work, x, y)[0] != kBorderMark)
                continue;
            TraceBorder(s, x, y);
            // The reason for a rejection is not passed on; the scan simply moves to the next
            // marked pixel.
            if (ExamineBorder(s) == BorderOutcome::Found) {
                AfterSuccess(s, imageDumpName, gridDumpName);
                return 1;
            }
        }
    }
    return 0;
}

} // namespace quendil
