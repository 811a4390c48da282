/*
 * Looks up ICU's break-iterator functions in the system icu.dll at run time and wraps one
 * character iterator and one word iterator as an ITextBoundary. Library() loads the DLL and
 * resolves the five entry points once per process. Open() creates both iterators and returns null
 * unless both succeed, so a live IcuTextBoundary always holds two open iterators. Each query binds
 * the whole text to the iterator before moving it, so every call may pass different text.
 * CreateTextBoundary falls back to SimpleTextBoundary when ICU cannot be opened.
 */
#include "widget/input/icu_text_boundary.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace Zembra::Widget::Models {

namespace {

// The five functions of ICU's C interface that are used, as icu.dll exports them (without a
// version suffix). UErrorCode is an int; above 0 is a failure. UChar is a UTF-16 unit.
using UErrorCode = int;
using OpenFn = void* (*)(int type, const char* locale, const wchar_t* text, int32_t length,
                         UErrorCode* status);
using SetTextFn = void (*)(void* iterator, const wchar_t* text, int32_t length, UErrorCode* status);
using MoveFn = int32_t (*)(void* iterator, int32_t offset);
using CloseFn = void (*)(void* iterator);

constexpr int CharacterBreak = 0; // UBRK_CHARACTER
constexpr int WordBreak = 1;      // UBRK_WORD
// The move functions return this when no boundary lies in that direction; the wrappers turn it
// into the text's end or start.
constexpr int32_t Done = -1;      // UBRK_DONE

struct Icu {
    OpenFn open = nullptr;
    SetTextFn setText = nullptr;
    MoveFn following = nullptr;
    MoveFn preceding = nullptr;
    CloseFn close = nullptr;

    // A partly resolved library counts as absent: Open() needs all five pointers.
    bool Loaded() const { return open && setText && following && preceding && close; }
};

// A missing export yields null, which Loaded() then rejects.
template <class F> F Find(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loaded once for the process and never unloaded: iterators may live until the process ends.
const Icu& Library() {
    // A function-local static, so the load and lookups run once, on first use. A failed load
    // leaves every pointer null.
    static const Icu icu = [] {
        Icu result;
        // The search is limited to the system directory, so a DLL of the same name elsewhere on
        // the search path is not loaded.
        HMODULE module = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module) return result;
        result.open = Find<OpenFn>(module, "ubrk_open");
        result.setText = Find<SetTextFn>(module, "ubrk_setText");
        result.following = Find<MoveFn>(module, "ubrk_following");
        result.preceding = Find<MoveFn>(module, "ubrk_preceding");
        result.close = Find<CloseFn>(module, "ubrk_close");
        return result;
    }();
    return icu;
}

void* OpenIterator(const Icu& icu, int type) {
    UErrorCode status = 0;
    // Opened without text; setText binds the text on each query.
    void* iterator = icu.open(type, "", nullptr, 0, &status);
    // An iterator returned together with a failing status is closed here, and null tells the
    // caller the open failed.
    if (status > 0 && iterator) {
        icu.close(iterator);
        return nullptr;
    }
    return iterator;
}

} // namespace

std::unique_ptr<IcuTextBoundary> IcuTextBoundary::Open() {
    const Icu& icu = Library();
    if (!icu.Loaded()) return nullptr;
    void* characters = OpenIterator(icu, CharacterBreak);
    void* words = OpenIterator(icu, WordBreak);
    // If only one iterator opened, it is closed, so nothing leaks from a failed Open.
    if (!characters || !words) {
        if (characters) icu.close(characters);
        if (words) icu.close(words);
        return nullptr;
    }
    return std::unique_ptr<IcuTextBoundary>(new IcuTextBoundary(characters, words));
}

IcuTextBoundary::~IcuTextBoundary() {
    Library().close(characters_);
    Library().close(words_);
}

size_t IcuTextBoundary::Following(void* iterator, const wchar_t* text, size_t length, size_t pos) {
    // At or past the end there is no following boundary: length 5 with pos 5 gives 5.
    if (pos >= length) return length;
    // ICU takes int32_t lengths, so longer text is not passed in, and the end is returned instead.
    if (length > size_t(INT32_MAX)) return length;
    UErrorCode status = 0;
    Library().setText(iterator, text, int32_t(length), &status);
    if (status > 0) return length;
    int32_t next = Library().following(iterator, int32_t(pos));
    return next == Done ? length : std::min(size_t(next), length);
}

size_t IcuTextBoundary::Preceding(void* iterator, const wchar_t* text, size_t length, size_t pos) {
    pos = std::min(pos, length);
    // Clamping first means pos 9 in text of length 5 searches before 5; nothing precedes position
    // 0.
    if (pos == 0 || length > size_t(INT32_MAX)) return 0;
    UErrorCode status = 0;
    Library().setText(iterator, text, int32_t(length), &status);
    if (status > 0) return 0;
    int32_t previous = Library().preceding(iterator, int32_t(pos));
    // Done and any other negative value map to 0, so the result stays within [0, length].
    return previous == Done || previous < 0 ? 0 : std::min(size_t(previous), length);
}

size_t IcuTextBoundary::NextCharacter(const wchar_t* text, size_t length, size_t pos) {
    return Following(characters_, text, length, pos);
}

size_t IcuTextBoundary::PreviousCharacter(const wchar_t* text, size_t length, size_t pos) {
    return Preceding(characters_, text, length, pos);
}

size_t IcuTextBoundary::NextWord(const wchar_t* text, size_t length, size_t pos) {
    return Following(words_, text, length, pos);
}

size_t IcuTextBoundary::PreviousWord(const wchar_t* text, size_t length, size_t pos) {
    return Preceding(words_, text, length, pos);
}

// The result is never null: when ICU does not open, the built-in rules are used.
std::unique_ptr<ITextBoundary> CreateTextBoundary() {
    if (auto icu = IcuTextBoundary::Open()) return icu;
    return std::make_unique<SimpleTextBoundary>();
}

} // namespace Zembra::Widget::Models
