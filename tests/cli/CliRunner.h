#pragma once
// Runs the built vardex-cli (its path comes in as VARDEX_CLI) and captures what it prints;
// a run that does not end within its bound is killed and says so.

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

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// How a run is made: its standard output on a pipe (as in `vardex-cli ... | cat`) instead
// of a file, and a bound after which the program is killed (a run that would not end).
struct CliRun {
    bool outputToPipe = false;
    int timeoutSeconds = 600;
};

inline CliResult runCli(const std::vector<std::string>& args, const CliRun& how = {}) {
    char outPath[] = "/tmp/vardex-cli-out-XXXXXX";
    char errPath[] = "/tmp/vardex-cli-err-XXXXXX";
    int outFd = ::mkostemp(outPath, O_CLOEXEC), errFd = ::mkostemp(errPath, O_CLOEXEC);
    int pipe[2] = {-1, -1};
    if (how.outputToPipe && ::pipe2(pipe, O_CLOEXEC) == 0) {
        ::close(outFd);
        outFd = pipe[1];
    }
    std::vector<std::string> all{VARDEX_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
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
