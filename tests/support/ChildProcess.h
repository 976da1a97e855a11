#pragma once
// A program run as a child process: its arguments, environment, output files and working
// folder; waited on with a time limit, and killed when the test is done with it.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

/// How to start a child. An empty path leaves that stream as the test's own.
struct ChildSpec {
    std::vector<std::string> args;               // args[0] is the program
    std::optional<std::vector<std::string>> env; // replaces the environment when given
    std::string stdinPath;
    std::string stdoutPath; // created or emptied
    std::string stderrPath; // created or emptied
    bool stderrToStdout = false;
    std::vector<std::pair<int, int>> passFds; // {the test's fd, its number in the child}
    std::string cwd;                          // the test's own folder when empty
    bool searchPath = false;                  // look args[0] up on PATH
};

/// A wait status as a shell reports it: the exit code, or 128 + the signal.
inline int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// Starts the child; its pid, or -1 when it cannot be started.
inline pid_t spawnChild(const ChildSpec& spec) {
    if (spec.args.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& a : spec.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (spec.env) {
        for (const std::string& e : *spec.env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const int written = O_WRONLY | O_CREAT | O_TRUNC;
    if (!spec.stdinPath.empty())
        posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, spec.stdinPath.c_str(), O_RDONLY, 0);
    if (!spec.stdoutPath.empty())
        posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, spec.stdoutPath.c_str(), written,
                                         0644);
    if (!spec.stderrPath.empty())
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, spec.stderrPath.c_str(), written,
                                         0644);
    for (const auto& [from, to] : spec.passFds)
        posix_spawn_file_actions_adddup2(&fa, from, to);
    if (spec.stderrToStdout) posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    if (!spec.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, spec.cwd.c_str());
    pid_t pid = -1;
    char** envArg = spec.env ? envp.data() : environ;
    int rc = spec.searchPath ? posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envArg)
                             : posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envArg);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

/// Waits up to `seconds` for `pid` to end; true, with its wait status in `status`, when it did.
inline bool waitWithin(pid_t pid, double seconds, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

/// Waits for `pid` to end, at most `seconds`; then kills it. Returns the wait status, or -1
/// when it had to be killed.
inline int waitAtMost(pid_t pid, double seconds) {
    int status = 0;
    if (waitWithin(pid, seconds, status)) return status;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

/// A started child that is killed and reaped when it goes out of scope still running.
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(const ChildSpec& spec) : m_pid(spawnChild(spec)) {}
    ChildProcess(ChildProcess&& other) noexcept
        : m_pid(std::exchange(other.m_pid, -1)), m_exitCode(other.m_exitCode) {}
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        std::swap(m_pid, other.m_pid);
        std::swap(m_exitCode, other.m_exitCode);
        return *this;
    }
    ~ChildProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    /// The exit code once it ended (-1 before).
    int exitCode() const { return m_exitCode; }

    void signal(int sig) {
        if (m_pid > 0) ::kill(m_pid, sig);
    }
    /// Waits up to `seconds`; false when it is still running then.
    bool waitFor(double seconds) {
        int status = 0;
        if (m_pid <= 0 || !waitWithin(m_pid, seconds, status)) return false;
        end(status);
        return true;
    }
    /// Waits for it to end; its exit code.
    int wait() {
        int status = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid) end(status);
        return m_exitCode;
    }

private:
    void end(int status) {
        m_exitCode = exitCodeOf(status);
        m_pid = -1;
    }

    pid_t m_pid = -1;
    int m_exitCode = -1;
};

} // namespace testsupport
