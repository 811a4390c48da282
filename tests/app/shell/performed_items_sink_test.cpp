// What the engine's progress reports make of an operation: the engine itself is not reachable here,
// so its reports are made by hand, as it sends them.
#include "app/shell/performed_items_sink.h"

#include "platform/com.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <sherrors.h>

using namespace App::Shell;
using Zembra::ComPtr;

namespace {

// A shell item for a path that need not exist.
ComPtr<IShellItem> Item(const std::wstring& path) {
    ComPtr<IShellItem> item;
    PIDLIST_ABSOLUTE list = SHSimpleIDListFromPath(path.c_str());
    if (list) {
        SHCreateItemFromIDList(list, IID_IShellItem, item.PutVoid());
        CoTaskMemFree(list);
    }
    return item;
}

struct Report {
    enum Kind { Copy, Move, Delete } kind;
    const wchar_t* source;
    HRESULT code;
    const wchar_t* created; // null: none
};

} // namespace

TEST(PerformedItemsSink, KeepsOnlyWhatTheEngineSaysItMadeByTheExactName) {
    Zembra::OleScope ole;
    ASSERT_TRUE(ole.Ok());
    PerformedItemsSink sink({L"C:\\src\\a.txt", L"C:\\src\\Photos", L"C:\\src\\skipped.txt", L"C:\\src\\both.txt",
                             L"C:\\src\\done.txt", L"C:\\src\\bin.txt", L"C:\\src\\gone.txt"});
    const Report reports[] = {
        {Report::Copy, L"C:\\src\\a.txt", S_OK, L"C:\\dst\\a.txt"},
        // The case twin of a requested item is another item.
        {Report::Copy, L"C:\\src\\A.txt", S_OK, L"C:\\dst\\A.txt"},
        // Photos merged into the one already there: the items made inside it count, it does not.
        // The engine may report a child before the folder it lies in.
        {Report::Copy, L"C:\\src\\Photos\\sub\\deep.jpg", S_OK, L"C:\\dst\\Photos\\sub\\deep.jpg"},
        {Report::Copy, L"C:\\src\\Photos", COPYENGINE_S_MERGE, L"C:\\dst\\Photos"},
        {Report::Copy, L"C:\\src\\Photos\\new.jpg", S_OK, L"C:\\dst\\Photos\\new.jpg"},
        {Report::Copy, L"C:\\src\\Photos\\old.jpg", COPYENGINE_S_USER_IGNORED, L"C:\\dst\\Photos\\old.jpg"},
        {Report::Copy, L"C:\\src\\Photos\\kept.jpg", COPYENGINE_S_KEEP_BOTH, L"C:\\dst\\Photos\\kept (2).jpg"},
        {Report::Copy, L"C:\\src\\Photos\\sub", COPYENGINE_S_MERGE, L"C:\\dst\\Photos\\sub"},
        // Below a folder that was not merged nothing is kept on its own.
        {Report::Copy, L"C:\\src\\other\\z.txt", S_OK, L"C:\\dst\\other\\z.txt"},
        {Report::Copy, L"C:\\src\\skipped.txt", COPYENGINE_S_USER_IGNORED, L"C:\\dst\\skipped.txt"},
        {Report::Move, L"C:\\src\\both.txt", COPYENGINE_S_KEEP_BOTH, L"C:\\dst\\both (2).txt"},
        {Report::Move, L"C:\\src\\done.txt", COPYENGINE_S_ALREADY_DONE, L"C:\\dst\\done.txt"},
        {Report::Copy, L"C:\\src\\a.txt", E_ACCESSDENIED, nullptr},
        // Recycled, with the bin's item; deleted for good, with none.
        {Report::Delete, L"C:\\src\\bin.txt", S_OK, L"C:\\$Recycle.Bin\\S-1\\$R1.txt"},
        {Report::Delete, L"C:\\src\\gone.txt", S_OK, nullptr},
    };
    for (const Report& r : reports) {
        ComPtr<IShellItem> source = Item(r.source);
        ASSERT_TRUE(source) << "no shell item for the report";
        ComPtr<IShellItem> created = r.created ? Item(r.created) : ComPtr<IShellItem>();
        if (r.kind == Report::Delete)
            sink.PostDeleteItem(0, source.Get(), r.code, created.Get());
        else if (r.kind == Report::Move)
            sink.PostMoveItem(0, source.Get(), nullptr, nullptr, r.code, created.Get());
        else
            sink.PostCopyItem(0, source.Get(), nullptr, nullptr, r.code, created.Get());
    }
    const std::vector<PerformedItem> performed = sink.Performed();
    std::vector<std::pair<std::wstring, std::wstring>> got;
    for (const PerformedItem& item : performed)
        got.push_back({item.source, item.result});
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"C:\\src\\a.txt", L"C:\\dst\\a.txt"},
        {L"C:\\src\\Photos\\sub\\deep.jpg", L"C:\\dst\\Photos\\sub\\deep.jpg"},
        {L"C:\\src\\Photos\\new.jpg", L"C:\\dst\\Photos\\new.jpg"},
        {L"C:\\src\\bin.txt", L"C:\\$Recycle.Bin\\S-1\\$R1.txt"},
    };
    EXPECT_EQ(got, expected);
}
