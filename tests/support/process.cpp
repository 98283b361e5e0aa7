/*
 * Starts other programs for the tests and reads what Linux shows of processes under /proc.
 * runProgram forks a child whose stdout and stderr go into two pipes, drains both with poll until
 * they close or the deadline passes, then reaps the child. spawnProgram sends output to files
 * instead and makes the child lead its own process group, so killProgram can take down the group
 * and waitProgram can poll for its end. The /proc readers, built on readStat, parse stat, cmdline,
 * environ and the exe link to find, watch and stop processes the test did not start. Both paths
 * report a death by signal n as 128 + n.
 */
#include "process.h"


#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "arguments.h"

namespace {

// Monotonic, so a clock change during a run cannot move a deadline; 12 s and 500000000 ns give
// 12.5.
double nowSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Runs in the child after fork, so only the started program sees the changes. Only the first '='
// splits, so "A=b=c" sets A to "b=c", while both "LANG=" and "LANG" unset LANG.
void applyEnv(const std::vector<std::string> &env)
{
    for (const auto &e : env) {
        auto eq = e.find('=');
        std::string name = e.substr(0, eq);
        if (eq == std::string::npos || eq + 1 == e.size())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), e.c_str() + eq + 1, 1);
    }
}

[[noreturn]] void execArgv(std::vector<std::string> argv)
{
    std::vector<char *> args = argumentList(argv);
    // execvp searches PATH when argv[0] has no slash; if it returns, the program could not start,
    // and the child leaves with 127 through _exit, which does not flush stdio buffers copied by
    // fork.
    execvp(args[0], args.data());
    _exit(127);
}

// Exit code 3 stays 3, a death by SIGKILL (9) gives 137, and anything else, such as a stop, gives
// -1.
int decodeStatus(int st)
{
    if (WIFEXITED(st))
        return WEXITSTATUS(st);
    if (WIFSIGNALED(st))
        return 128 + WTERMSIG(st);
    return -1;
}

} // namespace

RunResult runProgram(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                     double seconds)
{
    // Both pipes are made before fork so that the child inherits their write ends; if either
    // cannot be made, the run aborts.
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) || pipe(err_pipe))
        abort();
    pid_t pid = fork();
    if (pid == 0) {
        // In the child, stdout and stderr become the pipes' write ends, and every original pipe
        // descriptor is closed so the parent can see end of file. stdin reads /dev/null, so the
        // program never waits for input.
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[1]);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        applyEnv(env);
        execArgv(argv);
    }
    // The parent must close its own copies of the write ends, or its reads would never reach end
    // of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    RunResult r{"", "", -1, false};
    double deadline = nowSeconds() + seconds;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    while (open_fds > 0) {
        // The time left, in milliseconds, is passed to poll; at 0 the child is killed and reading
        // stops.
        int left = static_cast<int>((deadline - nowSeconds()) * 1000);
        if (left <= 0) {
            r.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        // A poll interrupted by a signal loops and works out the time left again; any other poll
        // error ends reading.
        if (poll(fds, 2, left) < 0 && errno != EINTR)
            break;
        for (int k = 0; k < 2; k++) {
            // A closed stream has fd -1, which poll skips. POLLHUP and POLLERR lead to a read too,
            // so a read that returns 0 or fails closes the stream.
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            ssize_t n = read(fds[k].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[k].fd);
                fds[k].fd = -1;
                open_fds--;
            } else {
                (k == 0 ? r.out : r.err).append(buf, n);
            }
        }
    }
    for (auto &f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int st = 0;
    if (!r.timed_out) {
        // The pipes closed; give the process the rest of the time to exit.
        while (waitpid(pid, &st, WNOHANG) == 0) {
            if (nowSeconds() > deadline) {
                r.timed_out = true;
                kill(pid, SIGKILL);
                break;
            }
            usleep(2000);
        }
        if (!r.timed_out) {
            r.status = decodeStatus(st);
            return r;
        }
    }
    // Reached only after a SIGKILL, which cannot be caught, so this blocking wait ends.
    waitpid(pid, &st, 0);
    r.status = decodeStatus(st);
    return r;
}

RunResult runOrvane(const std::vector<std::string> &args, const std::vector<std::string> &env,
                    double seconds)
{
    std::vector<std::string> argv{ORVANE_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, env, seconds);
}

int spawnProgram(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                 const std::string &out_file, const std::string &err_file)
{
    pid_t pid = fork();
    if (pid == 0) {
        // The child leads a new process group, so killProgram can signal it and everything it
        // starts at once.
        setpgid(0, 0);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        // The files are created or truncated, with mode 0644.
        int out = open(out_file.empty() ? "/dev/null" : out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_file.empty() ? "/dev/null" : err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        applyEnv(env);
        execArgv(argv);
    }
    // In the parent this is the child's pid, or -1 if fork failed; the child never gets here.
    return pid;
}

int waitProgram(int pid, double seconds)
{
    double deadline = nowSeconds() + seconds;
    int st;
    while (true) {
        // WNOHANG gives 0 while the child runs; a negative result, such as for a pid already
        // reaped, reads -1, the same as a timeout.
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid)
            return decodeStatus(st);
        if (r < 0)
            return -1;
        if (nowSeconds() > deadline)
            return -1;
        usleep(5000);
    }
}

