#pragma once
// Runs the built vardex-cli (its path comes in as VARDEX_CLI), or a shell line, and captures
// what it prints.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

extern char** environ;

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;

    // stderr holds exactly one line.
    bool oneErrorLine() const {
        return !err.empty() && err.back() == '\n' && err.find('\n') == err.size() - 1;
    }
    // stdout as JSON; an invalid document fails the calling test through `ok`.
    QJsonDocument json(bool* ok = nullptr) const {
        QJsonParseError e;
        QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(out), &e);
        if (ok)
            *ok = e.error == QJsonParseError::NoError;
        return d;
    }
};

// Sets (or, with null, removes) an environment variable for the commands a test runs, and
// gives it back its value at the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name, m_old;
    bool m_had = false;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs a program (argv[0] is its path) in the folder cwd (empty: the test's own) and waits.
inline CliResult runProgram(std::vector<std::string> all, const std::string& cwd = {}) {
    char outPath[] = "/tmp/vardex-cli-out-XXXXXX";
    char errPath[] = "/tmp/vardex-cli-err-XXXXXX";
    int outFd = ::mkstemp(outPath), errFd = ::mkstemp(errPath);
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    CliResult r;
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    ::close(errFd);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    ::unlink(outPath);
    ::unlink(errPath);
    return r;
}

inline CliResult runCli(const std::vector<std::string>& args, const std::string& cwd = {}) {
    std::vector<std::string> all{VARDEX_CLI};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(std::move(all), cwd);
}
