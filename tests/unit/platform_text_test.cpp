// Text conversions of the platform layer: strict UTF-8 in, UTF-8 out, and the ANSI fallback.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvo::platform::ansiToUtf16;
using orvo::platform::utf16ToUtf8;
using orvo::platform::utf8ToUtf16;

struct ValidCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};
// Makes gtest print the case name in failure messages rather than the raw bytes.
void PrintTo(const ValidCase& c, std::ostream* out) { *out << c.name; }

const ValidCase kValid[] = {
    {"empty", "", u""},
    {"ascii", "C:\\Users\\me", u"C:\\Users\\me"},
    {"two_byte", "Zo\xC3\xAB", u"Zo\u00EB"},
    {"three_byte", "\xE6\x96\x87\xE6\x9B\xB8", u"\u6587\u66F8"},
    {"four_byte_pair", "\xF0\x9D\x84\x9E", u"\U0001D11E"},
    {"highest_code_point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"mixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", u"a\u00E9\u20AC\U0001F600z"},
};

class ValidUtf8 : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidUtf8, ConvertsToUtf16AndBackUnchanged) {
    const ValidCase& c = GetParam();
    // The output starts non-empty, so the check shows that it is replaced, not appended to.
    std::u16string wide = u"left over";
    ASSERT_TRUE(utf8ToUtf16(c.utf8, &wide));
    EXPECT_EQ(wide, c.utf16);
    EXPECT_EQ(utf16ToUtf8(wide), c.utf8);
}

// Each instantiated test is named after its case, so case names must stay unique and be valid as
// parts of a test name.
INSTANTIATE_TEST_SUITE_P(PlatformText, ValidUtf8, ::testing::ValuesIn(kValid),
                         [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const InvalidCase& c, std::ostream* out) { *out << c.name; }

// Each case is a byte sequence the strict decoder must refuse; its name says which rule it breaks.
const InvalidCase kInvalid[] = {
    {"latin1_byte", "Ren\xE9"},
    {"lone_continuation", "a\x80z"},
    {"truncated_two_byte", "ab\xC3"},
    {"truncated_four_byte", "\xF0\x9D\x84"},
    {"overlong_slash", "\xC0\xAF"},
    {"overlong_three_byte", "\xE0\x80\xAF"},
    {"encoded_surrogate", "\xED\xA0\x80"},
    {"beyond_unicode", "\xF4\x90\x80\x80"},
    {"invalid_lead", "\xFF"},
    {"lead_then_ascii", "\xE6\x96z"},
};

class InvalidUtf8 : public ::testing::TestWithParam<InvalidCase> {};

// On rejection the output string must keep its previous contents rather than hold a partial
// result.
TEST_P(InvalidUtf8, IsRejectedAndLeavesTheOutputAlone) {
    std::u16string wide = u"untouched";
    EXPECT_FALSE(utf8ToUtf16(GetParam().bytes, &wide));
    EXPECT_EQ(wide, u"untouched");
}

INSTANTIATE_TEST_SUITE_P(PlatformText, InvalidUtf8, ::testing::ValuesIn(kInvalid),
                         [](const auto& info) { return std::string(info.param.name); });

// Each byte becomes the code point with the same number, with no decoding. The last case feeds
// bytes that would be valid UTF-8 and still gets three separate characters.
TEST(PlatformText, AnsiBytesMapOneToOneOntoLatin1) {
    EXPECT_EQ(ansiToUtf16(""), u"");
    EXPECT_EQ(ansiToUtf16("Ren\xE9"), u"Ren\u00E9");
    EXPECT_EQ(ansiToUtf16("\xC3\xA9\xFF"), u"\u00C3\u00A9\u00FF");  // bytes, not UTF-8
}

// An unpaired surrogate, high or low, at either end of the string is written as the replacement
// character instead of being refused.
TEST(PlatformText, LoneSurrogatesBecomeTheReplacementCharacter) {
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(utf16ToUtf8(u"x" + std::u16string(1, char16_t(0xDC00))), "x\xEF\xBF\xBD");
}

}  // namespace
