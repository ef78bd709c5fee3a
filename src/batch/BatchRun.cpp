#include "BatchRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AnalysisFile.h"
#include "AtomicFile.h"
#include "CVardexDoc.h"
#include "PileGrouping.h"
#include "PrintSettings.h"
#include "RawFile.h"
#include "ReportOutput.h"
#include "ReportPile.h"
#include "ReportRenderer.h"
#include "ReportSettings.h"

namespace vardex {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

bool hasRawExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    return ext.size() == 3 && ext[0] == '.' && (ext[1] == 'c' || ext[1] == 'C') &&
           (ext[2] == 's' || ext[2] == 'S');
}

// A file found: its path as shown (the folder as given, then the path below it), the folder
// below the project's folder ("." for the folder itself) and the path grouping sees.
struct FoundFile {
    std::string path;
    std::string folder;
    std::string grouped;
};

struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
    bool operator<(const FileId& o) const {
        return device != o.device ? device < o.device : inode < o.inode;
    }
};

std::optional<FileId> fileIdOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The inputs found, by device and inode: a picked file is never written over one of them.
using FileIds = std::set<FileId>;

// Every .CS name in the folder (and below it when recursive), sorted by path; names that
// are no regular file and folders that cannot be read go to refused.
std::vector<FoundFile> findRawFiles(const BatchOptions& o, std::vector<BatchRefused>& refused) {
    std::vector<FoundFile> found;
    // "proj/" and "proj" name the same folder; paths below it read "proj/a/x.CS".
    std::string rootText = o.folder;
    while (rootText.size() > 1 && rootText.back() == '/')
        rootText.pop_back();
    const fs::path root(rootText);
    std::error_code ec;
    const fs::path absoluteRoot = fs::absolute(root, ec).lexically_normal();
    const std::string rootName = root.filename().string();
    const bool byAbsolute = rootName.empty() || rootName == "." || rootName == "..";
    const std::optional<FileId> outputId = fileIdOf(o.output);
    auto consider = [&](const fs::directory_entry& entry) {
        const fs::path& p = entry.path();
        if (!hasRawExtension(p))
            return;
        // The type the folder's listing gave spares a look at every file; a symbolic link,
        // or a type the listing did not give, is looked up.
        std::error_code e;
        const fs::file_status st{entry.is_regular_file(e) ? fs::file_type::regular
                                                          : entry.status(e).type()};
        if (fs::is_directory(st))
            return;
        const fs::path rel = p.lexically_relative(root);
        // Grouping names a pile after its folder when the files' names hold only the tube
        // pair ("1-2.CS"): a folder given as "." or ".." has its real name looked up.
        FoundFile f{p.generic_string(), rel.parent_path().generic_string(),
                    byAbsolute ? (absoluteRoot / rel).lexically_normal().generic_string()
                               : p.generic_string()};
        if (f.folder.empty())
            f.folder = ".";
        if (!fs::is_regular_file(st)) {
            refused.push_back({f.path, fs::exists(st) ? "不是普通文件" : "文件不存在或无法访问"});
            return;
        }
        found.push_back(std::move(f));
    };
    if (!o.recursive) {
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            consider(*it);
        if (ec)
            refused.push_back({root.generic_string(), "无法读取文件夹：" + errnoText(ec.value())});
    } else {
        fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const fs::directory_entry& entry = *it;
            std::error_code e;
            if (entry.is_directory(e) && !entry.is_symlink(e)) {
                // The output folder holds this run's own files: never an input.
                if (outputId && fileIdOf(entry.path().string()).value_or(FileId{0, 0}) == *outputId)
                    it.disable_recursion_pending();
                else if (::access(entry.path().c_str(), R_OK | X_OK) != 0) {
                    refused.push_back(
                        {entry.path().generic_string(), "无法读取文件夹（没有权限）"});
                    it.disable_recursion_pending();
                }
                continue;
            }
            consider(entry);
        }
        if (ec)
            refused.push_back({root.generic_string(), "无法读取文件夹：" + errnoText(ec.value())});
    }
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
    return found;
}

