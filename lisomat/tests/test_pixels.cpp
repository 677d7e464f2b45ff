// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "lisomat.h"
#include "picture_fixtures.h"

using namespace lisomat;
using fixtures::Owned;
using fixtures::Picture;

// A buffer the library made goes back through DeleteByte; releasing nothing is harmless (the
// sanitizer build sees a double or a wild free). The made picture is checked, so that the
// release is of a real buffer.
TEST(Ownership, LibraryBuffersGoBackAndReleasingNothingIsHarmless) {
    DeleteByte(nullptr);
    DeleteImg(IMG{});
    const IMG made = Img8To24(Picture(2, 2, true, 9).img);
    ASSERT_NE(made.Data, nullptr);
    ASSERT_EQ(made.Valid, 1);
    ASSERT_EQ(made.Gray, 0);
    ASSERT_EQ(made.LineBytes, 8);
    for (int y = 0; y < 2; ++y)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(made.Data[y * made.LineBytes + k], 9) << y << "," << k;
    DeleteByte(made.Data);
}

TEST(Layout, NewPicturesPadRowsToFourBytes) {
    struct Case {
        int width;
        bool gray;
        int lineBytes;
    };
    const Case cases[] = {{1, false, 4}, {2, false, 8}, {4, false, 12}, {5, true, 8}, {4, true, 4}};
    for (const Case& c : cases) {
        Picture src(c.width, 3, !c.gray, 77); // converted to the other depth
        Owned converted(c.gray ? Img24To8(src.img) : Img8To24(src.img));
        EXPECT_EQ(converted.img.LineBytes, c.lineBytes) << c.width;
        EXPECT_EQ(converted.img.Width, c.width);
        EXPECT_EQ(converted.img.Height, 3);
        EXPECT_EQ(converted.img.Gray, c.gray ? 1 : 0);
        EXPECT_EQ(converted.img.Valid, 1);
    }
}

TEST(CopyIMG, StatusCodesInOrderAndAnIndependentCopy) {
    Picture p(3, 2, false, 5);
    IMG dst;
    IMG bad = p.img;
    bad.Valid = 0;
    bad.Height = 0;
    EXPECT_EQ(CopyIMG(bad, &dst), 1);
    bad.Valid = 1;
    EXPECT_EQ(CopyIMG(bad, &dst), 2);
    bad = p.img;
    bad.LineBytes = 0;
    EXPECT_EQ(CopyIMG(bad, &dst), 2);
    bad = p.img;
    bad.Data = nullptr;
    EXPECT_EQ(CopyIMG(bad, &dst), 3);

    p.img.Gray = 0;
    ASSERT_EQ(CopyIMG(p.img, &dst), 0);
    Owned copy(dst);
    EXPECT_NE(copy.img.Data, p.img.Data);
    EXPECT_EQ(copy.img.Width, 3);
    EXPECT_EQ(copy.img.LineBytes, 12);
    EXPECT_EQ(copy.img.Height, 2);
    EXPECT_EQ(copy.img.Valid, 1);
    EXPECT_EQ(0, std::memcmp(copy.img.Data, p.img.Data, 24));
    p.Set(0, 0, 1, 2, 3);
    EXPECT_EQ(*copy.At(0, 0), 5); // the copy does not follow the original
}

TEST(DepthConversion, GrayLevelsTruncateTheWeightedSum) {
    struct Case {
        unsigned char b, g, r, gray;
    };
    const Case cases[] = {{255, 255, 255, 255}, {0, 255, 0, 180}, {0, 0, 255, 56},
                          {255, 0, 0, 18},      {1, 1, 1, 0},     {128, 128, 128, 127},
                          {0, 0, 0, 0},         {10, 20, 30, 21}};
    Picture colour(int(std::size(cases)), 1, false);
    for (size_t i = 0; i < std::size(cases); ++i)
        colour.Set(int(i), 0, cases[i].b, cases[i].g, cases[i].r);
    Owned gray(Img24To8(colour.img));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(*gray.At(int(i), 0), cases[i].gray) << i;

    Picture g = Picture::FromRows({{0, 100, 255}, {7, 8, 9}});
    Owned wide(Img8To24(g.img));
    EXPECT_EQ(wide.img.Gray, 0);
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(wide.At(x, 1)[c], g.Gray(x, 1));
}

