/*
 * Moves Office packages between zip archives and memory with libzip. The read functions fill
 * m_parts, find and set work on it, and write packs it into a new archive built in memory.
 * patchFile stands apart: it uses no OfficePackage object and lets libzip edit a file on disk, so
 * untouched entries need not be unpacked. Throughout, libzip borrows buffers instead of copying
 * them, and a source belongs to the caller until an archive has accepted it; most of the cleanup
 * follows from these two rules.
 */
#include "OfficePackage.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

#include "TextFormat.h"

namespace vardex::office {

namespace {

// Discarding frees the handle without writing anything, which suits an archive opened only for
// reading.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Callers may pass a null error when they do not want the reason.
void setError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

} // namespace

bool OfficePackage::readFile(const std::string& path, std::string* error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        setError(error, errno == ENOENT
                            ? strprintf("找不到文件“%s”。", path.c_str())
                            : strprintf("无法读取文件“%s”:%s", path.c_str(), std::strerror(errno)));
        return false;
    }
    // Folders, pipes and devices are refused before anything tries to read them.
    if (!S_ISREG(st.st_mode)) {
        setError(error, strprintf("“%s”不是文件。", path.c_str()));
        return false;
    }
    // The limit meant for unpacked data also bounds the packed file, so an oversized one is
    // refused before it is loaded into memory.
    if (std::size_t(st.st_size) > kMaxUnpackedBytes) {
        setError(error, strprintf("文件“%s”太大。", path.c_str()));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (!in && !in.eof()) {
        setError(error, strprintf("无法读取文件“%s”。", path.c_str()));
        return false;
    }
    return readBytes(bytes, path, error);
}

// displayName serves only the messages. The same message covers damage at any level, from an
// unreadable directory to a single entry that fails to unpack.
bool OfficePackage::readBytes(const std::string& bytes, const std::string& displayName,
                              std::string* error) {
    auto notAnArchive = [&] {
        setError(error,
                 strprintf("“%s”不是有效的Office文档(无法按zip压缩包读取)。", displayName.c_str()));
        return false;
    };
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free the buffer. It is not copied either, so bytes must outlive
    // the archive, which closes when this function returns.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr);
    if (!source) {
        zip_error_fini(&zerr);
        return notAnArchive();
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &zerr));
    zip_error_fini(&zerr);
    if (!archive) {
        // A failed open leaves the source with the caller; after a successful one the archive
        // frees it.
        zip_source_free(source);
        return notAnArchive();
    }

    // Parts collect in a local list and replace m_parts only at the end, so a failed read leaves
    // the package as it was.
    std::vector<Part> parts;
    std::size_t total = 0;
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            return notAnArchive();
        std::string name = st.name;
        if (!name.empty() && name.back() == '/')
            continue; // a folder entry
        // Comparing with what is left cannot overflow, since total never exceeds the limit. With
        // 200 MiB already read, 56 MiB remain and an entry of 57 MiB is refused, before memory for
        // it is allocated.
        if (st.size > kMaxUnpackedBytes - total) {
            setError(error, strprintf("“%s”解压后太大。", displayName.c_str()));
            return false;
        }
        std::unique_ptr<zip_file_t, ZipFileCloser> file(
            zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!file)
            return notAnArchive();
        std::string data(std::size_t(st.size), '\0');
        // The entry must deliver exactly its declared size; a shorter read counts as damage.
        zip_int64_t got = zip_fread(file.get(), data.data(), st.size);
        if (got < 0 || zip_uint64_t(got) != st.size)
            return notAnArchive();
        total += data.size();
        parts.push_back({std::move(name), std::move(data)});
    }
    m_parts = std::move(parts);
    return true;
}

// The pointer goes into m_parts: a later set or a successful read may invalidate it. If a name
// occurs twice, the first part is found.
const std::string* OfficePackage::find(const std::string& name) const {
    for (const Part& p : m_parts)
        if (p.name == name)
            return &p.bytes;
    return nullptr;
}

// A replaced part keeps its place, so the archive's order survives changes.
void OfficePackage::set(const std::string& name, std::string bytes) {
    for (Part& p : m_parts)
        if (p.name == name) {
            p.bytes = std::move(bytes);
            return;
        }
    m_parts.push_back({name, std::move(bytes)});
}

