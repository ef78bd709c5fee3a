#pragma once
// Runs the built vardex-cli (its path comes in as VARDEX_CLI), or a shell line, and captures
// what it prints; a run that does not end within its bound is killed and says so.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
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
    bool timedOut = false; // killed at the bound of its run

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

// How a run is made: its standard output on a pipe (as in `vardex-cli ... | cat`) instead
// of a file, a bound after which the program is killed (a run that would not end), and the
// folder it runs in (empty: the test's own).
struct CliRun {
    bool outputToPipe = false;
    int timeoutSeconds = 600;
    std::string cwd = {};
};

// Runs a program (all[0] is its path) and waits for it within the bound.
inline CliResult runProgram(std::vector<std::string> all, const CliRun& how = {}) {
    char outPath[] = "/tmp/vardex-cli-out-XXXXXX";
    char errPath[] = "/tmp/vardex-cli-err-XXXXXX";
    int outFd = ::mkostemp(outPath, O_CLOEXEC), errFd = ::mkostemp(errPath, O_CLOEXEC);
    int pipe[2] = {-1, -1};
    if (how.outputToPipe && ::pipe2(pipe, O_CLOEXEC) == 0) {
        ::close(outFd);
        outFd = pipe[1];
    }
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (!how.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, how.cwd.c_str());
    CliResult r;
    pid_t pid;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    std::thread reader;
    if (pipe[0] >= 0)
        reader = std::thread([&r, fd = pipe[0]] {
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                r.out.append(buffer, std::size_t(n));
            ::close(fd);
        });
    if (started) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::seconds(how.timeoutSeconds);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                r.timedOut = true;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (reader.joinable())
        reader.join();
    ::close(errFd);
    if (pipe[0] < 0)
        r.out = slurp(outPath);
    r.err = slurp(errPath);
    ::unlink(outPath);
    ::unlink(errPath);
    return r;
}

inline CliResult runCli(const std::vector<std::string>& args, const CliRun& how = {}) {
    std::vector<std::string> all{VARDEX_CLI};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(std::move(all), how);
}
