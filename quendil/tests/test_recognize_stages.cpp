// SPDX-License-Identifier: Apache-2.0
// The stages of the picture search on small fixtures: rounding and line crossings, the cell
// decision, the module boundaries along a timing edge, the finder classification, the search
// options (binarisations, log, dumps) and the bounds of the working record.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "code_search.h"
#include "reading_fixtures.h"

namespace {

using namespace quendil;

// A 24-bit working image in the library's heap, released at the end of the test.
struct WorkImage {
    IMG img{};
    explicit WorkImage(const reading_fixtures::Picture& p)
        : img(reading_fixtures::WorkingCopy(p)) {}
    WorkImage(int w, int h, unsigned char fill)
        : WorkImage(reading_fixtures::Picture(w, h, fill)) {}
    ~WorkImage() { lisomat::DeleteByte(img.Data); }
    void Set(int x, int y, unsigned char b0, unsigned char b1, unsigned char b2) {
        unsigned char* p = PixelAt(img, x, y);
        p[0] = b0;
        p[1] = b1;
        p[2] = b2;
    }
};

F_LINE Horizontal(double y) {
    return F_LINE{0, 1, 0, y};
}
F_LINE Vertical(double x) {
    return F_LINE{0, 2, 0, x};
}

TEST(SearchGeometry, RoundHalfDown) {
    const struct {
        double value;
        int expected;
    } cases[] = {{2.5, 2}, {2.6, 3}, {2.4, 2}, {3.0, 3}, {0.0, 0}, {-2.6, -2}, {-2.4, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfDown(c.value), c.expected) << c.value;
}

TEST(SearchGeometry, CrossLinesOfEveryTypePair) {
    const struct {
        F_LINE a, b;
        int result;
        double x, y;
    } cases[] = {
        {F_LINE{0, 1, 1, 0}, F_LINE{0, 1, -1, 10}, 0, 5, 5},       // y = x, y = -x + 10
        {F_LINE{0, 2, 0.5, 1}, F_LINE{0, 2, -0.5, 7}, 0, 4, 6},    // x = y/2 + 1, x = -y/2 + 7
        {F_LINE{0, 1, 0.5, 2}, F_LINE{0, 2, 0, 4}, 0, 4, 4},       // y = x/2 + 2, x = 4
        {F_LINE{0, 2, 0, 4}, F_LINE{0, 1, 0.5, 2}, 0, 4, 4},       // the same, swapped
        {F_LINE{0, 1, 0.3, 1}, F_LINE{0, 1, 0.30005, 9}, 1, 0, 0}, // parallel
        {F_LINE{0, 1, 2, 0}, F_LINE{0, 2, 0.5, 3}, 1, 0, 0},       // y = 2x and x = y/2 + 3
    };
    for (const auto& c : cases) {
        double x = 0, y = 0;
        ASSERT_EQ(CrossLines(c.a, c.b, &x, &y), c.result);
        if (c.result == 0) {
            EXPECT_NEAR(x, c.x, 1e-9);
            EXPECT_NEAR(y, c.y, 1e-9);
        }
    }
}

TEST(SearchGeometry, LineTypeFollowsTheLongerExtent) {
    const F_LINE flat = LineThrough(0, 0, 10, 5);
    EXPECT_EQ(flat.Type, 1);
    EXPECT_DOUBLE_EQ(flat.K, 0.5);
    const F_LINE steep = LineThrough(2, 0, 7, 10);
    EXPECT_EQ(steep.Type, 2);
    EXPECT_DOUBLE_EQ(steep.K, 0.5);
    EXPECT_DOUBLE_EQ(steep.B, 2);
    EXPECT_EQ(LineThrough(0, 0, 4, 4).Type, 1); // |dx| = |dy|
}

// A cell of 12 counted pixels (box 3..8 x 0..1 after narrowing): dark against 1.2 x white,
// pure red pixels skipped.
TEST(CellDecision, DarkAgainstWhite) {
    const struct {
        int dark, white, red, expected;
    } cases[] = {{6, 5, 1, -1}, {7, 5, 0, 1},  {6, 6, 0, 0},
                 {12, 0, 0, 1}, {0, 12, 0, 0}, {0, 0, 12, -1}};
    for (const auto& c : cases) {
        WorkImage work(12, 2, 255);
        int index = 0;
        for (int y = 0; y <= 1; ++y)
            for (int x = 3; x <= 8; ++x, ++index) {
                if (index < c.dark)
                    work.Set(x, y, 0, 0, 0);
                else if (index < c.dark + c.red)
                    work.Set(x, y, 0, 0, 255);
            }
        EXPECT_EQ(CellValue(work.img, Horizontal(1), Vertical(0), Horizontal(0), Vertical(11)),
                  c.expected)
            << c.dark << " dark, " << c.white << " white";
    }
}

TEST(CellDecision, OnlyPixelsBetweenTheLinesCount) {
    // A slanted cell: left line x = y, right line x = y + 6, rows 0..4. Pixels left of the
    // left line are dark but lie outside the cell.
    WorkImage work(20, 5, 255);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < y; ++x)
            work.Set(x, y, 0, 0, 0);
    EXPECT_EQ(
        CellValue(work.img, Horizontal(4), F_LINE{0, 2, 1, 0}, Horizontal(0), F_LINE{0, 2, 1, 6}),
        0);
    // A cell partly outside the picture reads only the pixels inside.
    WorkImage dark(4, 4, 0);
    EXPECT_EQ(CellValue(dark.img, Horizontal(6), Vertical(-3), Horizontal(-2), Vertical(2)), 1);
}

std::unique_ptr<CODE_SEARCH> WithRuns(std::vector<int> lengths, int firstColour) {
    auto s = std::make_unique<CODE_SEARCH>();
    s->RunCount = static_cast<int>(lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) {
        s->RunLength[i] = lengths[i];
        s->RunColor[i] = (firstColour + static_cast<int>(i)) % 2;
    }
    return s;
}

TEST(ModuleBoundaries, FittedCumulativeLengths) {
    const struct {
        const char* name;
        std::vector<int> lengths;
        int firstColour;
        std::vector<int> boundaries;
    } cases[] = {
        {"even", {5, 5, 5, 5}, 1, {5, 10, 15}},
        {"growing", {4, 5, 6, 7}, 1, {4, 9, 15}},
        {"noisy but linear on average", {5, 6, 4, 5}, 1, {5, 10, 15}},
        {"first light sliver of 2 dropped", {2, 5, 5, 5, 5}, 0, {5, 10, 15}},
        {"first light sliver of 1 dropped", {1, 5, 5, 5, 5}, 0, {5, 10, 15}},
        {"first light run of 3 is a module", {3, 3, 3, 3}, 0, {3, 6, 9}},
        {"first dark run of 2 is a module", {2, 2, 2}, 1, {2, 4}},
    };
    for (const auto& c : cases) {
        auto s = WithRuns(c.lengths, c.firstColour);
        int positions[kGridSide];
        double total = 0;
        const int n = FitBoundaries(*s, positions, &total);
        ASSERT_EQ(n, static_cast<int>(c.boundaries.size()) + 1) << c.name;
        for (size_t m = 0; m < c.boundaries.size(); ++m)
            EXPECT_EQ(positions[m], c.boundaries[m]) << c.name << " boundary " << m;
    }
}

TEST(ModuleBoundaries, MoreModulesThanTheGridTakesAreRefused) {
    auto s = WithRuns(std::vector<int>(kGridSide + 1, 3), 1);
    int positions[kGridSide];
    double total = 0;
    EXPECT_EQ(FitBoundaries(*s, positions, &total), -1);
    s->RunCount = kGridSide;
    EXPECT_EQ(FitBoundaries(*s, positions, &total), kGridSide);
}

// Search on a picture; the record keeps the working image.
struct Searched {
    std::unique_ptr<CODE_SEARCH> s = std::make_unique<CODE_SEARCH>();
    int result = 0;
    Searched(const reading_fixtures::Picture& p, int options, int threshold = 128,
             const char* imageDump = "", const char* gridDump = "") {
        s->Work = reading_fixtures::WorkingCopy(p);
        result = SearchCode(*s, threshold, imageDump, gridDump, options);
    }
    ~Searched() { lisomat::DeleteByte(s->Work.Data); }
};

reading_fixtures::Matrix SampleMatrix() {
    return reading_fixtures::EncodeMatrix("stage test", ecc200::kEncodeAscii, 16, 16);
}

void ExpectGridEquals(const CODE_SEARCH& s, const reading_fixtures::Matrix& m) {
    ASSERT_EQ(s.GridColumns, m.columns);
    ASSERT_EQ(s.GridRows, m.rows);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.columns; ++c)
            EXPECT_EQ(s.Grid[r * kGridSide + c], m.At(r, c)) << r << "," << c;
}

