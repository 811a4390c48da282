// The folders the user pinned, in the user's order, and their file "favorites.ini".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Explorer {

class FavoriteList {
public:
    static constexpr size_t MaxEntries = 100;

    // False, changing nothing, for a path that cannot be a favorite, a folder already in the list,
    // or a full list.
    bool Add(std::wstring_view path);
    // A drive or network path (after normalisation); This PC and relative paths are not.
    static bool CanAdd(std::wstring_view path);
    bool Remove(std::wstring_view path);
    int IndexOf(std::wstring_view path) const;
    bool MoveBy(std::wstring_view path, int delta);
    bool MoveTo(std::wstring_view path, int index);

    // Replaces the list with the favorites in the text; invalid, repeated and surplus entries are
    // dropped as Add would.
    void Parse(std::wstring_view text);
    // Entries holding a line break are left out: they would break the file into lines of their own.
    std::wstring Serialize() const;

    const std::vector<std::wstring>& Entries() const { return entries_; }
    size_t Count() const { return entries_.size(); }
    bool operator==(const FavoriteList& other) const { return entries_ == other.entries_; }

private:
    std::vector<std::wstring> entries_;
};

// One label per entry: the folder's name, told apart by its parent where names repeat.
std::vector<std::wstring> FavoriteLabels(const FavoriteList& list);

// The list as the main window keeps it, with the file text last read or written, so that reloads
// and saves that would change nothing are skipped.
struct FavoritesState {
    FavoriteList list;
    std::wstring fileText;
    // The file exists but could not be read: the list in memory is kept and the file is not saved
    // over, or every favorite it holds would be lost.
    bool readFailed = false;
};

// Reads the file; true when the list changed. A missing file is an empty list; any other read
// error keeps the list and blocks saving until a later read succeeds.
bool ReloadFavorites(FavoritesState& state, const std::wstring& path);
// Writes the list when its text differs from the file's; failures are silent and retried next time.
void SaveFavorites(FavoritesState& state, const std::wstring& path);

} // namespace Zembra::Explorer