TEST(DepthConversion, EmptyOrBufferlessPicturesGiveEmptyResults) {
    Picture p(4, 4, false);
    IMG zeroWide = p.img;
    zeroWide.Width = 0;
    IMG noData = p.img;
    noData.Data = nullptr;
    for (IMG src : {zeroWide, noData}) {
        IMG gray = Img24To8(src);
        EXPECT_EQ(gray.Data, nullptr);
        EXPECT_EQ(gray.Valid, 0);
        IMG wide = Img8To24(src);
        EXPECT_EQ(wide.Data, nullptr);
        EXPECT_EQ(ReduceImage(src, 2).Data, nullptr);
        EXPECT_EQ(IncreaseImg(src, 2).Data, nullptr);
    }
    EXPECT_EQ(ReduceImage(p.img, 0).Data, nullptr); // a step of 0 is refused, not divided by
}

TEST(Scaling, ReduceSubsamplesAndIncreaseRepeatsPixels) {
    Picture p(5, 5, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            p.Gray(x, y) = static_cast<unsigned char>(10 * y + x);
    Owned reduced(ReduceImage(p.img, 2));
    EXPECT_EQ(reduced.img.Width, 2);
    EXPECT_EQ(reduced.img.Height, 2);
    EXPECT_EQ(reduced.img.LineBytes, 4);
    EXPECT_EQ(reduced.img.Valid, 0); // the caller marks it valid
    EXPECT_EQ(*reduced.At(0, 0), 0);
    EXPECT_EQ(*reduced.At(1, 0), 2);
    EXPECT_EQ(*reduced.At(0, 1), 20);
    EXPECT_EQ(*reduced.At(1, 1), 22);

    Picture c(2, 1, false);
    c.Set(0, 0, 1, 2, 3);
    c.Set(1, 0, 4, 5, 6);
    Owned big(IncreaseImg(c.img, 3));
    EXPECT_EQ(big.img.Width, 6);
    EXPECT_EQ(big.img.Height, 3);
    EXPECT_EQ(big.img.LineBytes, 20);
    EXPECT_EQ(big.img.Gray, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(big.At(x, y)[2], x < 3 ? 3 : 6) << x << "," << y;
}

TEST(UpDownImage, ReversesRowOrder) {
    Picture p = Picture::FromRows({{1, 2}, {3, 4}, {5, 6}});
    EXPECT_EQ(UpDownImage(p.img), 0);
    EXPECT_EQ(p.Gray(0, 0), 5);
    EXPECT_EQ(p.Gray(1, 1), 4);
    EXPECT_EQ(p.Gray(1, 2), 2);
    Picture one = Picture::FromRows({{9, 8, 7}});
    UpDownImage(one.img);
    EXPECT_EQ(one.Gray(0, 0), 9);
    EXPECT_EQ(one.Gray(2, 0), 7);
}

TEST(Transform1, FramesAndConsumesItsInput) {
    Picture p(2, 2, false, 200);
    IMG src = fixtures::LibraryCopy(p);
    Owned framed(Transform1(src)); // src's buffer is released here; ASan would see a leak
    EXPECT_EQ(framed.img.Width, 22);
    EXPECT_EQ(framed.img.Height, 22);
    EXPECT_EQ(framed.img.LineBytes, 68);
    EXPECT_EQ(framed.img.Valid, 1);
    EXPECT_EQ(framed.At(10, 0)[0], 200);
    EXPECT_EQ(framed.At(11, 1)[2], 200);
    EXPECT_EQ(framed.At(9, 0)[0], 0);
    EXPECT_EQ(framed.At(12, 0)[0], 0); // the source's padding is not copied as a pixel
    EXPECT_EQ(framed.At(10, 2)[0], 0);
}

TEST(ClearImage, ZeroesColourPicturesOnly) {
    Picture colour(3, 2, false, 90);
    ClearImage(colour.img);
    for (unsigned char b : colour.bytes)
        EXPECT_EQ(b, 0);
    Picture gray(3, 2, true, 90);
    ClearImage(gray.img);
    EXPECT_EQ(gray.Gray(1, 1), 90);
}
