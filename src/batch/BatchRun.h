#pragma once
// A whole project's archive in one run: every raw file of a folder (and, when asked, of its
// subfolders) grouped into piles, each pile analysed by the pile engine, and a summary of
// all piles written into an output folder. The same engine serves `vardex-cli batch` and the
// window's 批量分析; it draws nothing itself and shows no widget.
//
// The run, in order:
//  1. Finding: the files whose name ends in ".CS" in any case. Subfolders only when
//     recursive; a symbolic link to a folder is not followed, and the output folder is
//     never searched (so a second run does not find the first run's picked files). A .CS
//     name that is no regular file, and a folder that cannot be read, are refused.
//  2. Reading: each file is read once to learn its member name; a file that is no raw data
//     file is refused with the reader's reason. The rest are grouped into piles (same
//     folder, same pile name; PileGrouping.h), which refuses a second file of one tube pair
//     and every file beyond a pile's sixth profile.
//  3. Analysing: a pool of threads takes the piles in order, one pile at a time; each pile is
//     loaded, analysed and (with reports) printed on its own thread, single-threaded and the
//     same whatever the number of threads, so the outputs are byte for byte the same.
//  4. Summarising: OUTDIR/summary.json, summary.csv and summary.xlsx (BatchSummary.h).
//
// Every output goes through a temporary file that replaces its target only when complete
// (OutputFile), so a run stopped at any point leaves no half-written file. A cancel (the
// flag set, from a signal handler or another thread) hands out no further pile, lets the
// running piles finish or abandon their report, removes nothing complete and writes no
// summary (unless every pile was done by then). A bad input never stops the run: it is
// listed with its reason.
//
// Output names: a pile's report is OUTDIR/<folder>/<pile>.pdf and a picked file
// OUTDIR/<folder>/<its name>, <folder> the pile's folder relative to the input folder; the pile's
// name is made a safe file name first (safeFileName) and numbered when two piles of one folder
// would share it.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BatchSummary.h"
#include "PileAnalysis.h"

namespace vardex {

struct BatchOptions {
    std::string folder;     // the project's folder (as the user gave it)
    std::string output;     // the output folder, made when missing
    bool recursive = false; // subfolders too
    int jobs = 0;           // threads over piles; 0: every core
    bool reports = false;   // a report PDF per pile (drawn: a QGuiApplication must exist)
    // The automatic picker on every profile first, as the window's 自动判读首波 (points
    // picked by hand keep their sound times); the picked files, each with its analysis
    // file, go to OUTDIR/<folder>/<file name>, never over an input, and are what is analysed.
    bool pick = false;
    // Laid over each pile's own settings; when that gives settings that cannot be used
    // together, the criteria are laid over the defaults instead, with a warning.
    PileCriteria criteria;
    // The print settings file of the reports; empty: the program's, as the window prints.
    std::string printSettingsFile;
};

enum class BatchStage { Finding, Reading, Analysing, Summarising };

struct BatchProgress {
    BatchStage stage = BatchStage::Finding;
    int done = 0;  // files read, or piles analysed, so far
    int total = 0; // of the stage
    double elapsedSeconds = 0;
    double remainingSeconds = -1; // estimated from the stage so far; -1: not known yet
};
// Called on the thread that runs the batch, after each step of progress.
using BatchProgressFn = std::function<void(const BatchProgress&)>;

struct BatchResult {
    enum class Outcome {
        Done,      // every pile analysed (some files may be refused) and the summary written
        Cancelled, // stopped on request: the summary was not written
        Failed,    // the run could not start or its summary could not be written (error)
    };
    Outcome outcome = Outcome::Done;
    std::string error; // Failed: why, for the user (Chinese)
    int fileCount = 0; // raw-file names found
    int pileCount = 0; // piles found
    int analysedPiles = 0;
    std::vector<BatchRefused> refused; // by path
    // Outputs of single piles that could not be written (a report, a picked file); the
    // summary still lists the pile. Chinese, one line each.
    std::vector<std::string> outputErrors;
    std::vector<std::string> warnings; // files read with a warning (cut short, ...), by pile
    std::vector<std::string> written;  // the summary files and reports written
};

BatchResult runBatch(const BatchOptions& options, const BatchProgressFn& progress = {},
                     const std::atomic<bool>* cancel = nullptr);

// A pile's name as a file name: "/", "\", control characters and a leading "." become "_",
// blanks at either end go, an empty name is "未命名", and a name longer than 200 bytes is
// cut at a character boundary. Never names a path outside its folder.
std::string safeFileName(const std::string& name);

} // namespace vardex