// Runs work(i) for i in 0 .. count on `threads` threads, handing the items out in order
// and none after a cancel; done(i) runs on the calling thread as each item completes.
template <class Work, class Done>
void runPool(int count, int threads, const std::atomic<bool>* cancel, Work&& work, Done&& done) {
    threads = std::max(1, std::min(threads, count));
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<int> finished;
    int running = threads;
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads));
    for (int t = 0; t < threads && count > 0; ++t)
        pool.emplace_back([&] {
            for (;;) {
                if (cancelled(cancel))
                    break;
                const int i = next.fetch_add(1);
                if (i >= count)
                    break;
                work(i);
                {
                    std::lock_guard lock(mutex);
                    finished.push_back(i);
                }
                wake.notify_one();
            }
            {
                std::lock_guard lock(mutex);
                --running;
            }
            wake.notify_one();
        });
    if (count <= 0)
        return;
    for (;;) {
        std::vector<int> batch;
        bool last = false;
        {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, std::chrono::milliseconds(100),
                          [&] { return !finished.empty() || running == 0; });
            batch.swap(finished);
            last = running == 0;
        }
        for (int i : batch)
            done(i);
        if (last)
            break;
    }
    for (std::thread& t : pool)
        t.join();
}

// Makes a file being written lasting on the disk as it grows, on a thread of its own, so
// that the sync of its commit has little left to wait for: a disk behind a virtual machine
// or a network often takes as long to make a large file lasting as the piles take to
// write it, and only a sync (not a write-back) does that part of the work. It syncs through
// a descriptor of its own, so that the writer may close the file at any time. A failed sync
// is kept: the system reports it to one sync only, so the commit's own would not see it.
class DiskSync {
public:
    // fd < 0: nothing is synced.
    explicit DiskSync(int fd) : m_fd(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 3) : -1) {
        if (m_fd < 0)
            return;
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: the commit syncs it all.
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~DiskSync() { stop(); }
    DiskSync(const DiskSync&) = delete;
    DiskSync& operator=(const DiskSync&) = delete;

    // bytes more were written.
    void grew(std::size_t bytes) {
        if (m_fd < 0)
            return;
        {
            std::lock_guard lock(m_mutex);
            m_pending += bytes;
            if (m_pending < kEvery)
                return;
        }
        m_wake.notify_one();
    }
    // Waits for the sync under way and lets the file go; the error number of the first sync
    // that failed, 0 when none did.
    int stop() {
        if (m_thread.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_stopping = true;
            }
            m_wake.notify_one();
            m_thread.join();
        }
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        return m_error;
    }

private:
    static constexpr std::size_t kEvery = std::size_t(16) << 20;

    void run() {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || m_pending >= kEvery; });
                if (m_stopping)
                    return;
                m_pending = 0;
            }
            if (::fdatasync(m_fd) != 0 && errno != EINTR && m_error == 0)
                m_error = errno;
        }
    }

    int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::size_t m_pending = 0;
    bool m_stopping = false;
    int m_error = 0; // written by the thread, read after it was joined
    std::thread m_thread;
};

class ProgressClock {
public:
    ProgressClock(const BatchProgressFn& fn) : m_fn(fn), m_start(Clock::now()) {}
    void stage(BatchStage stage, int total) {
        m_stage = stage;
        m_total = total;
        m_stageStart = Clock::now();
        report(0);
    }
    void report(int done) {
        if (!m_fn)
            return;
        const auto now = Clock::now();
        BatchProgress p;
        p.stage = m_stage;
        p.done = done;
        p.total = m_total;
        p.elapsedSeconds = std::chrono::duration<double>(now - m_start).count();
        const double stageSeconds = std::chrono::duration<double>(now - m_stageStart).count();
        if (done > 0)
            p.remainingSeconds = stageSeconds / done * (m_total - done);
        m_fn(p);
    }

private:
    const BatchProgressFn& m_fn;
    Clock::time_point m_start, m_stageStart;
    BatchStage m_stage = BatchStage::Finding;
    int m_total = 0;
};

// A pile as planned before the pool starts: its files and where its outputs go.
struct PlannedPile {
    std::string folder;                    // relative, "." for the project's folder
    std::vector<std::size_t> files;        // indices into the files read
    std::vector<std::string> designations; // "" for a file that is a pile of its own
    std::string reportPath;                // empty without reports
    std::string reportName;                // relative to the output folder
    std::vector<std::string> pickedPaths;  // with picking: where each file's picked copy goes
    std::vector<std::string> pickedNames;  // the same, relative to the output folder
};

