// SPDX-License-Identifier: Apache-2.0
#include <cmath>

#include <gtest/gtest.h>

#include "lisomat.h"

using namespace lisomat;

TEST(Statistics, MeanVarianceAndCorrelationOfBothSequenceKinds) {
    int a[] = {1, 2, 3, 4};
    int b[] = {8, 6, 4, 2};
    double ad[] = {1.5, 2.5, 3.5, 4.5};
    EXPECT_DOUBLE_EQ(M_e(4, a), 2.5);
    EXPECT_DOUBLE_EQ(M_e(4, ad), 3.0);
    EXPECT_DOUBLE_EQ(D_e(4, a, 2.5), 1.25); // population variance, divided by n
    EXPECT_DOUBLE_EQ(D_e(4, ad, 3.0), 1.25);
    const double mb = M_e(4, b), db = D_e(4, b, mb);
    EXPECT_DOUBLE_EQ(KPK_e(4, a, b, 2.5, mb, 1.25, db), -1.0);
    double bd[] = {2.0, 2.5, 4.5, 5.0};
    const double mbd = M_e(4, bd), dbd = D_e(4, bd, mbd);
    // Hand-computed: covariance 5.5 / 4 = 1.375, variances 1.25 and 1.625.
    EXPECT_NEAR(KPK_e(4, ad, bd, 3.0, mbd, 1.25, dbd), 1.375 / std::sqrt(1.25 * 1.625), 1e-12);
}

TEST(Statistics, SignMinimumMaximum) {
    EXPECT_EQ(pmu(0.0), -1.0);
    EXPECT_EQ(pmu(-3.0), -1.0);
    EXPECT_EQ(pmu(1e-9), 1.0);
    EXPECT_EQ(min_(3, 2), 2);
    EXPECT_EQ(min_(-1, 2), -1);
    EXPECT_EQ(max_(3, 2), 3);
    EXPECT_EQ(max_(-1, 2), 2);
}
