// Boundaries from the ICU that ships with Windows (icu.dll, Windows 10 1903 and later).
#pragma once

#include "widget/input/text_boundary.h"

#include <memory>

namespace Zembra::Widget::Models {

class IcuTextBoundary : public ITextBoundary {
public:
    // Opens a character and a word break iterator over the root locale; null when icu.dll or
    // either iterator is not available.
    static std::unique_ptr<IcuTextBoundary> Open();
    ~IcuTextBoundary() override;
    IcuTextBoundary(const IcuTextBoundary&) = delete;
    IcuTextBoundary& operator=(const IcuTextBoundary&) = delete;

    size_t NextCharacter(const wchar_t* text, size_t length, size_t pos) override;
    size_t PreviousCharacter(const wchar_t* text, size_t length, size_t pos) override;
    size_t NextWord(const wchar_t* text, size_t length, size_t pos) override;
    size_t PreviousWord(const wchar_t* text, size_t length, size_t pos) override;
    const char* Name() const override { return "icu"; }

private:
    IcuTextBoundary(void* characters, void* words) : characters_(characters), words_(words) {}
    size_t Following(void* iterator, const wchar_t* text, size_t length, size_t pos);
    size_t Preceding(void* iterator, const wchar_t* text, size_t length, size_t pos);

    void* characters_; // UBreakIterator*
    void* words_;
};

// The boundary a model uses when given none: ICU when it opens, else the built-in rules.
std::unique_ptr<ITextBoundary> CreateTextBoundary();

} // namespace Zembra::Widget::Models
