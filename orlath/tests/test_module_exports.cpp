// SPDX-License-Identifier: Apache-2.0
// The module as the program sees it, loaded from the working folder and bound by name, reads
// a symbol (the contract's checks over every module are in tests/test_module_exports.cpp).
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
