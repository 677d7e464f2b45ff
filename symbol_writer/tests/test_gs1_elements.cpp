// SPDX-License-Identifier: Apache-2.0
// GS1 element strings: both forms to the same bytes, and each kind of malformed element
// refused with a message that names it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gs1_elements.h"

using symbol_writer::ParseGs1;
using namespace std::string_view_literals;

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
        // Dates: a leap day, and the day 00 (the whole month) where the element allows it.
        {"(17)240229", "17240229"},
        {"(11)250200", "11250200"},
        {"(7006)251231", "7006251231"},
    };
    for (const Good& c : cases) {
        const auto parsed = ParseGs1(c.input);
        EXPECT_TRUE(parsed.Ok()) << c.input << ": " << parsed.Error;
        EXPECT_EQ(parsed.Elements, c.elements) << c.input;
    }
}

struct Bad {
    std::string_view input; // may hold NUL
    const char* named;      // the message must contain this
};

TEST(Gs1Elements, MalformedElementsAreNamed) {
    const Bad cases[] = {
        {"(01)09501101530004", "(01): check digit is 4, 3 expected"},
        {"(00)106141411234567890", "(00): check digit"},
        {"(01)0950110153000", "(01): 14 characters expected, 13 given"},
        {"(17)14070", "(17): 6 characters expected"},
        {"(17)141304", "(17) USE BY OR EXPIRY: 141304 is not a date YYMMDD, there is no month 13"},
        {"(17)140231", "(17) USE BY OR EXPIRY: 140231 is not a date YYMMDD, month 2 has no day 31"},
        {"(15)230229", "(15) BEST BEFORE: 230229 is not a date"}, // not a leap year
        {"(11)250431", "(11) PROD DATE: 250431 is not a date"},
        {"(13)250132", "(13) PACK DATE: 250132 is not a date"},
        {"(7006)250200", "(7006) FIRST FREEZE DATE: 250200 is not a date"}, // needs a day
        {"(16)250031", "(16) SELL BY: 250031 is not a date YYMMDD, there is no month 0"},
        {"(10)AB\0CD"sv, "(10): control character 0x00 is not allowed"},
        {"10AB\0CD"sv, "(10): control character 0x00 is not allowed"},
        {"(21)A\tB", "(21): control character 0x09 is not allowed"},
        {"(21)A\x7f", "(21): control character 0x7F is not allowed"},
        {"(10)\xc3\xa9", "(10): byte 0xC3 is not allowed"},
        {"(01)0950110153\0"
         "003"sv,
         "(01): digits only, control character 0x00"},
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
