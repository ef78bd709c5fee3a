#pragma once
// Whether an office program holds a document open for editing. LibreOffice marks an open
// document with a lock file ".~lock.NAME#" beside it; replacing the document under it
// would leave the user editing a copy that no longer matches the file.

#include <optional>
#include <string>

namespace vardex::office {

// Who holds path open ("user (host)", or "另一个程序" when the lock names nobody), or
// nothing when no lock file is there.
std::optional<std::string> officeLockHolder(const std::string& path);

// The lock file that marks path as open.
std::string officeLockFile(const std::string& path);

} // namespace vardex::office