TEST(FinderSearch, UprightSymbolLegsAndGrid) {
    const auto m = SampleMatrix();
    Searched found(reading_fixtures::Draw(m, 8, 16), 0);
    ASSERT_EQ(found.result, 1);
    const CODE_SEARCH& s = *found.s;
    // C at the lower left, F at the lower right, O at the upper left (bottom row first).
    EXPECT_NEAR(s.PointX[s.C], 16, 1);
    EXPECT_NEAR(s.PointY[s.C], 16, 1);
    EXPECT_NEAR(s.PointX[s.F], 16 + 16 * 8 - 1, 1);
    EXPECT_NEAR(s.PointY[s.F], 16, 1);
    EXPECT_NEAR(s.PointX[s.O], 16, 1);
    EXPECT_NEAR(s.PointY[s.O], 16 + 16 * 8 - 1, 1);
    ExpectGridEquals(s, m);
}

TEST(FinderSearch, SideAccuracyOfATracedEdge) {
    const auto m = SampleMatrix();
    Searched found(reading_fixtures::Draw(m, 8, 16), 0);
    ASSERT_EQ(found.result, 1);
    const CODE_SEARCH& s = *found.s;
    EXPECT_LT(SideAccuracy(s, s.C, s.F), 0.01); // the solid finder leg
    EXPECT_LT(SideAccuracy(s, s.C, s.O), 0.01);
    EXPECT_EQ(SideAccuracy(s, s.C, s.C), kNotStraight);
}

