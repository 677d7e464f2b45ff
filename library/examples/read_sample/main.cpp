// SPDX-License-Identifier: Apache-2.0
// Prints every Data Matrix and Aztec symbol of the pictures named on the command line.
#include <iostream>

#include <tavlin_api/tavlin.h>

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const tavlin::api::ReadResult result = tavlin::api::ReadBarcodes(argv[i]);
        if (result.Code != tavlin::api::kOk) {
            std::cerr << argv[i] << ": " << result.Message << '\n';
            status = 1;
        }
        for (const tavlin::api::Barcode& barcode : result.Barcodes)
            std::cout << barcode.Symbology << ' ' << barcode.Text << '\n';
    }
    return status;
}
