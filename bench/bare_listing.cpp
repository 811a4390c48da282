// The least a Windows program does to list a folder: one FindFirstFileExW loop asking for the basic
// information in large fetches. Prints the number of items. Usage: bench_bare_listing FOLDER
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring pattern = std::wstring(argv[1]) + L"\\*";
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return 1;
    long items = 0;
    do {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0) ++items;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::printf("%ld\n", items);
    return 0;
}
