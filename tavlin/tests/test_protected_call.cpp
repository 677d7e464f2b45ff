// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <stdexcept>

#include "tavlin/picture.h"
#include "tavlin/protected_call.h"
#include "test_support.h"

using namespace tavlin;

namespace {

// Keeps a module loaded for as long as the object lives. Pointers taken through Get are valid only
// until then, so each test holds the object in a local declared before them.
class LoadedModule {
  public:
    explicit LoadedModule(const std::string& name)
        : handle(dlopen(tavlin_test::TestModule(name).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedModule() {
        if (handle != nullptr)
            dlclose(handle);
    }
    // Gives null both when the library didn't load and when it lacks the name, so a caller that
    // needs the function has to check the pointer first.
    template <class Fn> Fn Get(const char* name) const {
        return handle == nullptr ? nullptr : reinterpret_cast<Fn>(dlsym(handle, name));
    }
    void* handle;
};

// A gray picture from the image library's heap, as the modules receive it.
LibraryImage GrayPicture(int width, int height) {
    // The colour picture ends with this function; what the caller receives is the converted gray
    // one, held by LibraryImage.
    Picture24 source = Picture24::Blank(width, height);
    return LibraryImage(lisomat::Img24To8(source.View()));
}

} // namespace

TEST(ProtectedCall, FaultsAndExceptionsInTheModuleGiveMinusTen) {
    LoadedModule faulty("faulty_module");
    const auto recognize = faulty.Get<RecognizeFn>(contract::kRecognize);
    const auto decode = faulty.Get<DecodeFn>(contract::kDecode);
    const auto errorsInfo = faulty.Get<ErrorsInfoFn>(contract::kErrorsInfo);
    ASSERT_NE(recognize, nullptr);
    for (const int width : {8, 1}) { // 8: null dereference, 1: escaping C++ exception
        LibraryImage picture = GrayPicture(width, 8);
        // The region's corners are inclusive, hence width - 1 and 7 for a picture eight rows high.
        // At width 1 the region is a single column.
        const ModuleCallResult r =
            ProtectedRecognize(recognize, errorsInfo, picture.Get(), 0, 0, width - 1, 7, 1);
        EXPECT_EQ(r.Result, contract::kEscapedError) << width;
        EXPECT_FALSE(r.HasMessage);
    }
    // Decode fails normally, then ErrorsInfo faults: the whole region counts as escaped.
    LibraryImage picture = GrayPicture(8, 8);
    EXPECT_EQ(ProtectedDecode(decode, errorsInfo, picture.Get(), 1).Result,
              contract::kEscapedError);
    // Without ErrorsInfo the failure code comes through and no message is shown.
    const ModuleCallResult plain = ProtectedDecode(decode, nullptr, picture.Get(), 1);
    // The module's own failure code, 1, differs from kEscapedError, so callers can tell an
    // ordinary "not read" from a fault.
    EXPECT_EQ(plain.Result, 1);
    EXPECT_FALSE(plain.HasMessage);
}

TEST(ProtectedCall, SuccessBringsTextAndCornersBack) {
    LoadedModule reader("fake_reader");
    LibraryImage picture = GrayPicture(20, 10);
    const ModuleCallResult r = ProtectedRecognize(reader.Get<RecognizeFn>(contract::kRecognize),
                                                  reader.Get<ErrorsInfoFn>(contract::kErrorsInfo),
                                                  picture.Get(), 0, 0, 19, 9, 1);
    ASSERT_EQ(r.Result, 0);
    EXPECT_EQ(r.Text, "20x10 gray=1 roi=0,0,19,9 black=0");
    // Four x, y pairs: (10,10), (50,10), (50,50), (10,50). They reach beyond the 20x10 picture,
    // which shows that corners are passed on as the module gave them, without clipping.
    EXPECT_EQ(r.Corners, (std::array<int, 8>{10, 10, 50, 10, 50, 50, 10, 50}));
    EXPECT_FALSE(r.HasMessage);
    // The picture still belongs to us here: the module released only the child's copy.
    EXPECT_EQ(picture.Get().Data[0], 255);
}

TEST(ProtectedCall, FailureBringsTheModuleMessageInTheAskedLanguage) {
    LoadedModule reader("fake_reader");
    const auto decode = reader.Get<DecodeFn>(contract::kDecode);
    const auto errorsInfo = reader.Get<ErrorsInfoFn>(contract::kErrorsInfo);
    LibraryImage picture = GrayPicture(4, 4);
    // The last argument picks the language of the message: 1 gives the English text, 0 the Russian
    // one further down.
    const ModuleCallResult english = ProtectedDecode(decode, errorsInfo, picture.Get(), 1);
    EXPECT_EQ(english.Result, 2);
    EXPECT_TRUE(english.HasMessage);
    EXPECT_EQ(english.Message, "Not found");
    const ModuleCallResult russian = ProtectedDecode(decode, errorsInfo, picture.Get(), 0);
    // The message arrives as the module's own bytes, with no conversion to UTF-8 on the way.
    EXPECT_EQ(russian.Message, "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed\xee");
    EXPECT_TRUE(russian.Text.empty());
}

TEST(ProtectedCall, ThrowingCallAndGarbageCodesAreContained) {
    // RunProtected takes any callable, so no module is needed here. The exception must end up as a
    // result code instead of reaching the test.
    const ReadingCall throws = [](int*, char*) -> int { throw std::logic_error("boom"); };
    EXPECT_EQ(RunProtected(throws, 16, nullptr, 1).Result, contract::kEscapedError);
    // A text that fills the whole buffer without a terminator is cut, never overrun.
    const ReadingCall unterminated = [](int*, char* text) {
        // Fills all 16 bytes that the call below allows for text. The last one has to make room
        // for the terminator, so 15 letters come back.
        std::fill_n(text, 16, 'x');
        return 0;
    };
    const ModuleCallResult r = RunProtected(unterminated, 16, nullptr, 1);
    EXPECT_EQ(r.Result, 0);
    EXPECT_EQ(r.Text, std::string(15, 'x'));
}

TEST(ProtectedCall, WhatTheChildPrintsStaysOutOfTheProgramsOutput) {
    // Capturing starts before the child does, so anything it let through to the program's standard
    // output would show up in the check below.
    testing::internal::CaptureStdout();
    const std::optional<std::string> answer = RunInChild(
        [] {
            std::printf("a module's own printing\n");
            // Without the flush the text could sit unseen in the child's stdio buffer, and the
            // empty capture would prove nothing.
            std::fflush(stdout);
            return std::string("answer");
        },
        100);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The returned string still reaches the parent, so silencing standard output doesn't cut off
    // the answer.
    EXPECT_EQ(answer, std::optional<std::string>("answer"));
}
