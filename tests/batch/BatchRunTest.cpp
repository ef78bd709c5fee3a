// The batch engine over projects built in code: which files make which piles, which are
// refused and why, what the summary holds, the same bytes whatever the number of threads, a
// cancel that leaves only complete files, and the reports' names.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BatchRun.h"
#include "CVardexDoc.h"
#include "OfficePackage.h"
#include "PileFiles.h"
#include "TempDir.h"

using namespace vardex;
using namespace vardex::fixtures;
namespace fs = std::filesystem;

namespace {

// The bytes are taken as they are, without decoding or newline conversion, so the result serves
// for exact comparison of text, raw data files and PDFs alike.
std::string text(const std::string& path) {
    std::vector<std::uint8_t> bytes = TempDir::read(path);
    return {bytes.begin(), bytes.end()};
}

// Text that does not parse as a JSON object gives an empty object. Look-ups in it then yield empty
// arrays, and the size checks of the tests fail instead of crashing.
QJsonObject summaryJson(const std::string& out) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text(out + "/summary.json"))).object();
}

// Every file below folder, relative, "/" between folders.
std::set<std::string> filesBelow(const std::string& folder) {
    std::set<std::string> names;
    // Folders themselves are left out, so an empty one goes unnoticed, but names starting with a
    // dot are listed, which the cancel test needs to spot temporary files. The iterator throws if
    // the folder does not exist.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (!e.is_directory())
            names.insert(fs::path(e.path()).lexically_relative(folder).generic_string());
    return names;
}

// Only the search is set up here. The tests switch on `pick`, `reports` and `jobs` themselves
// where they need them.
BatchOptions optionsFor(const std::string& in, const std::string& out) {
    BatchOptions o;
    o.folder = in;
    o.output = out;
    o.recursive = true;
    return o;
}

} // namespace