void killProgram(int pid)
{
    // A pid of 0 or below would make kill signal a whole group or every process.
    if (pid <= 0)
        return;
    // spawnProgram made pid a group leader: its children (wmaker re-executes
    // itself as a child, for one) go with it.
    kill(-pid, SIGKILL);
    // The leader is signalled as well in case it no longer belongs to its group; the blocking
    // waitpid then reaps it.
    kill(pid, SIGKILL);
    int st;
    waitpid(pid, &st, 0);
}

long long processCounter(int pid, const std::string &file, const std::string &key)
{
    // "voluntary_ctxt_switches:\t42" gives 42, because strtoll skips the tab. A file that cannot
    // be opened gives -1.
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    const std::string prefix = key + ":";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return strtoll(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

namespace {

// The state letter and the parent of a process from /proc/PID/stat; the
// program name in parentheses may itself hold spaces and parentheses.
bool readStat(int pid, char *state, int *parent)
{
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // Searching from the right for ')' gets past the name: "17 (a) b) S 1 ..." gives 'S' and 1. A
    // process that is gone has an empty stat, which gives false.
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    return sscanf(stat.c_str() + close + 1, " %c %d", state, parent) == 2;
}

} // namespace

std::vector<int> childProcesses(int pid)
{
    std::vector<int> children;
    DIR *proc = opendir("/proc");
    if (!proc)
        return children;
    while (dirent *entry = readdir(proc)) {
        char *end;
        // Only names made all of digits are processes; "self" leaves end on 's' and is skipped.
        // Zombies are left out.
        long candidate = strtol(entry->d_name, &end, 10);
        char state;
        int parent;
        if (*end == '\0' && candidate > 0 && readStat(static_cast<int>(candidate), &state, &parent) &&
            parent == pid && state != 'Z')
            children.push_back(static_cast<int>(candidate));
    }
    closedir(proc);
    return children;
}

int parentProcess(int pid)
{
    char state;
    int parent;
    return readStat(pid, &state, &parent) ? parent : -1;
}

bool processRunning(int pid)
{
    char state;
    int parent;
    // A process that is gone has no stat file, so readStat fails; 'X' marks a dead process.
    return pid > 0 && readStat(pid, &state, &parent) && state != 'Z' && state != 'X';
}

std::string processExecutable(int pid)
{
    char target[4096];
    // readlink adds no NUL, so its length builds the string. A process that is gone gives an empty
    // string.
    ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, n) : std::string();
}

std::vector<std::string> processArguments(int pid)
{
    std::vector<std::string> args;
    std::string all = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    // Each piece up to a NUL is one argument: "a\0b\0" gives {"a", "b"}, and an empty file gives
    // none.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

bool stopProcess(int pid, int signal, double seconds)
{
    // A process that is already gone counts as stopped by the signal.
    if (!processRunning(pid))
        return true;
    kill(pid, signal);
    double deadline = nowSeconds() + seconds;
    while (processRunning(pid) && nowSeconds() < deadline)
        usleep(10000);
    if (!processRunning(pid))
        return true;
    kill(pid, SIGKILL);
    // Waits about 5 s more after SIGKILL (500 x 10 ms) but returns false either way.
    for (int i = 0; i < 500 && processRunning(pid); i++)
        usleep(10000);
    return false;
}

std::vector<int> processesWithEnvironment(const std::string &entry)
{
    std::vector<int> found;
    DIR *proc = opendir("/proc");
    if (!proc)
        return found;
    while (dirent *item = readdir(proc)) {
        char *end;
        long pid = strtol(item->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || !processRunning(static_cast<int>(pid)))
            continue;
        // NUL-separated NAME=value entries.
        std::string environment = readFile("/proc/" + std::to_string(pid) + "/environ");
        for (size_t start = 0; start < environment.size();) {
            size_t stop = environment.find('\0', start);
            if (stop == std::string::npos)
                stop = environment.size();
            // Only a whole entry matches: "HOME=/tmp/a" does not match "HOME=/tmp/ab". An environ
            // that cannot be read is empty and matches nothing.
            if (environment.compare(start, stop - start, entry) == 0) {
                found.push_back(static_cast<int>(pid));
                break;
            }
            start = stop + 1;
        }
    }
    closedir(proc);
    return found;
}

std::string readFile(const std::string &path)
{
    // Binary mode keeps NULs as they are; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string tempPath(const std::string &stem)
{
    // The pid and a counter make each name unique within the run and unlike other test processes'
    // names: "/tmp/orvane-test-4242-0-log", then "-1-".
    static int counter = 0;
    const char *dir = getenv("TMPDIR");
    std::ostringstream p;
    p << (dir ? dir : "/tmp") << "/orvane-test-" << getpid() << "-" << counter++ << "-" << stem;
    return p.str();
}
