#pragma once
// The folder that holds the player's files (the settings store).
#include <string>

namespace mm {

// The folder's name under the user's data home.
inline constexpr const char* kDataDirectoryName = "mirage-mile";

// Where the player's files live: `overrideDir` if not empty (the --data-dir option), else
// $MM_DATA_DIR, else $XDG_DATA_HOME/mirage-mile, else $HOME/.local/share/mirage-mile, else
// the same under the account's home folder. Empty variables count as unset, and a relative
// XDG_DATA_HOME is ignored as the XDG rules ask. Empty with a reason in `error` when there
// is no home to fall back on.
std::string DataDirectoryPath(const std::string& overrideDir, std::string* error = nullptr);

// Creates `dir` and any missing parents, each new folder with mode 0700 (existing folders
// keep theirs). False with a reason in `error` when it cannot, or a part is not a folder.
bool MakeDirectories(const std::string& dir, std::string* error = nullptr);

// DataDirectoryPath, then MakeDirectories: an existing folder, or empty with a reason.
std::string ResolveDataDirectory(const std::string& overrideDir, std::string* error = nullptr);

}  // namespace mm