TEST(BatchRun, GroupsByFolderAndPileNameAndListsWhatItRefuses) {
    TempDir dir;
    const std::string in = dir.file("工程");
    // The third argument is the number of tubes, and each pair of tubes gives one profile in a
    // file of its own: 3 tubes make 3 files, 2 make 1 and 4 make 6.
    writeSimulatedPile(in + "/东区/0901", "3#桩", 3, 1);
    writeSimulatedPile(in + "/西区/0902", "3#桩", 2, 2, 40, ".cs"); // same name, other folder
    // Seven files of one pile: the four-tube pile and a seventh profile, 4-5.
    std::vector<std::string> nine = writeSimulatedPile(in + "/西区/0902", "9#桩", 4, 3);
    writeSimulatedTest(in + "/西区/0902/9#桩 4-5剖面.CS", "9#桩 4-5剖面", 4);
    // A test without a designation is a pile of its own, named by its member name.
    writeSimulatedTest(in + "/东区/0901/记录.CS", "承台", 5);
    TempDir::write(in + "/东区/0901/说明.cs", {'n', 'o', 't', 'e', '\n'});
    TempDir::write(in + "/东区/0901/空.CS", {});
    fs::create_directories(in + "/东区/0901/folder.CS"); // a folder is no file to refuse
    TempDir::write(in + "/东区/0901/readme.txt", {'x'});
    // A link to nothing still carries the data file extension, so it has to turn up among the
    // refused files and not vanish silently.
    fs::create_symlink(in + "/nowhere.CS", in + "/东区/broken.CS");

    const std::string out = dir.file("out");
    BatchResult r = runBatch(optionsFor(in, out));
    ASSERT_EQ(r.outcome, BatchResult::Outcome::Done) << r.error;
    EXPECT_EQ(r.fileCount, 14);
    EXPECT_EQ(r.pileCount, 4);
    // A refused file does not take its pile down with it: 9#桩 is analysed with its six profiles
    // although the seventh was turned away.
    EXPECT_EQ(r.analysedPiles, 4);

    const QJsonObject summary = summaryJson(out);
    struct Pile {
        std::string folder, pile;
        int profiles;
    };
    std::vector<Pile> piles;
    for (const QJsonValue& v : summary["piles"].toArray()) {
        const QJsonObject p = v.toObject();
        piles.push_back({p["folder"].toString().toStdString(), p["pile"].toString().toStdString(),
                         int(p["profiles"].toArray().size())});
        // One file per profile, so the two arrays of a pile have the same length.
        EXPECT_EQ(p["files"].toArray().size(), p["profiles"].toArray().size());
    }
    // The order is part of the expectation: by folder, then by pile name. 3#桩 appears twice
    // because the folder belongs to what identifies a pile.
    const std::vector<Pile> expected{{"东区/0901", "3#桩", 3},
                                     {"东区/0901", "承台", 1},
                                     {"西区/0902", "3#桩", 1},
                                     {"西区/0902", "9#桩", 6}};
    // An ASSERT, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(piles.size(), expected.size());
    for (std::size_t i = 0; i < piles.size(); ++i) {
        EXPECT_EQ(piles[i].folder, expected[i].folder) << i;
        EXPECT_EQ(piles[i].pile, expected[i].pile) << i;
        EXPECT_EQ(piles[i].profiles, expected[i].profiles) << i;
    }

    // The refused files, by path, each with its reason; the JSON lists the same.
    const std::vector<std::pair<std::string, std::string>> refused{
        {in + "/东区/0901/空.CS", "不是原始数据文件"},
        {in + "/东区/0901/说明.cs", "不是原始数据文件"},
        {in + "/东区/broken.CS", "不存在"},
        {in + "/西区/0902/9#桩 4-5剖面.CS", "超过 6 个"},
    };
    ASSERT_EQ(r.refused.size(), refused.size());
    const QJsonArray listed = summary["refused"].toArray();
    ASSERT_EQ(listed.size(), qsizetype(refused.size()));
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(r.refused[i].file, refused[i].first);
        // Only a part of the reason is looked for, since the full message can hold more, such as
        // the pile's name. The JSON further down must repeat the full reason exactly.
        EXPECT_NE(r.refused[i].reason.find(refused[i].second), std::string::npos)
            << r.refused[i].reason;
        EXPECT_EQ(listed[qsizetype(i)].toObject()["file"].toString().toStdString(),
                  refused[i].first);
        EXPECT_EQ(listed[qsizetype(i)].toObject()["reason"].toString().toStdString(),
                  r.refused[i].reason);
    }

    // The CSV: behind a byte-order mark, a row per pile, then the refused files.
    const std::string csv = text(out + "/summary.csv");
    // `rfind` with position 0 can match only at the very start, so this is a test for the prefix,
    // byte-order mark included.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF文件夹,桩号,剖面数,测线数,建议类别,", 0), 0u);
    // The fourth column counts the lines of all profiles: 6 profiles × 40 lines = 240.
    EXPECT_NE(csv.find("\r\n西区/0902,9#桩,6,240,"), std::string::npos) << csv;
    // An empty row separates the table of piles from the table of refused files.
    EXPECT_NE(csv.find("\r\n\r\n未分析的文件,原因\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\n" + in + "/西区/0902/9#桩 4-5剖面.CS,桩 9#桩 的剖面超过 6 个\r\n"),
              std::string::npos);

    // Without --recursive only the folder itself is searched.
    BatchOptions flat = optionsFor(in + "/东区/0901", dir.file("flat"));
    flat.recursive = false;
    r = runBatch(flat);
    ASSERT_EQ(r.outcome, BatchResult::Outcome::Done) << r.error;
    EXPECT_EQ(r.pileCount, 2);
    // Folders are given relative to the one searched, so piles lying directly in it get `.`.
    EXPECT_EQ(summaryJson(dir.file("flat"))["piles"].toArray()[0].toObject()["folder"].toString(),
              QStringLiteral("."));
    // The project's top folder holds only subfolders, so a flat search finds nothing. The summary
    // is still written, replacing the previous one in `flat`, with two empty arrays.
    flat.folder = in;
    r = runBatch(flat);
    EXPECT_EQ(r.fileCount, 0);
    EXPECT_EQ(r.pileCount, 0);
    EXPECT_EQ(text(dir.file("flat/summary.json")), "{\n  \"piles\": [],\n  \"refused\": []\n}\n");
}

