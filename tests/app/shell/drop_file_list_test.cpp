/*
 * Checks that a file list handed over as a DROPFILES block is read, or refused, using only the
 * bytes inside the block. Each case is parsed twice. ParseDropFileList gets bytes placed flush
 * against an inaccessible page, so any read past their end faults the test. ReadDropFileList gets
 * a movable memory block of exactly the block's size. A well-formed list gives its names, and any
 * malformed one gives no value.
 */
#include "app/shell/drop_file_list.h"

#include "drop_blocks.h"

#include <gtest/gtest.h>

using App::Shell::ParseDropFileList;
using App::Shell::ReadDropFileList;
using namespace ShellTest;

namespace {

// Bytes that end where readable memory ends: reading one byte past them faults.
class BytesAtTheEdge {
public:
    // Reserves and commits two pages, makes the second one inaccessible, then copies the bytes so
    // that their last byte is the last readable one.
    explicit BytesAtTheEdge(const std::string& bytes) : size_(bytes.size()) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        page_ = system.dwPageSize;
        base_ =
            static_cast<char*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_ && VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old))
            memcpy(Data(), bytes.data(), bytes.size());
    }
    ~BytesAtTheEdge() {
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    }
    BytesAtTheEdge(const BytesAtTheEdge&) = delete;
    BytesAtTheEdge& operator=(const BytesAtTheEdge&) = delete;

    // The bytes must fit inside the first page, so a block larger than one page is not usable
    // here.
    bool Ok() const { return base_ != nullptr && size_ <= page_; }
    // Starts size_ bytes before the inaccessible page. With a 4096-byte page and a 20-byte block,
    // that is base_ + 4076. For an empty block it points at the inaccessible page itself, so
    // reading even one byte faults.
    const char* Data() const { return base_ + page_ - size_; }
    char* Data() { return base_ + page_ - size_; }

private:
    size_t size_;
    size_t page_ = 0;
    char* base_ = nullptr;
};

} // namespace

// Each case gives its expected names, or nullopt where the block must be refused.
TEST(DropFileList, NamesAreReadOnlyWithinTheBlock) {
    using Names = std::vector<std::wstring>;
    const Names two = {L"C:\\one.txt", L"C:\\folder\\two"};
    struct Case {
        const char* name;
        std::string block;
        std::optional<Names> names;
    };
    // DROPFILES is 20 bytes, so cutting at 19 leaves no whole header. A wide block ends in the
    // last name's two-byte null and then the list's two-byte null. Taking 2 bytes off drops the
    // list's null, 4 drops both, and 3 leaves one stray byte of a unit. An offset equal to the
    // size leaves no room even for the final null, and 4 points into the header.
    const Case cases[] = {
        {"wide names", DropBlock(two, true), two},
        {"narrow names", DropBlock(two, false), two},
        {"no names", DropBlock({}, true), Names{}},
        {"names at an odd offset", DropBlock(two, true, 1), two},
        {"room after the list", DropBlock(two, true) + std::string(7, 'x'), two},
        {"smaller than its header", DropBlock(two, true).substr(0, 19), std::nullopt},
        {"empty", std::string(), std::nullopt},
        {"offset past the end", WithOffset(DropBlock(two, true), 0x7FFFFFF0), std::nullopt},
        {"offset one past the end",
         WithOffset(DropBlock(two, true), uint32_t(DropBlock(two, true).size() + 1)), std::nullopt},
        {"offset at the end", WithOffset(DropBlock(two, true), uint32_t(DropBlock(two, true).size())),
         std::nullopt},
        {"offset inside the header", WithOffset(DropBlock(two, true), 4), std::nullopt},
        {"wide names without the final null", DropBlock(two, true).substr(0, DropBlock(two, true).size() - 2),
         std::nullopt},
        {"wide names without any end", DropBlock(two, true).substr(0, DropBlock(two, true).size() - 4),
         std::nullopt},
        {"wide names cut in a unit", DropBlock(two, true).substr(0, DropBlock(two, true).size() - 3),
         std::nullopt},
        {"narrow names without the final null",
         DropBlock(two, false).substr(0, DropBlock(two, false).size() - 1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A read past the last byte of the case lands on the inaccessible page instead of
        // neighbouring memory.
        BytesAtTheEdge bytes(c.block);
        ASSERT_TRUE(bytes.Ok());
        EXPECT_EQ(ParseDropFileList(bytes.Data(), c.block.size()), c.names);
        // The same through a memory block of exactly that size, as the clipboard hands it over.
        HGLOBAL memory = GlobalBlock(c.block);
        ASSERT_NE(memory, nullptr);
        // GlobalSize can report more than was asked for, and then the reader would see extra bytes
        // beyond the block.
        ASSERT_EQ(GlobalSize(memory), c.block.size());
        EXPECT_EQ(ReadDropFileList(memory), c.names);
        GlobalFree(memory);
    }
    // A null handle gives no list rather than failing.
    EXPECT_EQ(ReadDropFileList(nullptr), std::nullopt);
}