TEST(FinderSearch, ShapesWithoutAnLAreSkipped) {
    reading_fixtures::Picture p(200, 200, 255);
    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 80; ++x)
            p.At(x, y) = 0; // square: four straight sides
    for (int y = 120; y < 130; ++y)
        for (int x = 20; x < 180; ++x)
            p.At(x, y) = 0; // bar
    for (int y = 140; y < 190; ++y)
        for (int x = 100; x < 190; ++x)
            p.At(x, y) = (x < 110 || y < 150) ? 0 : 255; // a bare L: no timing edges
    EXPECT_EQ(Searched(p, 0).result, 0);
}

// A gray symbol (dark 40-79, light 170-209) read after the search's own binarisation.
TEST(SearchOptions, BinarisationsReadAGraySymbol) {
    const auto m = SampleMatrix();
    reading_fixtures::Picture p = reading_fixtures::Draw(m, 8, 16);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.At(x, y) = static_cast<unsigned char>(p.At(x, y) == 0 ? 40 + (7 * x + 3 * y) % 40
                                                                    : 170 + (5 * x + y) % 40);
    EXPECT_EQ(Searched(p, 0).result, 0); // no binarisation: nothing is white
    const struct {
        int options;
        int threshold;
    } cases[] = {{kOptionHistogram, 0},
                 {kOptionMeanMinus40, 0},
                 {kOptionMeanPlus10, 0},
                 {kOptionGridDump, 128}};
    for (const auto& c : cases) {
        Searched found(p, c.options, c.threshold);
        EXPECT_EQ(found.result, 1) << c.options;
        if (found.result == 1)
            ExpectGridEquals(*found.s, m);
    }
}

TEST(SearchOptions, HistogramThresholdIsTheDarkPeakBelowTheLightOne) {
    reading_fixtures::Picture p(100, 10, 200);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            p.At(x, y) = 40;
    WorkImage work(p);
    EXPECT_EQ(HistogramThreshold(work.img), 40);
}