// What the pool's work on one pile gives back.
struct PileOutcome {
    std::optional<BatchPileEntry> entry; // none when not one of its files could be loaded
    std::string json;
    std::vector<BatchRefused> refused;
    std::vector<std::string> outputErrors;
    std::optional<std::string> written; // the report
};

std::string oneLineText(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// The automatic picker over every profile of the pile, each picked profile saved with its
// analysis file where the plan says, never over an input.
void pickProfiles(CVardexDoc& doc, const std::vector<std::string>& targets,
                  const std::vector<std::string>& names, const FileIds& inputs,
                  BatchPileEntry& entry, PileOutcome& out) {
    for (int slot = 0; slot < doc.profileCount(); ++slot) {
        doc.selectProfile(slot);
        CVardexDoc::AutoPickRequest request;
        request.settings.threads = 1; // the pile's work stays on its own thread
        const CVardexDoc::AutoPickOutcome picks = doc.autoPick(request);
        BatchPileEntry::Picked picked;
        picked.picked = picks.picks.summary.picked;
        picked.unreliable = picks.picks.summary.unreliable;
        picked.noSignal = picks.picks.summary.noSignal;
        picked.keptByHand = picks.skippedByHand;
        const std::string& target = targets[std::size_t(slot)];
        if (const std::optional<FileId> id = fileIdOf(target); id && inputs.count(*id)) {
            out.outputErrors.push_back("自动判读的结果不写到输入文件上：" + target);
        } else if (const ProfileSaveResult saved = writeProfileWithAnalysis(
                       *doc.profileAt(slot), target, *doc.analysisExtras(slot));
                   !saved.result.ok()) {
            out.outputErrors.push_back(oneLineText(saved.result.message));
        } else {
            picked.file = names[std::size_t(slot)];
        }
        entry.picked.push_back(std::move(picked));
    }
}

// text: a buffer for the pile's JSON, emptied here (one that served an earlier pile keeps
// its memory, so the text's pages are not fetched from the system again).
PileOutcome analyseOne(const PlannedPile& plan, const std::vector<FoundFile>& files,
                       const BatchOptions& options, const ReportSettings* report,
                       const FileIds& inputs, const std::atomic<bool>* cancel, std::string text) {
    PileOutcome out;
    out.json = std::move(text);
    out.json.clear();
    // The pile's profiles go into the slots of one document, loaded as the window loads a
    // pile (each with its analysis file); the report prints every profile's abnormal points
    // and the pile's pages.
    CVardexDoc doc;
    std::vector<PileProfileInput> profiles;
    std::vector<std::string> pickTargets, pickNames; // of each slot
    BatchPileEntry entry;
    entry.folder = plan.folder;
    for (std::size_t k = 0; k < plan.files.size(); ++k) {
        const FoundFile& f = files[plan.files[k]];
        const ReadResult read = doc.addProfile(f.path);
        const CProfile* profile = read.refused() ? nullptr : doc.profileAt(doc.profileCount() - 1);
        if (!profile) {
            out.refused.push_back(
                {f.path, oneLineText(read.problems.empty() ? "无法读取" : read.message())});
            continue;
        }
        for (const FileIssue& issue : read.problems)
            entry.warnings.push_back(oneLineText(issue.message)); // it names the file
        if (const std::string& w = doc.analysisLoad(doc.profileCount() - 1).warning; !w.empty())
            entry.warnings.push_back(oneLineText(w));
        profiles.push_back({profile, f.path, plan.designations[k], {}});
        if (options.pick) {
            pickTargets.push_back(plan.pickedPaths[k]);
            pickNames.push_back(plan.pickedNames[k]);
        }
        entry.files.push_back(f.path);
    }
    if (profiles.empty())
        return out;
    if (options.pick)
        pickProfiles(doc, pickTargets, pickNames, inputs, entry, out);
    // The engineer's decisions kept in the analysis files: each line's severity by hand, and
    // the pile's settings, velocity critical value and class.
    const std::vector<PileProfileInput> decided = doc.pileInputs();
    for (std::size_t j = 0; j < decided.size() && j < profiles.size(); ++j)
        profiles[j].overrides = decided[j].overrides;
    PileSettings settings = options.criteria.over(doc.pileSettings());
    if (checkPileSettings(settings)) {
        settings = options.criteria.over(PileSettings{});
        entry.warnings.push_back(
            "桩 " + doc.pileName() +
            " 分析文件中的设置与给出的判据不能同用，按默认设置加给出的判据分析");
    }
    entry.result = analysePile(profiles, settings, doc.pileDecisions());
    if (report && !cancelled(cancel)) {
        ReportRenderer renderer(&doc, *report,
                                ReportPileSource::of(std::make_shared<PileResult>(entry.result)));
        WriteResult w = writeReportPdf(renderer, plan.reportPath,
                                       [cancel](int, int) { return !cancelled(cancel); });
        if (w.ok()) {
            entry.report = plan.reportName;
            out.written = plan.reportPath;
        } else if (w.kind != WriteFailure::Interrupted) {
            out.outputErrors.push_back(oneLineText(w.message));
        }
    }
    appendSummaryPileJson(out.json, entry);
    for (PileProfileResult& p : entry.result.profiles)
        p.lines = {};
    out.entry = std::move(entry);
    return out;
}

// The planned piles with their output names; report folders are made here, once.
std::vector<PlannedPile> planPiles(const PileGroups& groups, const std::vector<FoundFile>& files,
                                   const BatchOptions& o, std::vector<std::string>& errors) {
    std::vector<PlannedPile> plans;
    std::set<std::string> namesTaken; // "folder/name" of the reports planned so far
    for (const PileGroup& g : groups.piles) {
        PlannedPile p;
        p.files = g.files;
        p.designations = g.profiles;
        p.folder = files[g.files.front()].folder;
        if (o.pick) {
            const fs::path folder = fs::path(o.output) / p.folder;
            for (std::size_t f : g.files) {
                const fs::path name =
                    (fs::path(p.folder) / fs::path(files[f].path).filename()).lexically_normal();
                p.pickedNames.push_back(name.generic_string());
                p.pickedPaths.push_back((fs::path(o.output) / name).string());
            }
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec)
                errors.push_back("无法创建文件夹 " + folder.string() + "：" +
                                 errnoText(ec.value()));
        }
        if (o.reports) {
            const std::string base = safeFileName(g.pile);
            std::string name = base;
            for (int k = 2; !namesTaken.insert(p.folder + "/" + name).second; ++k)
                name = base + " (" + std::to_string(k) + ")";
            fs::path rel = (fs::path(p.folder) / (name + ".pdf")).lexically_normal();
            p.reportName = rel.generic_string();
            p.reportPath = (fs::path(o.output) / rel).string();
            std::error_code ec;
            fs::create_directories(fs::path(p.reportPath).parent_path(), ec);
            if (ec)
                errors.push_back("无法创建文件夹 " + fs::path(p.reportPath).parent_path().string() +
                                 "：" + errnoText(ec.value()));
        }
        plans.push_back(std::move(p));
    }
    return plans;
}

} // namespace

