// Captures written by scripts: folders made on the way, nothing left behind on failure.
#include "automation/script_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>

using namespace App;
using Zembra::Widget::Bitmap;
using Zembra::Widget::BitmapData;

namespace {

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

TEST(ScriptFiles, CapturesGoWhereTheScriptSaysAndNowhereElse) {
    TestSupport::TempDir dir;
    BitmapData red;
    red.width = 3;
    red.height = 2;
    for (int i = 0; i < 6; ++i)
        red.pixels.insert(red.pixels.end(), {0, 0, 255, 255});

    const std::wstring deep = dir.PathOf(L"a/b\\c\\shot.png");
    ASSERT_TRUE(SaveBitmapFile(red, deep));
    std::ifstream in(deep.c_str(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const BitmapData back = Bitmap::Decode(bytes.data(), bytes.size());
    ASSERT_EQ(back.width, 3u);
    ASSERT_EQ(back.height, 2u);
    EXPECT_EQ(back.pixels[2], 255) << "red survives the round trip";
    EXPECT_EQ(back.pixels[0], 0);

    // An empty capture or path writes nothing; a folder that is a file cannot hold the capture.
    EXPECT_FALSE(SaveBitmapFile(BitmapData{}, dir.PathOf(L"empty.png")));
    EXPECT_FALSE(Exists(dir.PathOf(L"empty.png")));
    EXPECT_FALSE(SaveBitmapFile(red, L""));
    const std::wstring file = dir.MakeFile(L"file", "x");
    EXPECT_FALSE(SaveBitmapFile(red, file + L"\\inside.png"));
    EXPECT_FALSE(Exists(file + L"\\inside.png"));
    // A path that names a folder already there is refused, and the folder stays a folder.
    dir.MakeFolder(L"taken");
    EXPECT_FALSE(SaveBitmapFile(red, dir.PathOf(L"taken")));
    EXPECT_TRUE(GetFileAttributesW(dir.PathOf(L"taken").c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_TRUE(CreateParentFolders(L"shot.png")) << "no folder part";
    EXPECT_TRUE(CreateParentFolders(dir.PathOf(L"x\\y\\")));
    EXPECT_TRUE(Exists(dir.PathOf(L"x"))) << "trailing separators are ignored";
    EXPECT_FALSE(Exists(dir.PathOf(L"x\\y")));
}