TEST(BatchRun, OutputsAreTheSameBytesWhateverTheNumberOfThreads) {
    TempDir dir;
    ProjectSimulationOptions p;
    p.piles = 30;
    p.points = 40;
    p.seed = 11;
    // Damaged files put refusals into the outputs, so that their order too is compared between the
    // runs.
    p.damaged = 5; // one of each kind
    writeProject(dir.file("in"), simulateProject(p));
    std::vector<std::string> outs;
    // The last run goes into the first one's folder, whose outputs it replaces.
    const std::pair<int, const char*> runs[] = {{1, "out1"}, {8, "out8"}, {3, "out3"}, {4, "out1"}};
    // All runs finish before anything is compared, so by then `out1` holds what the run with four
    // threads wrote over the first one's outputs.
    for (const auto& [jobs, folder] : runs) {
        BatchOptions o = optionsFor(dir.file("in"), dir.file(folder));
        o.jobs = jobs;
        o.pick = true; // the picker too runs on each pile's own thread
        BatchResult r = runBatch(o);
        ASSERT_EQ(r.outcome, BatchResult::Outcome::Done) << r.error;
        EXPECT_EQ(r.pileCount, 30);
        EXPECT_FALSE(r.refused.empty());
        // `out1` comes up twice but is kept once. Otherwise the loop below would compare that
        // folder with itself.
        if (std::find(outs.begin(), outs.end(), o.output) == outs.end())
            outs.push_back(o.output);
    }
    for (std::size_t k = 1; k < outs.size(); ++k) {
        for (const char* name : {"summary.json", "summary.csv"})
            EXPECT_TRUE(text(outs[0] + "/" + name) == text(outs[k] + "/" + name)) << name;
        // Comparing the sets of names first shows files that only one of the runs wrote, or that
        // were left behind in the reused folder.
        const std::set<std::string> files = filesBelow(outs[0]);
        EXPECT_EQ(files, filesBelow(outs[k]));
        for (const std::string& name : files) {
            // `extension()` sees only the last suffix, so a picked `.CS` is compared byte for
            // byte, while for its `.CS.vardex` companion only the presence counts.
            if (fs::path(name).extension() == ".CS") {
                EXPECT_TRUE(text(outs[0] + "/" + name) == text(outs[k] + "/" + name)) << name;
            }
        }
        // The workbook's sheets (its properties carry the time of writing).
        office::OfficePackage a, b;
        std::string error;
        ASSERT_TRUE(a.readFile(outs[0] + "/summary.xlsx", &error)) << error;
        ASSERT_TRUE(b.readFile(outs[k] + "/summary.xlsx", &error)) << error;
        int sheets = 0;
        for (const auto& part : a.parts()) {
            // A workbook is a package of parts, and only those below `xl/` are compared, which
            // leaves the properties out.
            if (part.name.rfind("xl/", 0) != 0)
                continue;
            // The comparison adds 1 for a worksheet and 0 otherwise. The total guards against a
            // loop that passes because it met no sheet at all.
            sheets += part.name.rfind("xl/worksheets/", 0) == 0;
            const std::string* other = b.find(part.name);
            ASSERT_TRUE(other) << part.name;
            EXPECT_TRUE(*other == part.bytes) << part.name;
        }
        EXPECT_GE(sheets, 1);
    }
}

TEST(BatchRun, ACancelLeavesOnlyCompleteFilesAndNoSummary) {
    TempDir dir;
    ProjectSimulationOptions p;
    p.piles = 40;
    p.points = 60;
    p.damaged = 0;
    writeProject(dir.file("in"), simulateProject(p));
    BatchOptions o = optionsFor(dir.file("in"), dir.file("out"));
    // Reports are written pile by pile during the analysis, which gives the cancelled run
    // something to leave behind.
    o.reports = true;
    o.jobs = 2;
    // Atomic, because the callback sets it while the run, working with two threads, is reading it.
    std::atomic<bool> cancel{false};
    std::vector<BatchStage> stages;
    BatchResult r = runBatch(
        o,
        [&](const BatchProgress& progress) {
            // Progress arrives many times per stage. Keeping a stage only when it differs from the
            // last one reduces the calls to the sequence of stages.
            if (stages.empty() || stages.back() != progress.stage)
                stages.push_back(progress.stage);
            if (progress.stage == BatchStage::Analysing && progress.done >= 3)
                cancel = true;
        },
        &cancel);
    EXPECT_EQ(r.outcome, BatchResult::Outcome::Cancelled);
    // Summarising is absent: the cancel takes effect before that stage begins.
    EXPECT_EQ(stages, (std::vector<BatchStage>{BatchStage::Finding, BatchStage::Reading,
                                               BatchStage::Analysing}));
    // A range and not an exact number, since piles already under way when the flag is set may
    // still be finished. The cancel itself comes at 3 done, which gives the lower bound.
    EXPECT_GE(r.analysedPiles, 3);
    EXPECT_LT(r.analysedPiles, 40);
    // Reports that were finished stay, whole; no summary, no temporary file.
    int reports = 0;
    for (const std::string& name : filesBelow(o.output)) {
        // This check also rules out the summary, whose three files have other extensions.
        ASSERT_EQ(fs::path(name).extension(), ".pdf") << name;
        ASSERT_NE(fs::path(name).filename().string()[0], '.') << name;
        const std::string pdf = text(o.output + "/" + name);
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << name;
        // The end marker has to lie within the last 8 bytes, which a report cut short would not
        // have. For a file under 8 bytes the subtraction wraps to a huge position, `find` returns
        // `npos` and the check fails as it should.
        EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos) << name;
        ++reports;
    }
    EXPECT_GE(reports, 1);
    EXPECT_LT(reports, 40);
}

