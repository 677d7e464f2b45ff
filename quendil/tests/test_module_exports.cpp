// Every module in the working folder answers Version, Info and ErrorsInfo as the contract says,
// loaded the way the program loads it (dlopen by full path, exports bound by name).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "module_contract.h"

namespace {

// Loads each module with dlopen and checks its answers against one table row per module.
// ModuleExports opens the library before each test and closes it afterwards, Bind looks up an
// export by name, and Message wraps one ErrorsInfo call. The last test opens quendil.so by itself
// to check exact wording.
struct ModuleCase {
    const char* file;
    int version;
    const char* infoStart;
    // Highest code with a message; the next one must give an empty text.
    int lastCode;
};

class ModuleExports : public testing::TestWithParam<ModuleCase> {
  protected:
    void SetUp() override {
        const std::string path = std::string(TAVLIN_BIN_DIR) + "/dll/" + GetParam().file;
        // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps
        // the modules' equally named exports apart.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown also runs after the assertion in SetUp has failed, when there is no handle to
        // close.
        if (handle != nullptr)
            dlclose(handle);
    }
    // Gives null when the module lacks the export, so check the result before calling through it.
    template <class Fn> Fn Bind(const char* name) { return reinterpret_cast<Fn>(dlsym(handle, name)); }
    std::string Message(int code, int language) {
        auto errorsInfo = Bind<ErrorsInfoFn>(contract::kErrorsInfo);
        char buffer[contract::kMessageSize];
        // An empty message therefore has to be written by the module and cannot be left over from
        // the buffer.
        std::memset(buffer, 'x', sizeof buffer);
        errorsInfo(code, language, buffer);
        return buffer;
    }
    void* handle = nullptr;
};

TEST_P(ModuleExports, VersionAndInfo) {
    auto version = Bind<VersionFn>(contract::kVersion);
    auto info = Bind<InfoFn>(contract::kInfo);
    ASSERT_NE(version, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(version(), GetParam().version);
    char description[contract::kMessageSize] = {};
    info(description);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(description).rfind(GetParam().infoStart, 0), 0u) << description;
    // The modules must not export this name.
    EXPECT_EQ(Bind<void*>(contract::kOldFormat), nullptr);
}

TEST_P(ModuleExports, ErrorsInfoTable) {
    ASSERT_NE(Bind<ErrorsInfoFn>(contract::kErrorsInfo), nullptr);
    EXPECT_EQ(Message(-1, contract::kLanguageEnglish), "Unknown error");
    EXPECT_EQ(Message(-1, contract::kLanguageRussian),
              "\xcd\xe5\xe8\xe7\xe2\xe5\xf1\xf2\xed\xe0\xff \xee\xf8\xe8\xe1\xea\xe0");
    // Each code needs a text in both languages, and a language number outside the two gives an
    // empty one.
    for (int code = 1; code <= GetParam().lastCode; ++code) {
        EXPECT_FALSE(Message(code, contract::kLanguageEnglish).empty()) << code;
        EXPECT_FALSE(Message(code, contract::kLanguageRussian).empty()) << code;
        EXPECT_EQ(Message(code, 2), "") << code;
    }
    EXPECT_EQ(Message(0, contract::kLanguageEnglish), "");
    EXPECT_EQ(Message(GetParam().lastCode + 1, contract::kLanguageEnglish), "");
}

INSTANTIATE_TEST_SUITE_P(
    AllModules, ModuleExports,
    testing::Values(ModuleCase{"quendil.so", 1010, "Library for reading and writing Data Matrix", 4},
                    ModuleCase{"orlath.so", 2000, "Library for reading Data Matrix", 11},
                    ModuleCase{"brisol_1.so", 1000, "Library for reading Aztec", 10},
                    ModuleCase{"brisol_2.so", 1000, "Library for reading Aztec", 10}),
    [](const auto& p) {
        std::string name = p.param.file;
        // Test names may hold only letters, digits and underscores, so the extension is cut off:
        // "brisol_1.so" becomes "brisol_1".
        return name.substr(0, name.find('.'));
    });

TEST(QuendilMessages, KnownRows) {
    void* handle = dlopen((std::string(TAVLIN_BIN_DIR) + "/dll/quendil.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto errorsInfo = reinterpret_cast<ErrorsInfoFn>(dlsym(handle, "ErrorsInfo"));
    char buffer[contract::kMessageSize];
    errorsInfo(3, contract::kLanguageEnglish, buffer);
    EXPECT_STREQ(buffer, "Error of decoding");
    // The buffer still holds the previous message, so the empty result shows that an unknown code
    // overwrites it.
    errorsInfo(5, contract::kLanguageEnglish, buffer);
    EXPECT_STREQ(buffer, "");
    dlclose(handle);
}

} // namespace
