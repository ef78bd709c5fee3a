// vardex-cli batch DIR -o OUTDIR [--jobs N] [--reports] [--pick] [--recursive] [criteria]:
// every raw file of a project's folder grouped into piles and each pile analysed, on a pool
// of threads; the summary (summary.json, summary.csv, summary.xlsx), with --reports a report
// PDF per pile and with --pick the automatically picked files go into OUTDIR. The engine is
// BatchRun.h; this is its terminal face: the options, a progress bar on stderr when it is a
// terminal, Ctrl+C, and the exit status (0 every pile analysed, 3 some files refused, 1 an output
// could not be written, 130 interrupted).

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

#include "BatchRun.h"
#include "Command.h"
#include "Drawing.h"
#include "PileOptions.h"
#include "TextFormat.h"
#include "TextTable.h"

namespace vardex::cli {

namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int) {
    g_interrupted.store(true);
}

// The first Ctrl+C (or SIGTERM) asks the run to stop cleanly; the handler is then reset
// (SA_RESETHAND), so a second one ends the program at once, which leaves no partial output
// either: every output is an unnamed temporary until it is complete.
void catchInterrupts() {
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

std::string clockText(double seconds) {
    const long s = long(seconds + 0.5);
    if (s >= 3600)
        return strprintf("%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return strprintf("%ld:%02ld", s / 60, s % 60);
}

// The progress line on a terminal, redrawn in place at most ten times a second.
class ProgressBar {
public:
    ProgressBar() : m_on(::isatty(STDERR_FILENO) == 1) {}
    ~ProgressBar() { clear(); }

    void update(const BatchProgress& p) {
        if (!m_on)
            return;
        const auto now = std::chrono::steady_clock::now();
        const bool last = p.total > 0 && p.done == p.total;
        if (p.stage == m_stage && !last && now - m_drawn < std::chrono::milliseconds(100))
            return;
        m_stage = p.stage;
        m_drawn = now;
        std::string head;
        switch (p.stage) {
        case BatchStage::Finding:
            head = "查找原始数据文件";
            break;
        case BatchStage::Reading:
            head = strprintf("读取文件 %d/%d", p.done, p.total);
            break;
        case BatchStage::Analysing:
            head = strprintf("分析桩 %d/%d", p.done, p.total);
            break;
        case BatchStage::Summarising:
            head = "写出汇总";
            break;
        }
        std::string tail = "  已用 " + clockText(p.elapsedSeconds);
        if (p.remainingSeconds >= 0 && p.done < p.total)
            tail += "  剩余约 " + clockText(p.remainingSeconds);
        std::string line = head;
        const int columns = terminalColumns();
        const int barWidth = columns - displayWidth(head) - displayWidth(tail) - 10;
        if (p.total > 0 && barWidth >= 10) {
            const int filled = int(double(barWidth) * p.done / p.total);
            line += " [" + std::string(std::size_t(filled), '#') +
                    std::string(std::size_t(barWidth - filled), '.') + "] " +
                    strprintf("%3d%%", int(100.0 * p.done / p.total));
        }
        line += tail;
        std::string out = "\r";
        out += line;
        if (const int pad = m_width - displayWidth(line); pad > 0)
            out += std::string(std::size_t(pad), ' ');
        m_width = displayWidth(line);
        std::fputs(out.c_str(), stderr);
        std::fflush(stderr);
    }

    // Takes the line away, so that what follows starts on a clean line.
    void clear() {
        if (!m_on || m_width == 0)
            return;
        std::string blank(std::size_t(m_width) + 2, ' ');
        blank.front() = '\r';
        blank.back() = '\r';
        std::fputs(blank.c_str(), stderr);
        std::fflush(stderr);
        m_width = 0;
    }

private:
    static int terminalColumns() {
        struct winsize ws {};
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 20)
            return ws.ws_col - 1;
        return 79;
    }

    bool m_on;
    int m_width = 0;
    std::optional<BatchStage> m_stage;
    std::chrono::steady_clock::time_point m_drawn{};
};

int runBatchCommand(Args& args) {
    BatchOptions options;
    std::optional<std::string> folder, out;
    while (!args.done()) {
        if (args.takeFileOperand(folder))
            continue;
        std::string opt = args.take();
        if (opt == "--output") {
            args.outputValue(out);
        } else if (opt == "--jobs") {
            options.jobs = int(parseInteger(args.value(), opt, 1, 1024));
        } else if (opt == "--reports") {
            options.reports = true;
        } else if (opt == "--recursive") {
            options.recursive = true;
        } else if (opt == "--pick") {
            options.pick = true;
        } else {
            takePileSetting(opt, args, options.criteria);
        }
    }
    if (!folder)
        usageError("缺少文件夹 DIR");
    if (!out || out->empty())
        usageError("缺少 -o OUTDIR");
    if (*out == "-")
        usageError("-o 是写出汇总和报告的文件夹，不能是标准输出（-）");
    settingsOrExit(options.criteria);
    options.folder = *folder;
    options.output = *out;

    // Reports are drawn (fonts, pictures): a headless drawing session for the run.
    const auto drawing = options.reports ? startDrawing() : nullptr;
    catchInterrupts();
    BatchResult result;
    {
        ProgressBar bar;
        result = runBatch(
            options, [&bar](const BatchProgress& p) { bar.update(p); }, &g_interrupted);
    }
    if (result.outcome == BatchResult::Outcome::Failed)
        fileError(result.error);
    for (const std::string& w : result.warnings)
        std::fprintf(stderr, "vardex-cli batch: 警告：%s\n", w.c_str());
    for (const BatchRefused& r : result.refused)
        std::fprintf(stderr, "vardex-cli batch: 未分析 %s：%s\n", r.file.c_str(), r.reason.c_str());
    for (const std::string& e : result.outputErrors)
        std::fprintf(stderr, "vardex-cli batch: %s\n", e.c_str());
    if (result.outcome == BatchResult::Outcome::Cancelled) {
        std::fprintf(stderr, "vardex-cli batch: 已中断：已分析 %d 根桩（共 %d 根），汇总没有写出\n",
                     result.analysedPiles, result.pileCount);
        return 130;
    }

    std::string text = strprintf("原始数据文件 %d 个，桩 %d 根，已分析 %d 根，未分析的文件 %d 个\n",
                                 result.fileCount, result.pileCount, result.analysedPiles,
                                 int(result.refused.size()));
    int reports = 0;
    for (const std::string& w : result.written)
        if (w.size() > 4 && w.compare(w.size() - 4, 4, ".pdf") == 0)
            ++reports;
        else
            text += w + "\n";
    if (options.reports)
        text += strprintf("报告 %d 份，在 %s 中\n", reports, options.output.c_str());
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        stdoutError();
    if (!result.outputErrors.empty())
        return kExitBadFile;
    return result.refused.empty() ? kExitOk : kExitRefused;
}

} // namespace