// Runs in a scratch folder: the log goes to the current folder.
class InScratchFolder : public testing::Test {
  protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() /
                 ("quendil_search_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path previous, folder;
};

extern "C" int Recognize(lisomat::IMG, int, int, int, int, int*, char*);

TEST_F(InScratchFolder, LogOnlyUnderItsOption) {
    const auto p = reading_fixtures::Draw(SampleMatrix(), 8, 16);
    int points[8];
    char text[4000];
    ASSERT_EQ(Recognize(reading_fixtures::ToLibraryImage(p), 0, 0, 0, 0, points, text), 0);
    EXPECT_FALSE(std::filesystem::exists("r.log"));

    ASSERT_EQ(Searched(p, kOptionLog).result, 1);
    std::ifstream log("r.log");
    std::string first;
    ASSERT_TRUE(std::getline(log, first));
    EXPECT_NE(first.find(":x="), std::string::npos) << first;
    EXPECT_NE(first.find(",ll="), std::string::npos) << first;
    bool runLine = false;
    for (std::string line; std::getline(log, line);)
        runLine = runLine || line.rfind("NEWW-16:", 0) == 0;
    EXPECT_TRUE(runLine);
}

TEST_F(InScratchFolder, DumpsAfterASuccessfulSearch) {
    const auto m = SampleMatrix();
    const auto p = reading_fixtures::Draw(m, 8, 16);
    Searched found(p, kOptionImageDump | kOptionGridDump | kOptionDrawLines, 128, "image.bmp",
                   "grid.txt");
    ASSERT_EQ(found.result, 1);
    EXPECT_EQ(std::filesystem::file_size("image.bmp"),
              54u + static_cast<unsigned>(found.s->Work.LineBytes * found.s->Work.Height));
    std::ifstream grid("grid.txt");
    std::string top;
    ASSERT_TRUE(std::getline(grid, top));
    EXPECT_EQ(top, "1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,");
    // The found lines are drawn in red into the working image.
    int red = 0;
    for (int y = 0; y < found.s->Work.Height; ++y)
        for (int x = 0; x < found.s->Work.Width; ++x) {
            const unsigned char* px = PixelAt(found.s->Work, x, y);
            red += px[0] == 0 && px[1] == 0 && px[2] == 255;
        }
    EXPECT_GT(red, 16 * 8);
}

// A comb of many teeth gives the tracer more branches than its stack holds; the walk along
// a ray of more than the sample capacity keeps counting runs.
TEST(SearchBounds, ManyBranchesAndLongRays) {
    reading_fixtures::Picture comb(1200, 40, 255);
    for (int x = 0; x < 1200; ++x) {
        comb.At(x, 5) = 0;
        if (x % 4 == 0)
            for (int y = 6; y < 35; ++y)
                comb.At(x, y) = 0;
    }
    Searched traced(comb, 0);
    EXPECT_EQ(traced.result, 0);
    EXPECT_LE(traced.s->StackCount, kBranchStackSize);

    // Rows of stripes: runs of 2 pixels (750 runs) and of 1 pixel (1500 runs).
    WorkImage stripes(1500, 3, 255);
    for (int x = 0; x < 1500; ++x) {
        if (x % 4 < 2)
            stripes.Set(x, 1, 0, 0, 0);
        if (x % 2 == 0)
            stripes.Set(x, 2, 0, 0, 0);
    }
    auto s = std::make_unique<CODE_SEARCH>();
    s->Work = stripes.img;
    s->PointX[0] = 0; // C
    s->PointY[0] = 0;
    s->PointX[1] = 1499; // E
    s->PointY[1] = 0;
    EXPECT_EQ(WalkRuns(*s, Horizontal(1), 0, 1, 1, 5000), 1500);
    EXPECT_EQ(s->SampleCount, kSampleCapacity);
    EXPECT_EQ(s->RunCount, 750);
    EXPECT_EQ(WalkRuns(*s, Horizontal(2), 0, 2, 1, 5000), kRunCapacity);
    EXPECT_EQ(s->RunCount, kRunCapacity); // stops at the run capacity
}

} // namespace
