// SPDX-License-Identifier: Apache-2.0
// Mean, variance and correlation of integer or real sequences, and small real helpers.
#include <cmath>

#include "lisomat.h"

namespace lisomat {

namespace {

// The sum is a double even for int input, so adding many large ints cannot overflow and the
// division keeps its fraction; n = 0 gives NaN.
template <typename T> double Mean(int n, const T* v) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    return sum / n;
}

// The mean m comes from the caller. Dividing by n rather than n - 1 makes 1 and 3 with m = 2 give
// 1.
template <typename T> double Variance(int n, const T* v, double m) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += (v[i] - m) * (v[i] - m);
    return sum / n;
}

template <typename T>
double Correlation(int n, const T* a, const T* b, double ma, double mb, double da, double db) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += (a[i] - ma) * (b[i] - mb);
    // da and db are variances, hence the roots; a constant sequence has variance 0 and yields NaN.
    return sum / (n * std::sqrt(da) * std::sqrt(db));
}

} // namespace

double M_e(int n, int* v) {
    return Mean(n, v);
}
double M_e(int n, double* v) {
    return Mean(n, v);
}

double D_e(int n, int* v, double m) {
    return Variance(n, v, m);
}
double D_e(int n, double* v, double m) {
    return Variance(n, v, m);
}

double KPK_e(int n, int* a, int* b, double ma, double mb, double da, double db) {
    return Correlation(n, a, b, ma, mb, da, db);
}
double KPK_e(int n, double* a, double* b, double ma, double mb, double da, double db) {
    return Correlation(n, a, b, ma, mb, da, db);
}

// Zero and NaN both give -1.
double pmu(double v) {
    return v > 0 ? 1.0 : -1.0;
}

// A NaN on either side fails the comparison, so a is returned.
double min_(double a, double b) {
    return b <= a ? b : a;
}

double max_(double a, double b) {
    return b >= a ? b : a;
}

} // namespace lisomat