TEST(BatchRun, ReportsAreNamedByFolderAndSafePileNames) {
    TempDir dir;
    const std::string in = dir.file("in");
    writeSimulatedPile(in + "/a", "5#桩", 2, 1);
    writeSimulatedPile(in + "/a/b", "5#桩", 3, 2);
    // Names a path could not hold as they are, and two that become the same file name.
    writeSimulatedPile(in + "/a", "A/B桩", 2, 3);
    // A/B桩 already turns into A_B桩, so one of these two gets ` (2)` appended. The pile really
    // named `A_B桩 (2)` then meets that name and ends as `A_B桩 (2) (2)`.
    writeSimulatedTest(in + "/a/x.CS", "A_B桩", 4);
    // `..` would name the parent folder. It becomes `_.`, and with the extension `_..pdf`.
    writeSimulatedTest(in + "/a/y.CS", "..", 5);
    writeSimulatedTest(in + "/a/z.CS", "A_B桩 (2)", 6);
    BatchOptions o = optionsFor(in, dir.file("out"));
    o.reports = true;
    BatchResult r = runBatch(o);
    ASSERT_EQ(r.outcome, BatchResult::Outcome::Done) << r.error;
    EXPECT_TRUE(r.outputErrors.empty());
    // 5#桩 occurs twice without a number, because the reports repeat the project's folders and the
    // two lie in different ones.
    EXPECT_EQ(filesBelow(o.output),
              (std::set<std::string>{"a/5#桩.pdf", "a/b/5#桩.pdf", "a/A_B桩.pdf", "a/A_B桩 (2).pdf",
                                     "a/A_B桩 (2) (2).pdf", "a/_..pdf", "summary.csv",
                                     "summary.json", "summary.xlsx"}));
    // The summary must give the names actually used, numbers included, or a reader could not get
    // from a pile to its report.
    std::set<std::string> named;
    for (const QJsonValue& v : summaryJson(o.output)["piles"].toArray())
        named.insert(v.toObject()["report"].toString().toStdString());
    EXPECT_EQ(named, (std::set<std::string>{"a/5#桩.pdf", "a/b/5#桩.pdf", "a/A_B桩.pdf",
                                            "a/A_B桩 (2).pdf", "a/A_B桩 (2) (2).pdf", "a/_..pdf"}));
}

// Every stage counts from 0 to its own total, the summary's too when reports were written
// before it (the terminal's bar is drawn from done / total).
TEST(BatchRun, ProgressStaysWithinEachStagesTotal) {
    TempDir dir;
    const std::string in = dir.file("in");
    writeSimulatedPile(in + "/a", "5#桩", 2, 1);
    writeSimulatedPile(in + "/a", "6#桩", 3, 2);
    BatchOptions o = optionsFor(in, dir.file("out"));
    o.reports = true;
    std::vector<BatchProgress> seen;
    // The callback appends without a lock, so this relies on progress being reported by one call
    // at a time.
    BatchResult r = runBatch(o, [&](const BatchProgress& p) { seen.push_back(p); });
    ASSERT_EQ(r.outcome, BatchResult::Outcome::Done) << r.error;
    ASSERT_FALSE(seen.empty());
    for (const BatchProgress& p : seen)
        EXPECT_LE(p.done, p.total) << int(p.stage);
    // The last call belongs to the summary and reaches its total, so a bar drawn from it ends
    // full.
    EXPECT_EQ(seen.back().stage, BatchStage::Summarising);
    EXPECT_EQ(seen.back().done, seen.back().total);
}

