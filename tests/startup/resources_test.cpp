/*
 * Opens the built product executable as a data file and checks its embedded resources. The
 * manifest must ask for per-monitor DPI awareness, long-path awareness, the invoker's level and
 * common controls version 6. The icon group header and the file and product versions are checked
 * too. The build supplies the path in ZV_PRODUCT_EXE, which is turned into a Windows path first.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The executable's path as the build knows it; a path of the Linux side is reached through Z:.
std::wstring ProductExe() {
    std::wstring path = ZV_PRODUCT_EXE;
    // A path starting with / gets Z: in front, and every slash becomes a backslash: "/out/app.exe"
    // becomes "Z:\out\app.exe".
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::string ResourceText(HMODULE module, LPCWSTR type, LPCWSTR name) {
    HRSRC info = FindResourceW(module, name, type);
    // A missing resource gives an empty string, so each needle check then fails on its own instead
    // of the test crashing.
    if (!info) return {};
    HGLOBAL data = LoadResource(module, info);
    return std::string(static_cast<const char*>(LockResource(data)), SizeofResource(module, info));
}

#pragma pack(push, 2)
// Packed to 2, the three WORDs take exactly 6 bytes, matching the header at the start of the group
// icon data: reserved, type, count.
struct IconDirectory {
    WORD reserved, type, count;
};
#pragma pack(pop)

} // namespace

TEST(ProductResources, ManifestIconAndVersion) {
    std::wstring exe = ProductExe();
    // Loading as a data file and image resource maps the resources without running any of the
    // executable's code.
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "cannot open " << exe;

    std::string manifest = ResourceText(module, RT_MANIFEST, MAKEINTRESOURCEW(1));
    for (const char* needed : {">PerMonitorV2<", "<longPathAware", ">true</longPathAware>", "level=\"asInvoker\"",
                               "Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"",
                               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(needed), std::string::npos) << needed;

    std::string icons = ResourceText(module, RT_GROUP_ICON, MAKEINTRESOURCEW(100));
    // The data must be at least as large as the header before it is read through the struct.
    ASSERT_GE(icons.size(), sizeof(IconDirectory));
    auto* directory = reinterpret_cast<const IconDirectory*>(icons.data());
    EXPECT_EQ(directory->type, 1);
    EXPECT_GE(directory->count, 4);
    // The module is freed before the version checks, which read the file by its path.
    FreeLibrary(module);

    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG(1, 0) puts 1 in the low word (minor) and 0 in the high word (major), giving 0.1;
    // the LS word of 0 gives .0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 0)); // 0.1
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);             // .0.0
    wchar_t* product = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&product), &length));
    EXPECT_STREQ(product, L"0.1.0");
}