const Command& batchCommand() {
    static const Command command = [] {
        std::vector<Option> options{
            {"--output", "OUTDIR", "写出汇总和报告的文件夹，没有时新建；必需", "-o"},
            {"--jobs", "N", "同时分析的桩数（线程数），1 到 1024；默认为全部处理器核心"},
            {"--reports", nullptr, "每根桩一份检测报告 PDF：OUTDIR/<文件夹>/<桩号>.pdf"},
            {"--recursive", nullptr, "也查找各级子文件夹中的文件；默认只查找 DIR 本身"},
            {"--pick", nullptr,
             "先对每个剖面自动判读首波（手动判读的测点保留），结果连同分析文件写到 "
             "OUTDIR/<文件夹>/<文件名>，不覆盖输入文件；按判读后的声时分析"},
        };
        for (Option& o : pileSettingOptions())
            options.push_back(std::move(o));
        return Command{
            "batch",
            "DIR -o OUTDIR [--jobs N] [--reports] [--pick] [--recursive] [判据选项...]",
            "一个工程文件夹的全部原始数据文件：按桩分组、逐桩判定，写出汇总表（和各桩的报告）",
            std::move(options),
            {"查找扩展名为 .CS（不分大小写）的文件，同一文件夹中桩名相同的文件为同一根桩的剖面，",
             "逐桩按 pile 命令的判据分析。写出 OUTDIR/summary.json（每根桩同 pile --json，另有",
             "folder、files；refused 列出未分析的文件和原因）、summary.csv（UTF-8，带 BOM）和",
             "summary.xlsx（工作表 桩、缺陷区、未分析的文件）。损坏或多余的文件不会中止分析。",
             "在终端上 stderr 显示进度条（数量和剩余时间）。Ctrl+C 中断：不再开始新的桩，",
             "已写完的报告保留，汇总不写出，不留下写了一半的文件。",
             "判据选项加在各桩分析文件中保存的设置（窗口中的分析设置）之上，没有时加在默认值之上。",
             "退出码: 0 全部桩已分析，3 有文件未分析（原因见 stderr 和汇总），1 输入文件夹",
             "不存在或输出无法写出，2 用法错误，130 被中断。"},
            {"vardex-cli batch examples -o out/batch --jobs 2"},
            runBatchCommand,
        };
    }();
    return command;
}

} // namespace vardex::cli