TEST(BatchRun, TheOutputFolderInsideTheProjectIsNeverSearched) {
    TempDir dir;
    const std::string in = dir.file("in");
    writeSimulatedPile(in + "/a", "5#桩", 3, 1);
    // A raw file already in the output folder (as a picked copy would be).
    writeSimulatedPile(in + "/out/a", "5#桩", 3, 1);
    BatchResult r = runBatch(optionsFor(in, in + "/out"));
    ASSERT_EQ(r.outcome, BatchResult::Outcome::Done) << r.error;
    // Were the output folder searched too, there would be 6 files and 2 piles, as `a` and `out/a`
    // are different folders.
    EXPECT_EQ(r.fileCount, 3);
    EXPECT_EQ(r.pileCount, 1);
}

TEST(BatchRun, PickingWritesThePickedFilesBesideTheSummaryAndAnalysesThem) {
    TempDir dir;
    const std::string in = dir.file("in");
    // A noisy instrument, so that the picker has arrivals to move.
    SimulationOptions noisy;
    noisy.points = 60;
    noisy.noise = 6.0;
    std::vector<std::string> inputs;
    // Seeds 30, 31 and 32 give three different profiles. Their member names share 7#桩 and carry
    // the pairs 1-2, 1-3 and 2-3, which makes them one pile of three tubes.
    for (int j = 0; j < 3; ++j) {
        noisy.seed = std::uint64_t(j) + 30;
        Simulation sim = simulate(noisy);
        const char* pair[] = {"1-2", "1-3", "2-3"};
        sim.profile.setMemberName(std::string("7#桩 ") + pair[j] + "剖面");
        inputs.push_back(in + "/区/" + sim.profile.memberName() + ".CS");
        fs::create_directories(in + "/区");
        TempDir::write(inputs.back(), serializeProfile(sim.profile));
    }
    // Copies of the inputs as written, taken before the run, to prove later that picking did not
    // touch them.
    std::vector<std::string> before;
    for (const std::string& f : inputs)
        before.push_back(text(f));

    BatchOptions o = optionsFor(in, dir.file("out"));
    o.pick = true;
    BatchResult r = runBatch(o);
    ASSERT_EQ(r.outcome, BatchResult::Outcome::Done) << r.error;
    EXPECT_TRUE(r.outputErrors.empty());
    // Each picked profile comes with a `.vardex` file beside it, and both keep the input's
    // subfolder and name.
    EXPECT_EQ(filesBelow(o.output),
              (std::set<std::string>{"区/7#桩 1-2剖面.CS", "区/7#桩 1-2剖面.CS.vardex",
                                     "区/7#桩 1-3剖面.CS", "区/7#桩 1-3剖面.CS.vardex",
                                     "区/7#桩 2-3剖面.CS", "区/7#桩 2-3剖面.CS.vardex",
                                     "summary.csv", "summary.json", "summary.xlsx"}));
    const QJsonObject pile = summaryJson(o.output)["piles"].toArray()[0].toObject();
    const QJsonArray picked = pile["picked"].toArray();
    const QJsonArray profiles = pile["profiles"].toArray();
    ASSERT_EQ(picked.size(), 3);
    for (std::size_t j = 0; j < inputs.size(); ++j) {
        // The inputs stay as they were.
        EXPECT_TRUE(text(inputs[j]) == before[j]) << inputs[j];
        // The picked file is the window's 自动判读首波 of the input, saved.
        CVardexDoc doc;
        ASSERT_FALSE(doc.OnOpenDocument(inputs[j]).refused());
        // The request is left at its defaults, so the batch is held to what the command does when
        // the user changes nothing.
        CVardexDoc::AutoPickRequest request;
        const CVardexDoc::AutoPickOutcome expected = doc.autoPick(request);
        const std::string name = "区/" + fs::path(inputs[j]).filename().string();
        const std::vector<std::uint8_t> bytes = serializeProfile(*doc.currentProfile());
        EXPECT_TRUE(TempDir::read(o.output + "/" + name) == bytes) << name;
        const QJsonObject p = picked[qsizetype(j)].toObject();
        // The name in the summary is relative to the output folder, with `/` between folders.
        EXPECT_EQ(p["file"].toString().toStdString(), name);
        EXPECT_EQ(p["picked"].toInt(), expected.picks.summary.picked);
        EXPECT_EQ(p["unreliable"].toInt(), expected.picks.summary.unreliable);
        EXPECT_EQ(p["noSignal"].toInt(), expected.picks.summary.noSignal);
        // The pile is judged on the picked sound times, which are not all the instrument's.
        const QJsonArray lines = profiles[qsizetype(j)].toObject()["lines"].toArray();
        const CProfile& pickedProfile = *doc.currentProfile();
        // Read afresh from the input, because the document's own profile has been changed by the
        // picking.
        CProfile original;
        ASSERT_FALSE(readProfile(original, inputs[j]).refused());
        ASSERT_EQ(lines.size(), qsizetype(pickedProfile.pointCount()));
        int moved = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // JSON numbers are doubles. Narrowing to float first allows an exact comparison with
            // the profile's velocity, without a tolerance.
            EXPECT_EQ(float(lines[i].toObject()["velocity"].toDouble()),
                      pickedProfile.points()[std::size_t(i)].velocity)
                << name << " " << i;
            moved += pickedProfile.points()[std::size_t(i)].soundTime !=
                     original.points()[std::size_t(i)].soundTime;
        }
        // Without a single moved arrival, the velocities above would also match an analysis of the
        // unpicked data and prove nothing.
        EXPECT_GT(moved, 0) << name;
    }

    // Picking into the project's own folder would write over the inputs: refused.
    BatchOptions over = optionsFor(in, in);
    over.pick = true;
    r = runBatch(over);
    EXPECT_EQ(r.outcome, BatchResult::Outcome::Failed);
    EXPECT_NE(r.error.find("输入文件夹"), std::string::npos) << r.error;
    // A picked file's place that is an input (here through a link): nothing written there.
    fs::create_directories(dir.file("out2/区"));
    // The output folder differs from the input folder, so the check on folders lets this run
    // start. Only the place of the first picked file leads back to an input.
    fs::create_symlink(inputs[0], dir.file("out2/区/7#桩 1-2剖面.CS"));
    BatchOptions linked = optionsFor(in, dir.file("out2"));
    linked.pick = true;
    r = runBatch(linked);
    // One blocked file does not fail the run: it ends as Done with a single output error, and the
    // input behind the link keeps its bytes.
    ASSERT_EQ(r.outcome, BatchResult::Outcome::Done) << r.error;
    ASSERT_EQ(r.outputErrors.size(), 1u);
    EXPECT_NE(r.outputErrors[0].find("不写到输入文件上"), std::string::npos);
    EXPECT_TRUE(text(inputs[0]) == before[0]);
}

