#include "platform/shell_items.h"

#include "platform/path_forms.h"

#include <shlobj.h>

#include <vector>

namespace Zembra {

namespace {

constexpr DWORD LongPathChars = 32768;

ItemIdList ParseAsTyped(const std::wstring& name) {
    PIDLIST_ABSOLUTE raw = nullptr;
    HRESULT hr = SHParseDisplayName(name.c_str(), nullptr, &raw, 0, nullptr);
    ItemIdList list(raw);
    if (FAILED(hr)) return nullptr;
    return list;
}

// What the file system says of one item, handed to the shell with a parse so that it makes the
// item's identifier from that instead of looking the name up by itself.
class FindDataBinding final : public IFileSystemBindData {
public:
    explicit FindDataBinding(const WIN32_FIND_DATAW& data) : data_(data) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid != IID_IUnknown && riid != IID_IFileSystemBindData) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IFileSystemBindData*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return ULONG(left);
    }
    HRESULT STDMETHODCALLTYPE SetFindData(const WIN32_FIND_DATAW* data) override {
        if (!data) return E_POINTER;
        data_ = *data;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFindData(WIN32_FIND_DATAW* data) override {
        if (!data) return E_POINTER;
        *data = data_;
        return S_OK;
    }

private:
    ~FindDataBinding() = default;
    LONG references_ = 1;
    WIN32_FIND_DATAW data_;
};

// The identifier of one named child of a folder, made from that exact item's own find data.
ItemIdList ChildOf(PCIDLIST_ABSOLUTE folderList, const std::wstring& childPath, const std::wstring& name) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(ExtendedPath(childPath).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return nullptr;
    FindClose(find);
    if (CompareStringOrdinal(data.cFileName, -1, name.c_str(), int(name.size()), TRUE) != CSTR_EQUAL) return nullptr;

    ComPtr<IShellFolder> folder;
    ComPtr<IBindCtx> context;
    if (FAILED(SHBindToObject(nullptr, folderList, nullptr, IID_IShellFolder, folder.PutVoid())) ||
        FAILED(CreateBindCtx(0, context.Put())))
        return nullptr;
    ComPtr<IFileSystemBindData> binding;
    binding.Attach(new FindDataBinding(data));
    if (FAILED(context->RegisterObjectParam(const_cast<LPOLESTR>(STR_FILE_SYS_BIND_DATA), binding.Get())))
        return nullptr;
    std::wstring parsed = name;
    PIDLIST_RELATIVE raw = nullptr;
    HRESULT hr = folder->ParseDisplayName(nullptr, context.Get(), parsed.data(), nullptr, &raw, nullptr);
    CoTaskMemPtr<ITEMIDLIST> child(raw);
    if (FAILED(hr) || !child) return nullptr;
    return ItemIdList(ILCombine(folderList, child.get()));
}

// exact is a plain drive or network path with single backslashes and no "." or ".." (the plain
// form of an extended path). The part before its first name that ends in a dot or a space is parsed
// as typed; each name from there is made from the file system's own data.
ItemIdList ParseNameByName(const std::wstring& exact, size_t firstTrimmed) {
    size_t end = firstTrimmed;
    std::wstring prefix = exact.substr(0, end);
    if (prefix.size() == 2 && prefix[1] == L':') prefix += L'\\';
    ItemIdList list = ParseAsTyped(prefix);
    while (list && end < exact.size()) {
        size_t start = exact[end] == L'\\' ? end + 1 : end;
        end = exact.find(L'\\', start);
        if (end == std::wstring::npos) end = exact.size();
        list = ChildOf(list.get(), exact.substr(0, end), exact.substr(start, end - start));
    }
    return list;
}

// Where the first name ending in a dot or a space begins (at the separator before it).
size_t FirstTrimmedName(const std::wstring& exact) {
    size_t root = UncRootLength(exact);
    if (root == 0) root = 2; // "C:"
    for (size_t start = root; start < exact.size();) {
        size_t end = exact.find(L'\\', start + 1);
        if (end == std::wstring::npos) end = exact.size();
        wchar_t last = exact[end - 1];
        if (end - start > 1 && (last == L'.' || last == L' ')) return start;
        start = end;
    }
    return std::wstring::npos;
}

// The list names exactly the item of exact from the first trimmed name on (the part before it may
// come back spelt otherwise, in long names for short ones or in other letter case).
bool NamesExactly(PCIDLIST_ABSOLUTE list, const std::wstring& exact, size_t firstTrimmed) {
    std::wstring named = PlainPath(PathFromIdList(list, LongPathChars));
    std::wstring_view tail = std::wstring_view(exact).substr(firstTrimmed);
    if (named.size() < tail.size()) return false;
    std::wstring_view namedTail = std::wstring_view(named).substr(named.size() - tail.size());
    return CompareStringOrdinal(namedTail.data(), int(namedTail.size()), tail.data(), int(tail.size()), TRUE) ==
           CSTR_EQUAL;
}

} // namespace

