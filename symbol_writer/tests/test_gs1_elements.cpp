// GS1 element strings: both forms to the same bytes, and each kind of malformed element
// refused with a message that names it.
#include <gtest/gtest.h>

#include <string>

#include "gs1_elements.h"

using symbol_writer::ParseGs1;

namespace {

struct Good {
    const char* input;
    const char* elements;
};

TEST(Gs1Elements, PrintedAndRawFormsGiveTheElementString) {
    const Good cases[] = {
        // Predefined lengths (01, 17) take no separator; (10) is last, so none either.
        {"(01)09501101530003(17)140704(10)AB-123", "0109501101530003171407041"
                                                   "0AB-123"},
        {"0109501101530003171407041"
         "0AB-123",
         "0109501101530003171407041"
         "0AB-123"},
        // A variable-length element in the middle is closed with GS.
        {"(10)AB-123(01)09501101530003", "10AB-123\x1d"
                                         "0109501101530003"},
        {"10AB-123\x1d"
         "0109501101530003",
         "10AB-123\x1d"
         "0109501101530003"},
        {"\x1d"
         "00106141411234567897",
         "00106141411234567897"}, // leading GS ignored
        {"(3103)000250(21)A(B)C", "3103000250"
                                  "21A(B)C"}, // '(' in data
        {"(414)5412345000013(8200)http://a.b/c", "4145412345000013"
                                                 "8200http://a.b/c"},
    };
    for (const Good& c : cases) {
        const auto parsed = ParseGs1(c.input);
        EXPECT_TRUE(parsed.Ok()) << c.input << ": " << parsed.Error;
        EXPECT_EQ(parsed.Elements, c.elements) << c.input;
    }
}

struct Bad {
    const char* input;
    const char* named; // the message must contain this
};

TEST(Gs1Elements, MalformedElementsAreNamed) {
    const Bad cases[] = {
        {"(01)09501101530004", "(01): check digit is 4, 3 expected"},
        {"(00)106141411234567890", "(00): check digit"},
        {"(01)0950110153000", "(01): 14 characters expected, 13 given"},
        {"(17)14070", "(17): 6 characters expected"},
        {"(17)141304", "(17): not a date"},
        {"(10)AB#123", "(10): character '#' is not allowed"},
        {"(10)"
         "123456789012345678901",
         "(10): 1 to 20 characters expected, 21 given"},
        {"(3103)00025A", "(3103): digits only"},
        {"(99", "')' missing"},
        {"01095011015300031", "no application identifier begins with \"1\""},
        {"(1)1", "(1) is not an application identifier"},
        {"(0A)1", "(0A) is not an application identifier"},
        {"X(01)09501101530003", "no application identifier begins with \"X(01\""},
        {"(01)09501101530003X(10)1", "(01): 14 characters expected, 15 given"},
        {"", "no element"},
    };
    for (const Bad& c : cases) {
        const auto parsed = ParseGs1(c.input);
        EXPECT_FALSE(parsed.Ok()) << c.input;
        EXPECT_NE(parsed.Error.find(c.named), std::string::npos) << c.input << ": " << parsed.Error;
        EXPECT_TRUE(parsed.Elements.empty());
    }
}

} // namespace
