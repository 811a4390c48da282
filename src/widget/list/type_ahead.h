// Finding a row by typing the start of its text: the typed characters gather for a second, compare
// without case, and a typed Korean initial consonant matches every syllable that starts with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Widget::List {

// Simple lower-case folding for the scripts lists hold most: ASCII, Latin-1, Latin Extended-A,
// Greek, Cyrillic and full-width Latin. The Turkish dotted and dotless i, kra and 'n stay as they are.
uint32_t FoldForTypeAhead(uint32_t codePoint);

// Whether text begins with prefix (already folded), code point by code point.
bool StartsWithTyped(std::wstring_view text, std::u32string_view prefix, bool koreanInitials);

class TypeAhead {
public:
    double timeoutMs = 1000;
    bool koreanInitials = true;

    // Adds a typed character at nowMs, starting afresh after a pause. Control characters never
    // search, and neither does a space that would start a search: Space is how lists select.
    bool Add(uint32_t codePoint, double nowMs);
    // A search is under way: a space now belongs to it.
    bool InProgress(double nowMs) const;
    void Clear() { buffer_.clear(); }
    const std::u32string& Buffer() const { return buffer_; }
    // The rows or their texts have changed: the first letters kept from them are read again.
    void ForgetRows() { firsts_.clear(); }

    // The row the typed text selects, searching from the focus and wrapping once; -1 when none.
    // Typing one letter again and again steps through the rows that start with it. The rows'
    // first letters are kept from one call to the next (until ForgetRows or another count), so a
    // key reads the texts of the rows that may match only.
    int64_t Find(int64_t focus, int64_t count, const std::function<std::wstring_view(int64_t row)>& textOf);

private:
    std::u32string buffer_; // folded
    double lastTimeMs_ = 0;
    // Each row's first code point, folded; one outside the Basic Multilingual Plane is kept as
    // its (unfolded) lead surrogate, and such rows are always compared in full.
    std::vector<uint16_t> firsts_;
};

} // namespace Zembra::Widget::List
