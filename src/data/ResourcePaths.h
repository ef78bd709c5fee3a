#pragma once
// Where the programs find the files they ship with (the Word template, the help page) and
// where a user's own settings live. In the build tree they lie beside the binaries
// (build/bin/); an installed program finds them under the prefix's share/vardex, or in the
// data folders of the desktop's base directories ($XDG_DATA_HOME, $XDG_DATA_DIRS).

#include <string>
#include <vector>

namespace vardex {

// The folder of the running program (resolved from /proc/self/exe).
std::string programFolder();

// The folders searched for a shipped file, first match wins: the program's folder, then
// <program folder>/../share/vardex (<prefix>/share/vardex too for a program in
// <prefix>/libexec/vardex), then $XDG_DATA_HOME/vardex (~/.local/share/vardex),
// then vardex/ below each folder of $XDG_DATA_DIRS (/usr/local/share:/usr/share).
std::vector<std::string> resourceFolders();
// The same for a program in programFolder.
std::vector<std::string> resourceFolders(const std::string& programFolder);

// The first existing file or folder named relative (e.g. "help/index.html") in the
// resource folders; when none has it, the path beside the program (for messages).
std::string findResource(const std::string& relative);
std::string findResource(const std::string& relative, const std::string& programFolder);

// The user's own configuration folder of the programs: $XDG_CONFIG_HOME/vardex
// (~/.config/vardex). Not created here.
std::string userConfigFolder();

} // namespace vardex
