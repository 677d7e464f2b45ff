// The module as the program sees it: loaded from the working folder, bound by name, with
// only the reading exports, and reading a symbol through them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "module_contract.h"
#include "symbol_pictures.h"

namespace {

class LoadedModule : public testing::Test {
  protected:
    void SetUp() override {
        const std::string path = std::string(TAVLIN_BIN_DIR) + "/dll/orlath.so";
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override {
        if (handle != nullptr)
            dlclose(handle);
    }
    void* Bind(const char* name) { return dlsym(handle, name); }
    void* handle = nullptr;
};

TEST_F(LoadedModule, ExportsReadingOnly) {
    for (const char* name :
         {contract::kVersion, contract::kInfo, contract::kErrorsInfo, contract::kRecognize})
        EXPECT_NE(Bind(name), nullptr) << name;
    for (const char* name :
         {contract::kDecode, contract::kEncode, contract::kTestEncode, contract::kQueryCode,
          contract::kQueryMode, contract::kQuerySize, contract::kOldFormat})
        EXPECT_EQ(Bind(name), nullptr) << name;
    char description[contract::kMessageSize] = {};
    reinterpret_cast<InfoFn>(Bind(contract::kInfo))(description);
    EXPECT_NE(std::string(description).find("No Decode mode. No Encode mode."), std::string::npos);
}

TEST_F(LoadedModule, RecognizesThroughTheBoundExport) {
    using namespace orlath_test;
    auto recognize = reinterpret_cast<RecognizeFn>(Bind(contract::kRecognize));
    ASSERT_NE(recognize, nullptr);
    const ecc200::MODULE_MATRIX symbol = EncodeModules("through dlopen", 18, 18);
    lisomat::IMG picture = Prepare(DrawModules(symbol, 4, 2));
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};
    EXPECT_EQ(recognize(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text), 0);
    EXPECT_STREQ(text, "through dlopen");
}

} // namespace