std::string safeFileName(const std::string& name) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t from = 0, to = name.size();
    while (from < to && blank(name[from]))
        ++from;
    while (to > from && blank(name[to - 1]))
        --to;
    std::string out;
    out.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        out += (c < 0x20 || c == 0x7F || c == '/' || c == '\\') ? '_' : char(c);
    }
    if (!out.empty() && out[0] == '.')
        out[0] = '_';
    if (out.size() > 200) {
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out.empty() ? std::string("未命名") : out;
}

BatchResult runBatch(const BatchOptions& o, const BatchProgressFn& progress,
                     const std::atomic<bool>* cancel) {
    BatchResult result;
    auto fail = [&result](std::string why) {
        result.outcome = BatchResult::Outcome::Failed;
        result.error = std::move(why);
        return result;
    };
    std::error_code ec;
    if (!fs::is_directory(o.folder, ec))
        return fail((fs::exists(o.folder, ec) ? "不是文件夹: " : "文件夹不存在: ") + o.folder);
    if (o.output.empty())
        return fail("没有给出输出文件夹");
    if (o.pick && fileIdOf(o.output) && fileIdOf(o.output) == fileIdOf(o.folder))
        return fail("自动判读的结果不能写到输入文件夹本身：" + o.output);
    if (!fs::is_directory(o.output, ec) && !fs::create_directories(o.output, ec))
        return fail("无法创建输出文件夹 " + o.output + (ec ? "：" + errnoText(ec.value()) : ""));
    const int threads =
        o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    ProgressClock clock(progress);

    // Finding and reading: each file once, for its member name.
    clock.stage(BatchStage::Finding, 0);
    std::vector<BatchRefused> refused;
    std::vector<FoundFile> found = findRawFiles(o, refused);
    result.fileCount = int(found.size());
    FileIds inputIds;
    if (o.pick)
        for (const FoundFile& f : found)
            if (const std::optional<FileId> id = fileIdOf(f.path))
                inputIds.insert(*id);
    if (cancelled(cancel)) {
        result.outcome = BatchResult::Outcome::Cancelled;
        return result;
    }
    struct Header {
        bool ok = false;
        std::string member;
        std::string reason;
    };
    std::vector<Header> headers(found.size());
    clock.stage(BatchStage::Reading, int(found.size()));
    int read = 0;
    runPool(
        int(found.size()), threads, cancel,
        [&](int i) {
            Header& h = headers[std::size_t(i)];
            try {
                // Only the member name is kept: the file's hash is not needed.
                CProfile profile;
                ReadResult r = readProfile(profile, found[std::size_t(i)].path, false);
                h.ok = !r.refused();
                if (h.ok)
                    h.member = profile.memberName();
                else
                    h.reason = oneLineText(r.problems.empty() ? "无法读取" : r.message());
            } catch (const std::bad_alloc&) {
                h.reason = "内存不足";
            } catch (const std::exception&) {
                h.reason = "读取时发生内部错误";
            }
        },
        [&](int) { clock.report(++read); });
    if (cancelled(cancel)) {
        result.outcome = BatchResult::Outcome::Cancelled;
        return result;
    }
    std::vector<FoundFile> files;
    std::vector<PileFile> keys;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!headers[i].ok) {
            refused.push_back({found[i].path, headers[i].reason});
            continue;
        }
        keys.push_back({found[i].grouped, headers[i].member});
        files.push_back(found[i]);
    }
    const PileGroups groups = groupPileFiles(keys);
    for (const RefusedPileFile& r : groups.refused)
        refused.push_back({files[r.file].path, r.reason});
    std::vector<PlannedPile> plans = planPiles(groups, files, o, result.outputErrors);
    result.pileCount = int(plans.size());

    std::optional<ReportSettings> reportSettings;
    if (o.reports)
        reportSettings = ReportSettings::read(o.printSettingsFile.empty()
                                                  ? PrintSettings::program()
                                                  : PrintSettings::fromFile(o.printSettingsFile));

    // Analysing: the summary's JSON is written as the piles complete, in pile order.
    const std::string jsonPath = (fs::path(o.output) / "summary.json").string();
    OutputFile json(jsonPath);
    if (!json.isOpen())
        return fail(json.result().message);
    json.write(summaryJsonHead());
    DiskSync jsonSync(json.isStream() ? -1 : json.fd());
    // The piles are handed to the summary in pile order by the worker threads themselves:
    // a worker leaves its pile in its slot and, unless another worker is writing already,
    // writes every pile from the front of the order that is ready. The slots and the order
    // are guarded by the mutex; the one writer writes with the mutex released.
    std::mutex order;
    std::vector<std::optional<PileOutcome>> outcomes(plans.size());
    bool writing = false;
    std::vector<BatchPileEntry> entries;
    std::vector<std::string> spareTexts; // the buffers of the piles' JSON written so far
    std::size_t nextToWrite = 0, jsonPiles = 0;
    auto handOver = [&](std::size_t i, PileOutcome out) {
        std::unique_lock lock(order);
        outcomes[i] = std::move(out);
        if (writing)
            return; // the writer takes this one too
        writing = true;
        while (nextToWrite < outcomes.size() && outcomes[nextToWrite]) {
            PileOutcome pile = std::move(*outcomes[nextToWrite]);
            outcomes[nextToWrite].reset();
            const bool first = jsonPiles == 0;
            if (pile.entry)
                ++jsonPiles;
            lock.unlock();
            if (pile.entry) {
                json.write(first ? "\n    " : ",\n    ");
                json.write(pile.json);
                jsonSync.grew(pile.json.size());
            }
            lock.lock();
            spareTexts.push_back(std::move(pile.json));
            if (pile.entry) {
                for (const std::string& w : pile.entry->warnings)
                    result.warnings.push_back(w);
                entries.push_back(std::move(*pile.entry));
            }
            for (BatchRefused& r : pile.refused)
                refused.push_back(std::move(r));
            for (std::string& e : pile.outputErrors)
                result.outputErrors.push_back(std::move(e));
            if (pile.written)
                result.written.push_back(*pile.written);
            ++nextToWrite;
        }
        writing = false;
    };
    int analysed = 0;
    clock.stage(BatchStage::Analysing, int(plans.size()));
    runPool(
        int(plans.size()), threads, cancel,
        [&](int i) {
            std::string text;
            {
                std::lock_guard lock(order);
                if (!spareTexts.empty()) {
                    text = std::move(spareTexts.back());
                    spareTexts.pop_back();
                }
            }
            PileOutcome out;
            try {
                out = analyseOne(plans[std::size_t(i)], files, o,
                                 reportSettings ? &*reportSettings : nullptr, inputIds, cancel,
                                 std::move(text));
            } catch (const std::exception& e) {
                // Whatever befalls one pile, the others go on; its files say why.
                const bool memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
                out = {};
                for (std::size_t f : plans[std::size_t(i)].files)
                    out.refused.push_back({files[f].path, memory
                                                              ? "内存不足，桩没有分析"
                                                              : "分析时发生内部错误，桩没有分析"});
            }
            handOver(std::size_t(i), std::move(out));
        },
        [&](int) { clock.report(++analysed); });
    result.analysedPiles = int(entries.size());
    spareTexts = {};
    // A cancel that came when every pile was done leaves the summary to be written.
    if (nextToWrite < plans.size()) {
        jsonSync.stop();
        json.abandon();
        result.refused = std::move(refused);
        result.outcome = BatchResult::Outcome::Cancelled;
        return result;
    }

    // Summarising.
    clock.stage(BatchStage::Summarising, 3);
    std::stable_sort(refused.begin(), refused.end(),
                     [](const BatchRefused& a, const BatchRefused& b) { return a.file < b.file; });
    // The table and the workbook are made, each on a thread of its own, while the JSON is
    // synced to the disk: a sync of one file may wait for the disk to take the others'.
    const std::string csvPath = (fs::path(o.output) / "summary.csv").string();
    const std::string xlsxPath = (fs::path(o.output) / "summary.xlsx").string();
    WriteResult csvWritten, xlsxWritten;
    // Joining threads: should the second not start (it throws), the first is still joined.
    std::jthread table([&] {
        try {
            const std::string csv = summaryCsv(entries, refused);
            csvWritten = writeFileAtomically(csvPath, csv.data(), csv.size());
        } catch (const std::bad_alloc&) {
            csvWritten = WriteResult::failed(WriteFailure::WriteFailed, csvPath, "内存不足");
        }
    });
    std::jthread workbook([&] {
        try {
            xlsxWritten = writeSummaryXlsx(xlsxPath, entries, refused);
        } catch (const std::bad_alloc&) {
            xlsxWritten = WriteResult::failed(WriteFailure::WriteFailed, xlsxPath, "内存不足");
        }
    });
    json.write(summaryJsonTail(jsonPiles, refused));
    WriteResult jsonWritten;
    // A sync that failed on the way fails the summary (unless its writing failed already, which
    // the commit tells).
    if (const int syncError = jsonSync.stop(); syncError && json.isOpen()) {
        json.abandon();
        jsonWritten = WriteResult::fromErrno(syncError, jsonPath, "写入 " + jsonPath + " 失败");
    } else {
        // The summary this run replaces is let go only once the new one has taken its place,
        // while the tables are made: freeing a large file's blocks takes a while, and the
        // rename would do it holding the output folder, which the tables' renames wait for.
        const int replaced = json.isStream() ? -1 : ::open(jsonPath.c_str(), O_PATH | O_CLOEXEC);
        jsonWritten = json.commit();
        if (replaced >= 0)
            ::close(replaced);
    }
    table.join();
    workbook.join();
    const WriteResult* written[] = {&jsonWritten, &csvWritten, &xlsxWritten};
    int summaries = 0; // of the three; result.written holds the reports before them
    for (const WriteResult* w : written) {
        if (!w->ok())
            return fail(w->message);
        result.written.push_back(w->path);
        clock.report(++summaries);
    }
    result.refused = std::move(refused);
    return result;
}

} // namespace vardex
