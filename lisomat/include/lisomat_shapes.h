// lisomat: contours, quadrilateral fitting, module grid, run-length walks, angle sweeps and
// block segmentation. Included by lisomat.h; not meant to be included alone.
#pragma once

namespace lisomat {

} // namespace lisomat