bool OfficePackage::write(std::string& out, std::string* error) const {
    auto failed = [&](zip_error_t* zerr) {
        setError(error, strprintf("无法生成文档:%s", zip_error_strerror(zerr)));
        return false;
    };
    zip_error_t zerr;
    zip_error_init(&zerr);
    // A null buffer of size 0 is an empty in-memory file that grows as libzip writes the archive
    // into it.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!target) {
        bool r = failed(&zerr);
        zip_error_fini(&zerr);
        return r;
    }
    // The buffer outlives the archive: its bytes are read after zip_close.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zerr);
    if (!archive) {
        bool r = failed(&zerr);
        zip_error_fini(&zerr);
        // Two references need dropping: the one taken by zip_source_keep and the original one,
        // which the failed open did not take over.
        zip_source_free(target);
        zip_source_free(target);
        return r;
    }
    zip_error_fini(&zerr);
    for (const Part& p : m_parts) {
        // Only a pointer to the part's bytes is handed over; they are read and compressed in
        // zip_close, so m_parts must stay unchanged until then.
        zip_source_t* s = zip_source_buffer(archive, p.bytes.data(), p.bytes.size(), 0);
        zip_int64_t index = s ? zip_file_add(archive, p.name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (s)
                zip_source_free(s);
            bool r = failed(zip_get_error(archive));
            zip_discard(archive);
            zip_source_free(target);
            return r;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
        // A stamp of 0 means unset. The fixed DOS date packs years since 1980, month and day: 1980
        // + 44 = 2024, month 1, day 1.
        if (m_stamp != 0)
            zip_file_set_mtime(archive, zip_uint64_t(index), m_stamp, 0);
        else // 2024-01-01: the same document gives the same bytes
            zip_file_set_dostime(archive, zip_uint64_t(index), 0, (44 << 9) | (1 << 5) | 1, 0);
    }
    // A failed zip_close leaves the archive allocated, so it still has to be discarded, after its
    // error text has been read.
    if (zip_close(archive) != 0) {
        bool r = failed(zip_get_error(archive));
        zip_discard(archive);
        zip_source_free(target);
        return r;
    }

    bool ok = zip_source_open(target) == 0;
    if (ok) {
        // Seeking to the end and asking for the position gives the archive's size; the read then
        // starts again from the beginning.
        zip_source_seek(target, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        ok = size >= 0;
        if (ok) {
            out.assign(std::size_t(size), '\0');
            ok = zip_source_read(target, out.data(), zip_uint64_t(size)) == size;
        }
        zip_source_close(target);
    }
    // The message must be fetched before the source that holds it is freed.
    if (!ok)
        failed(zip_source_error(target));
    zip_source_free(target);
    return ok;
}

// Edits are only queued until zip_close, so a failure before it leaves the file on disk as it was.
bool OfficePackage::patchFile(const std::string& path, const std::vector<PartEdit>& edits,
                              std::time_t t, std::string* error) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &code);
    if (!archive) {
        zip_error_t zerr;
        zip_error_init_with_code(&zerr, code);
        setError(error, strprintf("无法生成文档:%s", zip_error_strerror(&zerr)));
        zip_error_fini(&zerr);
        return false;
    }
    auto failed = [&] {
        setError(error, strprintf("无法生成文档:%s", zip_strerror(archive)));
        zip_discard(archive);
        return false;
    };
    // The new bytes must live until the archive is closed.
    std::vector<std::string> made;
    // The reserve is needed for correctness: libzip keeps pointers into these strings, and a short
    // string stores its bytes inside the object, so a reallocation of the vector would leave those
    // pointers dangling.
    made.reserve(edits.size());
    for (const auto& [name, edit] : edits) {
        std::string present;
        // A negative index means the archive lacks the part; present then stays empty and the
        // result is added as a new entry.
        const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
        if (index >= 0) {
            zip_stat_t st;
            if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 ||
                st.size > kMaxUnpackedBytes)
                return failed();
            std::unique_ptr<zip_file_t, ZipFileCloser> file(
                zip_fopen_index(archive, zip_uint64_t(index), 0));
            present.resize(std::size_t(st.size));
            if (!file || zip_fread(file.get(), present.data(), st.size) != zip_int64_t(st.size))
                return failed();
        }
        made.push_back(edit(present));
        zip_source_t* s = zip_source_buffer(archive, made.back().data(), made.back().size(), 0);
        if (!s)
            return failed();
        const bool ok = index >= 0 ? zip_file_replace(archive, zip_uint64_t(index), s, 0) == 0
                                   : zip_file_add(archive, name.c_str(), s, ZIP_FL_ENC_UTF_8) >= 0;
        if (!ok) {
            // The archive owns s only once the replace or add has succeeded.
            zip_source_free(s);
            return failed();
        }
    }
    // Counted after the edits, so entries just added get the time too.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        zip_file_set_mtime(archive, zip_uint64_t(i), t, 0);
    if (zip_close(archive) != 0)
        return failed();
    return true;
}

} // namespace vardex::office
