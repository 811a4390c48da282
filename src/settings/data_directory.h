// Where the program keeps its per-user files, and the one-time carry-over of the earlier product's
// settings and files.
#pragma once

#include <windows.h>

#include <string>

namespace App {

// The folder for the session and favorites files, created if missing; empty when it cannot be
// made. ZEMBRA_EXPLORER_DATA_DIR names it (1 to 259 characters); otherwise it is "ZuviroVodazezu"
// in the local application-data folder, or "ZuviroVodazezu.Test" in test mode so that test runs
// never touch a user's files. Read afresh on every call.
std::wstring DataDirectory();
std::wstring SessionFilePath();
std::wstring FavoritesFilePath();

// The folder ZEMBRA_EXPLORER_DATA_DIR names: its value when it holds 1 to 259 characters, empty
// otherwise (unset, empty or too long for a path). The data folder and the migration both go by it.
std::wstring DataDirectoryFromEnvironment();

// Where the earlier product's files are looked for: the local application-data folder, or empty
// (no files carried over) when the environment names the data folder.
std::wstring MigrationBase();

// Start-up: carries the earlier product's key and files over once; nothing in test mode.
void PrepareDataDirectory();

// Copies root\Software\Qorix to root\Software\ZuviroVodazezu when the new key does not exist yet,
// and base\Qorix's session and favorites files to base\ZuviroVodazezu when the new folder does not
// exist yet (files only when base is not empty). Failures are silent.
void MigrateOldData(HKEY root, const std::wstring& base);

} // namespace App
