// SPDX-License-Identifier: Apache-2.0
// Plane geometry: points, explicit-form lines, distances and angles in pixel coordinates.
#include <climits>
#include <cmath>
#include <cstdint>

#include "lisomat.h"
#include "rounding.h"

namespace lisomat {

namespace {

// Lines are kept in explicit form: Type 1 means y = K * x + B, Type 2 means x = K * y + B.
// MakeLine and MakeLineFromPolar choose the form that keeps K between -1 and 1, and functions
// given a line branch on Type, directly or through a helper. Angles come from MakePolarF in single
// precision and are reduced to half a turn where a line's undirected slant is meant.
constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = static_cast<float>(kPi);

// Direction angle of a line from its direction vector, in single precision as the sweeps
// expect, reduced once into [0, pi).
double LineDirection(const F_LINE& line) {
    // K = -1 in Type 1 gives the vector (1, -1) and the angle 7/4 pi, which the reduction below
    // turns into 3/4 pi.
    float angle = line.Type == 1 ? MakePolarF(1.0f, static_cast<float>(line.K))
                                 : MakePolarF(static_cast<float>(line.K), 1.0f);
    double theta = angle;
    if (theta >= kPi)
        theta -= kPi;
    return theta;
}

} // namespace

F_LINE MakeLine(double x1, double y1, double x2, double y2) {
    F_LINE line;
    line.Kind = 3;
    // Dividing by the larger difference keeps K finite for steep lines: (0, 0) and (2, 10) give
    // Type 2, K = 2 / 10 = 0.2, B = 0. Two equal points fall to the other branch, where 0 / 0
    // makes K and B NaN.
    if (std::fabs(y1 - y2) > std::fabs(x1 - x2)) {
        line.Type = 2;
        line.K = (x2 - x1) / (y2 - y1);
        line.B = x1 - line.K * y1;
    } else {
        line.Type = 1;
        line.K = (y2 - y1) / (x2 - x1);
        line.B = y1 - line.K * x1;
    }
    return line;
}

F_LINE MakeLine(C_POINT a, C_POINT b) {
    return MakeLine(double(a.x), double(a.y), double(b.x), double(b.y));
}

F_LINE MakeLine(C_POINTd a, C_POINTd b) {
    return MakeLine(a.x, a.y, b.x, b.y);
}

int Intersection(F_LINE a, F_LINE b, double* x, double* y) {
    const double k1 = a.K, b1 = a.B, k2 = b.K, b2 = b.B;
    double den = 0, rx = 0, ry = 0;
    if (a.Type == 1 && b.Type == 1) {
        den = k1 - k2;
        rx = (b2 - b1) / den;
        ry = k1 * rx + b1;
    } else if (a.Type == 2 && b.Type == 2) {
        den = k1 - k2;
        ry = (b2 - b1) / den;
        rx = k1 * ry + b1;
    } else if (a.Type == 1 && b.Type == 2) {
        // Putting x = k2 * y + b2 into y = k1 * x + b1 leaves y * (1 - k1 * k2) = k1 * b2 + b1.
        den = 1 - k2 * k1;
        ry = (k1 * b2 + b1) / den;
        rx = k2 * ry + b2;
    } else if (a.Type == 2 && b.Type == 1) {
        den = 1 - k2 * k1;
        ry = (k2 * b1 + b2) / den;
        rx = k1 * ry + b1;
    } else {
        return 0;
    }
    // Near-parallel lines return 1 with *x and *y untouched, which also drops any infinity from
    // the divisions above. A NaN den fails this test, so NaN can still reach the outputs.
    if (std::fabs(den) < 0.01)
        return 1;
    *x = rx;
    *y = ry;
    return 0;
}

double LengthLine(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

C_POINTd Average(C_POINTd a, C_POINTd b) {
    return C_POINTd{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

float MakePolarR(float x, float y) {
    float sum = x * x + y * y;
    return std::sqrt(sum);
}

// Each quadrant takes atan of a non-negative ratio with a non-zero divisor and adds the quadrant's
// starting angle, so results run from 0 to 2 * pi. The vector (0, 0) matches no branch and gives
// 0.
float MakePolarF(float x, float y) {
    if (x > 0 && y >= 0)
        return std::atan(y / x);
    if (x <= 0 && y > 0)
        return std::atan(-x / y) + kPiF / 2;
    if (x < 0 && y <= 0)
        return std::atan(y / x) + kPiF;
    if (x >= 0 && y < 0)
        return std::atan(-x / y) + 3 * kPiF / 2;
    return 0.0f;
}

bool DirectPoint(C_POINT* points, int count, int flags) {
    if (count <= 0 || points == nullptr)
        return true;
    auto edgeAngle = [&](int i) {
        const C_POINT& from = points[i];
        const C_POINT& to = points[(i + 1) % count];
        return MakePolarF(static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y));
    };
    for (int i = 0; i < count; ++i) {
        const double a = edgeAngle(i);
        const double b = edgeAngle((i + 1) % count);
        if (flags & 1) {
            // A falling angle is a clockwise turn unless it falls by more than pi, which means the
            // angle wrapped past 0. From 0.1 to 6.2 the rise is 6.1, so that is clockwise too.
            // Equal angles pass neither test, so collinear edges fail under either flag.
            bool clockwise = (a > b && a - b <= kPi) || (a < b && b - a > kPi);
            if (!clockwise)
                return false;
        }
        if (flags & 2) {
            bool counterClockwise = (a < b && b - a <= kPi) || (a > b && a - b > kPi);
            if (!counterClockwise)
                return false;
        }
    }
    return true;
}

C_POINTd PointID(C_POINT p) {
    return C_POINTd{double(p.x), double(p.y)};
}

C_POINT PointDI(C_POINTd p) {
    return C_POINT{round(p.x), round(p.y)};
}

// Values beyond the int range (and NaN, which comes from degenerate lines) are pinned to a
// defined result instead of an undefined conversion.
int round(double v) {
    return RoundHalfUp(v);
}

double absf(double v) {
    return v >= 0 ? v : -v;
}

double RToLine(F_LINE line, double x, double y) {
    // A nearly axis-parallel line is measured straight across, because dh below divides by K.
    if (std::fabs(line.K) < 0.001)
        return line.Type == 1 ? std::fabs(y - line.B) : std::fabs(x - line.B);
    double dv, dh;
    if (line.Type == 1) {
        dv = std::fabs(line.K * x + line.B - y);
        dh = std::fabs((y - line.B) / line.K - x);
    } else {
        dv = std::fabs(line.K * y + line.B - x);
        dh = std::fabs((x - line.B) / line.K - y);
    }
    if (dv == 0 || dh == 0)
        return 0;
    // dv and dh are the legs of a right triangle whose hypotenuse lies on the line, and its height
    // is the distance. For y = x and the point (0, 2) both legs are 2, giving 4 / sqrt(8) = 1.414.
    return dv * dh / std::sqrt(dv * dv + dh * dh);
}

double RToLine(F_LINE line, C_POINTd p) {
    return RToLine(line, p.x, p.y);
}

F_LINE MakeParallelLine(F_LINE line, C_POINTd p) {
    F_LINE result = line;
    if (line.Type == 1)
        result.B = p.y - line.K * p.x;
    else if (line.Type == 2)
        result.B = p.x - line.K * p.y;
    return result;
}

double FoundInclination(F_LINE a, F_LINE b) {
    const double ta = LineDirection(a);
    const double tb = LineDirection(b);
    double d = std::fabs(ta - tb);
    if (d > kPi / 2)
        d = kPi - d;
    // The result is ta - tb wrapped to a quarter turn either way. With ta = 3.0 and tb = 0.1, d =
    // 2.9 becomes 0.24 and the sign is negative.
    bool negative = (ta < tb && tb - ta < kPi / 2) || (ta > tb && ta - tb > kPi / 2);
    return negative ? -d : d;
}

F_LINE MakeLineFromPolar(double x, double y, double angle) {
    // One step of pi each way is enough only for angles from -pi up to 2 * pi.
    double theta = angle;
    if (theta >= kPi)
        theta -= kPi;
    if (theta < 0)
        theta += kPi;
    F_LINE line;
    if (theta < kPi / 4) {
        line.Type = 1;
        line.K = std::tan(theta);
    } else if (theta < kPi / 2) {
        line.Type = 2;
        line.K = std::tan(kPi / 2 - theta);
    } else if (theta < 3 * kPi / 4) {
        line.Type = 2;
        line.K = -std::tan(theta - kPi / 2);
    } else {
        line.Type = 1;
        line.K = -std::tan(kPi - theta);
    }
    line.B = line.Type == 1 ? y - line.K * x : x - line.K * y;
    return line;
}

F_LINE TurnLine(F_LINE line, double angle, C_POINTd p) {
    if (line.Type != 1 && line.Type != 2)
        return line;
    // The rise over one unit, taken between two points of the line as the sweeps do.
    const float rise = static_cast<float>((line.B + line.K) - line.B);
    double theta = line.Type == 1 ? MakePolarF(1.0f, rise) : MakePolarF(rise, 1.0f);
    if (theta >= kPi)
        theta -= kPi;
    const C_POINTd anchor = line.Type == 1 ? C_POINTd{0, line.B} : C_POINTd{line.B, 0};
    // The angle is subtracted: a horizontal line turned by pi / 6 goes to -pi / 6, wraps to 5/6 pi
    // and gets K = -0.577. MakeParallelLine then replaces B so that the line runs through p.
    F_LINE turned = MakeLineFromPolar(anchor.x, anchor.y, theta - angle);
    return MakeParallelLine(turned, p);
}

// The sums are exact in 64 bits and their products in 128 bits: long runs of large values
// would overflow 32-bit arithmetic.
F_LINE Approximation(int* values, int count) {
    __extension__ typedef __int128 Wide;
    int64_t s = 0, q = 0, v = 0, p = 0;
    for (int i = 0; i < count; ++i) {
        s += i;
        q += int64_t(i) * i;
        v += values[i];
        p += int64_t(i) * values[i];
    }
    // Least-squares fit of values[i] over i. For 1, 3, 5 the sums are s = 3, q = 5, v = 9, p = 13,
    // so den = 6, K = 2 and B = 1. Fewer than two values make den 0 and the result NaN.
    const double den = double(Wide(count) * q - Wide(s) * s);
    F_LINE line;
    line.Type = 1;
    line.K = double(Wide(count) * p - Wide(v) * s) / den;
    line.B = double(Wide(v) * q - Wide(p) * s) / den;
    return line;
}

namespace {

struct Step {
    double sx, sy;
};

Step StepAlong(const F_LINE& line, double d) {
    if (line.Type == 1) {
        // Splits d into non-negative parts for d >= 0; the callers add the signs. K = 0.75 and d =
        // 5 give sx = 4 and sy = 3.
        double sx = d / std::sqrt(line.K * line.K + 1);
        return {sx, std::fabs(line.K) * sx};
    }
    double sy = d / std::sqrt(line.K * line.K + 1);
    return {std::fabs(line.K) * sy, sy};
}

} // namespace

C_POINTd FindPointContinue(C_POINTd a, C_POINTd b, F_LINE line, double d) {
    const Step s = StepAlong(line, d);
    // Starts at a and moves away from b, while FindPointContinue_ moves towards b.
    return C_POINTd{a.x < b.x ? a.x - s.sx : a.x + s.sx, a.y < b.y ? a.y - s.sy : a.y + s.sy};
}

C_POINTd FindPointContinue_(C_POINTd a, C_POINTd b, F_LINE line, double d) {
    const Step s = StepAlong(line, d);
    return C_POINTd{a.x < b.x ? a.x + s.sx : a.x - s.sx, a.y < b.y ? a.y + s.sy : a.y - s.sy};
}

} // namespace lisomat
