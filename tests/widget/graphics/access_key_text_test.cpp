/*
 * Checks ParseAccessKeyText on a table of inputs, each giving the visible text, the access key and
 * that key's index in the text.
 */
#include "widget/graphics/access_key_text.h"

#include <gtest/gtest.h>

using Zembra::Widget::ParseAccessKeyText;

namespace {

TEST(ParseAccessKeyText, Table) {
    struct Case {
        const wchar_t* in;
        const wchar_t* text;
        wchar_t key;
        int32_t index;
    };
    // A lone ampersand marks the next character as the key, upper-cased. A doubled one leaves one
    // literal ampersand. A marker before a space or at the end gives key 0 and index -1. For "Save
    // && E&xit" the key X is at index 8 of "Save & Exit".
    const Case cases[] = {
        {L"&File", L"File", L'F', 0},
        {L"Save && E&xit", L"Save & Exit", L'X', 8},
        {L"& Tab", L" Tab", 0, -1},
        {L"&&", L"&", 0, -1},
        {L"Trailing&", L"Trailing", 0, -1},
        {L"&", L"", 0, -1},
        {L"&a&b", L"ab", L'A', 0},
        {L"Op&en &Recent", L"Open Recent", L'E', 2},
        {L"&& &&&x", L"& &x", L'X', 3},
        {L"\uD30C\uC77C(&F)", L"\uD30C\uC77C(F)", L'F', 3},
        {L"", L"", 0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "input index " << (&k - cases));
        auto parsed = ParseAccessKeyText(k.in);
        EXPECT_EQ(parsed.text, k.text);
        EXPECT_EQ(parsed.accessKey, k.key);
        EXPECT_EQ(parsed.accessKeyIndex, k.index);
    }
}

} // namespace
