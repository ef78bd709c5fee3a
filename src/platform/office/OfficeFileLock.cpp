/*
 * Finds out whether another program has a document open, by looking for the lock file beside it.
 * officeLockFile derives the lock's path from the document's, and officeLockHolder checks that
 * path and turns the lock's first line into a name for the user. Nothing is created or removed
 * here.
 */
#include "OfficeFileLock.h"

#include <fstream>
#include <sys/stat.h>

#include "OfficeText.h"

namespace vardex::office {

std::string officeLockFile(const std::string& path) {
    // "/a/b.docx" gives "/a/.~lock.b.docx#"; a bare "b.docx" gives ".~lock.b.docx#" in the current
    // folder.
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + ".~lock." + base + "#";
}

std::optional<std::string> officeLockHolder(const std::string& path) {
    const std::string lock = officeLockFile(path);
    struct stat st;
    // lstat does not follow links, so a lock that is a dangling symbolic link still counts.
    if (::lstat(lock.c_str(), &st) != 0)
        return std::nullopt;
    // The lock's first line: "user,host,user url,date,office user dir".
    std::string line;
    // A lock that cannot be read leaves line empty and ends as "另一个程序": its presence alone means
    // the document is held.
    std::ifstream in(lock);
    std::getline(in, line);
    std::string user, host;
    std::string::size_type a = line.find(',');
    if (a != std::string::npos) {
        user = line.substr(0, a);
        std::string::size_type b = line.find(',', a + 1);
        host = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    }
    // The cut counts bytes and may split a character; cleanOfficeText below turns the broken rest
    // into U+FFFD.
    if (user.size() > 100)
        user.resize(100);
    if (host.size() > 100)
        host.resize(100);
    if (user.empty())
        return std::string("另一个程序");
    return cleanOfficeText(host.empty() ? user : user + " (" + host + ")");
}

} // namespace vardex::office