std::wstring KnownFolderPath(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &raw);
    CoTaskMemPtr<wchar_t> path(raw);
    if (FAILED(hr) || !path) return {};
    return path.get();
}

std::wstring KnownFolderPathByName(const std::wstring& canonicalName) {
    ComPtr<IKnownFolderManager> manager;
    if (canonicalName.empty() || FAILED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                                                         IID_IKnownFolderManager, manager.PutVoid())))
        return {};
    ComPtr<IKnownFolder> folder;
    if (FAILED(manager->GetFolderByName(canonicalName.c_str(), folder.Put()))) return {};
    PWSTR raw = nullptr;
    HRESULT hr = folder->GetPath(0, &raw);
    CoTaskMemPtr<wchar_t> path(raw);
    if (FAILED(hr) || !path) return {};
    return path.get();
}

ItemIdList ParseDisplayName(const std::wstring& name) {
    if (!HasTrimmedComponent(name)) return ParseAsTyped(name);
    // The shell's parser drops a trailing dot or space from a name as the file system's does, and
    // would hand back the item's look-alike ("data." for "data"): only the exact item counts.
    std::wstring extended = ExtendedPath(PlainPath(name));
    std::wstring exact = PlainPath(extended);
    size_t firstTrimmed = FirstTrimmedName(exact);
    if (extended == exact || firstTrimmed == std::wstring::npos) return ParseAsTyped(name);
    if (ItemIdList list = ParseAsTyped(extended); list && NamesExactly(list.get(), exact, firstTrimmed)) return list;
    if (ItemIdList list = ParseNameByName(exact, firstTrimmed); list && NamesExactly(list.get(), exact, firstTrimmed))
        return list;
    return nullptr;
}

std::wstring PathFromIdList(PCIDLIST_ABSOLUTE idList, DWORD maxChars) {
    if (!idList || maxChars == 0) return {};
    std::vector<wchar_t> buffer(maxChars, L'\0');
    BOOL ok = maxChars <= MAX_PATH ? SHGetPathFromIDListW(idList, buffer.data())
                                   : SHGetPathFromIDListEx(idList, buffer.data(), maxChars, GPFIDL_DEFAULT);
    if (!ok) return {};
    return buffer.data();
}

ComPtr<IShellItem> ShellItemFromPath(const std::wstring& path) {
    if (HasTrimmedComponent(path)) return ShellItemFromIdList(ParseDisplayName(path).get());
    ComPtr<IShellItem> item;
    if (path.empty() ||
        FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, item.PutVoid())))
        return nullptr;
    return item;
}

ComPtr<IShellItem> ShellItemFromIdList(PCIDLIST_ABSOLUTE idList) {
    ComPtr<IShellItem> item;
    if (!idList || FAILED(SHCreateItemFromIDList(idList, IID_IShellItem, item.PutVoid()))) return nullptr;
    return item;
}

std::wstring ShellItemPath(IShellItem* item) {
    if (!item) return {};
    PWSTR raw = nullptr;
    HRESULT hr = item->GetDisplayName(SIGDN_FILESYSPATH, &raw);
    CoTaskMemPtr<wchar_t> path(raw);
    if (FAILED(hr) || !path) return {};
    return path.get();
}

} // namespace Zembra