TEST(BatchRun, FailsWithoutAFolderOrAPlaceForItsOutput) {
    TempDir dir;
    // A plain file serves twice: as an input that is no folder, and as the parent of an output
    // folder that therefore cannot be created.
    TempDir::write(dir.file("file"), {1});
    struct Case {
        std::string in, out, why;
    } cases[] = {
        {dir.file("missing"), dir.file("out"), "文件夹不存在"},
        {dir.file("file"), dir.file("out"), "不是文件夹"},
        {dir.path(), dir.file("file/out"), "无法创建输出文件夹"},
    };
    for (const Case& c : cases) {
        BatchResult r = runBatch(optionsFor(c.in, c.out));
        EXPECT_EQ(r.outcome, BatchResult::Outcome::Failed) << c.in;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
    }
}

TEST(BatchRun, SafeFileNames) {
    // Separators and control characters become `_`, so `a\b` followed by byte 1 gives `a_b_`. A
    // leading dot is replaced as well, outer blanks are dropped and an empty name gets a fixed
    // one.
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"24#桩", "24#桩"},    {"A/B", "A_B"}, {"..", "_."},         {".hidden", "_hidden"},
        {"  3#桩 \t", "3#桩"}, {"", "未命名"}, {"a\\b\x01", "a_b_"}, {"/", "_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(c.name), c.file) << c.name;
    // Long names are cut at a character boundary.
    std::string longName;
    // 桩 takes 3 bytes in UTF-8, so the name is 300 bytes long.
    for (int i = 0; i < 100; ++i)
        longName += "桩";
    const std::string cut = safeFileName(longName);
    EXPECT_LE(cut.size(), 200u);
    // A cut at exactly 200 bytes would split a character, as 200 is no multiple of 3. The longest
    // whole result is 198 bytes, or 66 characters.
    EXPECT_EQ(cut.size() % 3, 0u);
}
