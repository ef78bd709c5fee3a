// The examples users copy: every command line of the README's command-line section and of
// each command's --help runs as written from the clone's root, writes only into out/, and
// says nothing on stderr. Each --help lists the command's options, every one of which the
// command takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "CliRunner.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// A folder laid out as the clone for the examples: build/bin/vardex-cli and examples/.
struct CloneLikeFolder {
    TempDir dir;
    CloneLikeFolder() {
        fs::create_directories(dir.file("build/bin"));
        fs::create_symlink(VARDEX_CLI, dir.file("build/bin/vardex-cli"));
        fs::create_directory_symlink(VARDEX_SOURCE_DIR "/examples", dir.file("examples"));
    }
    CliResult shell(const std::string& line) const {
        return runProgram({"/bin/sh", "-c", line}, {.cwd = dir.path()});
    }
};

// The command lines of the first sh block after the heading: continuations joined,
// comments and blank lines left out.
std::vector<std::string> shellLines(const std::string& markdown, const std::string& heading) {
    std::vector<std::string> lines;
    std::size_t at = markdown.find("\n" + heading + "\n");
    if (at == std::string::npos)
        return lines;
    std::size_t begin = markdown.find("```sh\n", at);
    std::size_t end = markdown.find("```\n", begin + 6);
    std::istringstream block(markdown.substr(begin + 6, end - begin - 6));
    std::string line, pending;
    while (std::getline(block, line)) {
        if (!line.empty() && line.back() == '\\') {
            pending += line.substr(0, line.size() - 1);
            continue;
        }
        pending += line;
        if (pending.find_first_not_of(' ') != std::string::npos && pending[0] != '#')
            lines.push_back(pending);
        pending.clear();
    }
    return lines;
}

// The files under out/ a command line names.
std::vector<std::string> outputsOf(const std::string& line) {
    std::vector<std::string> names;
    for (std::size_t at = line.find("out/"); at != std::string::npos;
         at = line.find("out/", at + 4)) {
        if (at > 0 && line[at - 1] != ' ')
            continue;
        names.push_back(line.substr(at, line.find_first_of(" \"'", at) - at));
    }
    return names;
}

// The option an entry of --help's option list names ("  -o, --output OUT   what it
// does"), or "" when the line is not such an entry: the option, then its explanation.
std::string optionOfEntry(const std::string& line) {
    if (line.rfind("  -", 0) != 0)
        return {};
    std::size_t at = 2;
    if (line.size() > 6 && line[3] != '-' && line.compare(4, 2, ", ") == 0)
        at = 6; // a short alias first
    if (line.compare(at, 2, "--") != 0)
        return {};
    const std::size_t end = line.find(' ', at);
    if (end == std::string::npos)
        return {};
    std::size_t gap = line.find("  ", end);
    if (gap == std::string::npos || line.find_first_not_of(' ', gap) == std::string::npos)
        return {};
    // At most one word, the value's placeholder, between the option and the explanation.
    const std::string between = line.substr(end, gap - end);
    if (!between.empty() && between.find(' ', 1) != std::string::npos)
        return {};
    return line.substr(at, end - at);
}

std::set<std::string> topLevel(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The indented lines of a --help section ("选项:", "示例:") up to the next blank line.
std::vector<std::string> section(const std::string& help, const std::string& title) {
    std::vector<std::string> lines;
    std::size_t at = help.find("\n" + title + "\n");
    if (at == std::string::npos)
        return lines;
    std::istringstream rest(help.substr(at + title.size() + 2));
    for (std::string line; std::getline(rest, line) && !line.empty();)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(CliExamples, TheReadmeCommandLinesRunAsWrittenIntoOut) {
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    CloneLikeFolder clone;
    const std::vector<std::string> lines =
        shellLines(slurp(VARDEX_SOURCE_DIR "/README.md"), "## Command line");
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines.front(), "mkdir -p out");
    for (const std::string& line : lines) {
        const CliResult r = clone.shell(line);
        EXPECT_EQ(r.code, 0) << line << "\n" << r.err;
        EXPECT_EQ(r.err, "") << line;
        for (const std::string& written : outputsOf(line)) {
            std::error_code ec;
            EXPECT_GT(fs::file_size(clone.dir.file(written), ec), 0u) << line << ": " << written;
        }
    }
    EXPECT_EQ(topLevel(clone.dir.path()), (std::set<std::string>{"build", "examples", "out"}));
}

TEST(CliExamples, EveryCommandsHelpListsItsOptionsAndItsExamplesRun) {
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    CloneLikeFolder clone;
    fs::create_directory(clone.dir.file("out"));
    const std::string path = clone.dir.file("build/bin") + ":" + std::getenv("PATH");
    ScopedEnv withCli("PATH", path.c_str());

    const CliResult overview = runCli({"--help"});
    ASSERT_EQ(overview.code, 0);
    std::vector<std::string> commands;
    std::istringstream lines(overview.out);
    const std::string prefix = "  vardex-cli ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const std::size_t end = line.find(' ', prefix.size());
        const std::string name = line.substr(prefix.size(), end - prefix.size());
        if (!name.empty() && std::all_of(name.begin(), name.end(), ::islower))
            commands.push_back(name);
    }
    ASSERT_GE(commands.size(), 8u);

    for (const std::string& name : commands) {
        SCOPED_TRACE(name);
        const CliResult help = runCli({name, "--help"});
        ASSERT_EQ(help.code, 0);
        EXPECT_EQ(help.out.rfind("用法: vardex-cli " + name + " ", 0), 0u) << help.out;
        const auto options = section(help.out, "选项:");
        EXPECT_GE(options.size(), 2u) << help.out; // --help and at least one of its own
        for (const std::string& line : options) {
            const std::string option = optionOfEntry(line);
            ASSERT_NE(option, "") << line;
            if (option == "--help")
                continue;
            // The command takes every option its help lists.
            std::vector<std::string> args{name};
            if (name == "export")
                args.push_back("csv");
            args.push_back(option);
            const CliResult r = runCli(args);
            EXPECT_EQ(r.err.find("未知的选项"), std::string::npos) << option << ": " << r.err;
        }
        const auto examples = section(help.out, "示例:");
        EXPECT_GE(examples.size(), 1u) << help.out;
        for (const std::string& example : examples) {
            ASSERT_EQ(example.rfind("  vardex-cli " + name + " ", 0), 0u) << example;
            const CliResult r = clone.shell(example);
            EXPECT_EQ(r.code, 0) << example << "\n" << r.err;
            EXPECT_EQ(r.err, "") << example;
        }
    }
    EXPECT_EQ(topLevel(clone.dir.path()), (std::set<std::string>{"build", "examples", "out"}));
}

// The version is the program's, and the same with -V.
TEST(CliExamples, VersionNamesTheProgramsVersion) {
    for (const char* flag : {"--version", "-V"}) {
        const CliResult r = runCli({flag});
        EXPECT_EQ(r.code, 0) << flag;
        EXPECT_EQ(r.out, "vardex-cli " VARDEX_VERSION "\n") << flag;
        EXPECT_EQ(r.err, "") << flag;
    }
}
