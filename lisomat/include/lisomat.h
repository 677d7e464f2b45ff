// SPDX-License-Identifier: Apache-2.0
// lisomat: the image-processing library shared by the program and every symbology module.
//
// Pictures cross every boundary as IMG records passed by value. Pixel buffers that the
// library creates come from its own heap and go back only through DeleteByte, DeleteImg or
// a consuming operation (Transform1, Img_Dilate, Img_Erode).
//
// Everything lives in namespace lisomat so that none of our names (round, absf, ...) can
// interpose on the C library's symbols of the same name.
#pragma once

#include <cstdint>

#if defined(LISOMAT_BUILDING)
#define LISOMAT_API __attribute__((visibility("default")))
#else
#define LISOMAT_API
#endif

namespace lisomat {

// ---------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------

// One picture. Row 0 is the first row in memory; pictures taken from bitmaps hold the
// bottom row of the picture first.
struct IMG {
    unsigned char* Data = nullptr; // first byte of row 0
    int32_t Width = 0;             // pixels per row
    int32_t LineBytes = 0;         // bytes from one row to the next (multiple of 4)
    int32_t Height = 0;            // number of rows
    uint8_t Valid = 0;             // 1 when the record holds an image
    uint8_t Gray = 0;              // 1: one gray byte per pixel; 0: blue, green, red
};

struct C_POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct C_POINTd {
    double x = 0;
    double y = 0;
};

// A straight line: Type 1 is y = K*x + B (nearer horizontal), Type 2 is x = K*y + B.
// Kind is 3 on lines made by MakeLine and 0 on lines of the other constructors; nothing
// reads it.
struct F_LINE {
    int32_t Kind = 0;
    int32_t Type = 0;
    double K = 0;
    double B = 0;
};

// Quadrilateral; its outline runs P1 -> P3 -> P2 -> P4 -> P1 (P1/P2 and P3/P4 are opposite).
struct FOUR_FIG_P {
    C_POINT P1, P2, P3, P4;
};

struct FOUR_FIG_Pd {
    C_POINTd P1, P2, P3, P4;
};

// Rectangle as left, top, right, bottom.
struct tagRECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Gray-level histogram; BinCount -1 marks a histogram that holds nothing. Sum is 0 after
// CreateHistogram and the total count after MakeHistogramIMG.
struct HISTOGRAM {
    int32_t BinCount = -1;
    int32_t Sum = 0;
    int32_t* Bins = nullptr; // owned; released with DeleteHistogram
};

// A decoded picture file: 24-bit blue-green-red pixels, bottom row first, rows padded to a
// multiple of 4 bytes. This is what the program's picture control takes; released with
// DeletePictureFile.
struct BITMAP_PICTURE {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t LineBytes = 0;
    unsigned char* Bits = nullptr;
};
using HBITMAP = BITMAP_PICTURE*;

// ---------------------------------------------------------------------------------------
// Ownership
// ---------------------------------------------------------------------------------------

LISOMAT_API void DeleteImg(IMG img);
LISOMAT_API void DeleteByte(unsigned char* p);

// ---------------------------------------------------------------------------------------
// Pixel-buffer operations and drawing
// ---------------------------------------------------------------------------------------

LISOMAT_API int CopyIMG(IMG src, IMG* dst);
LISOMAT_API IMG Img24To8(IMG src);
LISOMAT_API IMG Img8To24(IMG src);
LISOMAT_API void ClearImage(IMG img);
LISOMAT_API void DrawPoint(IMG img, int x, int y, unsigned char c0, unsigned char c1,
                           unsigned char c2);
LISOMAT_API int DrawRect(IMG img, int x1, int y1, int x2, int y2, unsigned char c0,
                         unsigned char c1, unsigned char c2);
LISOMAT_API void DrawFillRect(IMG img, int x1, int y1, int x2, int y2, unsigned char c0,
                              unsigned char c1, unsigned char c2);
LISOMAT_API int DrawLine(IMG img, int x1, int y1, int x2, int y2, unsigned char c0,
                         unsigned char c1, unsigned char c2);
LISOMAT_API int DrawLine(IMG img, F_LINE line, unsigned char c0, unsigned char c1,
                         unsigned char c2);
// ReduceImage and IncreaseImg leave Valid at 0: the caller marks the result valid.
LISOMAT_API IMG ReduceImage(IMG src, int step);
LISOMAT_API IMG IncreaseImg(IMG src, int factor);
LISOMAT_API int UpDownImage(IMG img);
LISOMAT_API IMG Transform1(IMG src); // consumes src

// ---------------------------------------------------------------------------------------
// Picture files
// ---------------------------------------------------------------------------------------

// Pictures larger than 200 megapixels or a million pixels a side, and files larger than
// 1 GiB, are refused.
// OpenDF reads top-down files (negative height) and stores them bottom row first like all
// others; it refuses a negative width. SaveDF returns 1 also for an invalid picture or a
// failed write.
LISOMAT_API IMG OpenDF(const char* path);
LISOMAT_API int SaveDF(const char* path, IMG img);
// Any picture file the decoder knows: PNG, JPEG, BMP, GIF, PNM, TIFF and WebP among others.
// Transparent pixels are shown on white.
LISOMAT_API IMG OpenGraphFile(const char* path);
LISOMAT_API HBITMAP LoadPictureFile(const char* path); // null on any failure
// Page page (0 first) of a picture file: only a multi-page TIFF has more than page 0.
// pageCount (may be null) receives the file's number of pages when the file could be read
// (1 for every single-picture format), else 0. Null on any failure, as LoadPictureFile.
LISOMAT_API HBITMAP LoadPicturePage(const char* path, int page, int* pageCount);
// The same page as gray levels, one byte per pixel: 0.071 B + 0.707 G + 0.222 R of the pixel
// LoadPicturePage gives, rounded; rows bottom first as in every IMG. PNG and JPEG pictures are
// turned into gray row by row as they are decoded, so their 24-bit picture is never held.
// Valid 0 on any failure; released with DeleteImg.
LISOMAT_API IMG LoadGrayPicturePage(const char* path, int page, int* pageCount);
LISOMAT_API void DeletePictureFile(HBITMAP bitmap); // accepts null
// Why a picture file would or would not load, from its header alone: 0 it is within the
// limits above (width and height set), 1 it is no picture file the decoder knows, 2 the
// picture or the file is too large (width and height set when the header told them).
LISOMAT_API int CheckPictureFile(const char* path, int* width, int* height);

// Why the calling thread's last OpenGraphFile, LoadPictureFile, LoadPicturePage or
// LoadGrayPicturePage gave no picture (Cause kPictureLoaded after one that gave a picture).
enum PictureLoadCause : int32_t {
    kPictureLoaded = 0,
    kPictureCannotOpen = 1,     // SystemError: the errno of opening or reading the file
    kPictureNotRegularFile = 2, // a folder, a FIFO, a device: never opened for reading
    kPictureEmptyFile = 3,      // no bytes at all
    kPictureFileTooLarge = 4,   // FileBytes above LimitFileBytes
    kPictureTooLarge = 5,       // Width x Height, as the header claims, above LimitPixels
    kPictureUnknownFormat = 6,  // no decoder knows the file's first bytes
    kPictureUndecodable = 7,    // Format named, but its data cannot be decoded
    kPictureNoSuchPage = 8,     // Pages: the pages the file has
    kPictureOutOfMemory = 9,
    kPictureFolder = 10, // a folder named as a picture
};
struct PICTURE_LOAD_FAILURE {
    int32_t Cause = kPictureLoaded;
    int32_t SystemError = 0;
    int64_t Width = 0, Height = 0;
    int32_t Pages = 0;
    int64_t FileBytes = 0;
    int64_t LimitPixels = 0, LimitSide = 0, LimitFileBytes = 0;
    const char* Format = ""; // "PNG", "TIFF" ... when the first bytes name one; a static text
};
LISOMAT_API PICTURE_LOAD_FAILURE LastPictureLoadFailure();

// ---------------------------------------------------------------------------------------
// Binarisation, morphology and border marking
// ---------------------------------------------------------------------------------------

LISOMAT_API void ThresholdImage(IMG img, unsigned char level, int x0, int y0, int x1, int y1);
LISOMAT_API void Adaptive2ThresholdImage(IMG img, unsigned char level, unsigned char weight, int x0,
                                         int y0, int x1, int y1, int block);
LISOMAT_API IMG AdaptiveThresholdImage(IMG src, int window, int x0, int y0, int x1, int y1,
                                       int mode);
LISOMAT_API IMG Img_Dilate(IMG img); // consumes img
LISOMAT_API IMG Img_Erode(IMG img);  // consumes img
LISOMAT_API void AllocationBorders(IMG img);
LISOMAT_API void AllocationBordersRect(IMG img, int x0, int y0, int x1, int y1, int mode);
LISOMAT_API int AllocationUnknownPixels(IMG a, IMG b, int mode);
LISOMAT_API C_POINTd CentreWeights(IMG img);

// ---------------------------------------------------------------------------------------
// Plane geometry
// ---------------------------------------------------------------------------------------

LISOMAT_API F_LINE MakeLine(double x1, double y1, double x2, double y2);
LISOMAT_API F_LINE MakeLine(C_POINT a, C_POINT b);
LISOMAT_API F_LINE MakeLine(C_POINTd a, C_POINTd b);
LISOMAT_API int Intersection(F_LINE a, F_LINE b, double* x, double* y);
LISOMAT_API double LengthLine(double x1, double y1, double x2, double y2);
LISOMAT_API C_POINTd Average(C_POINTd a, C_POINTd b);
LISOMAT_API float MakePolarR(float x, float y);
LISOMAT_API float MakePolarF(float x, float y);
LISOMAT_API bool DirectPoint(C_POINT* points, int count, int flags);
LISOMAT_API C_POINTd PointID(C_POINT p);
LISOMAT_API C_POINT PointDI(C_POINTd p);
LISOMAT_API int round(double v); // half up for v >= 0, truncation below 0
LISOMAT_API double absf(double v);
LISOMAT_API double RToLine(F_LINE line, double x, double y);
LISOMAT_API double RToLine(F_LINE line, C_POINTd p);
LISOMAT_API F_LINE MakeParallelLine(F_LINE line, C_POINTd p);
LISOMAT_API double FoundInclination(F_LINE a, F_LINE b);
LISOMAT_API F_LINE TurnLine(F_LINE line, double angle, C_POINTd p);
LISOMAT_API F_LINE MakeLineFromPolar(double x, double y, double angle);
LISOMAT_API F_LINE Approximation(int* values, int count);
LISOMAT_API C_POINTd FindPointContinue(C_POINTd a, C_POINTd b, F_LINE line, double d);
LISOMAT_API C_POINTd FindPointContinue_(C_POINTd a, C_POINTd b, F_LINE line, double d);

// ---------------------------------------------------------------------------------------
// Histograms and statistics
// ---------------------------------------------------------------------------------------

LISOMAT_API HISTOGRAM CreateHistogram(int n);
LISOMAT_API void DeleteHistogram(HISTOGRAM h);
LISOMAT_API HISTOGRAM MakeHistogramIMG(IMG img, int x0, int y0, int x1, int y1, int n);
LISOMAT_API int MaxHistogramElem(HISTOGRAM h);
LISOMAT_API int DrawHistogram(HISTOGRAM h, IMG img);
LISOMAT_API double CompareHistogram(HISTOGRAM a, HISTOGRAM b);
LISOMAT_API int CompareHistogram1(HISTOGRAM a, HISTOGRAM b, double f);
LISOMAT_API double CompareHist(HISTOGRAM a, HISTOGRAM b, int mode);
LISOMAT_API double M_e(int n, int* v);
LISOMAT_API double M_e(int n, double* v);
LISOMAT_API double D_e(int n, int* v, double m);
LISOMAT_API double D_e(int n, double* v, double m);
LISOMAT_API double KPK_e(int n, int* a, int* b, double ma, double mb, double da, double db);
LISOMAT_API double KPK_e(int n, double* a, double* b, double ma, double mb, double da, double db);
LISOMAT_API double pmu(double v);
LISOMAT_API double min_(double a, double b);
LISOMAT_API double max_(double a, double b);

} // namespace lisomat

// The contour, grid, run-length, sweep and segmentation part of the library.
#include "lisomat_shapes.h"
