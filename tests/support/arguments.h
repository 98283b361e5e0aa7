// Argument lists for the tests, the benchmarks and the fuzzers: the program's
// own command line run in this process, and argv for a program to start.
#pragma once

#include <string>
#include <vector>

// The words as a C argument list, ending in a null pointer; the words must
// outlive it.
inline std::vector<char *> argumentList(std::vector<std::string> &words)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// The defaults, then the command line `orvane ARGS`, in this process. The
// arguments stay alive until the next call, as a process's argv does: some
// fields (the display name) point into them. quit() may end it.
void parseArguments(const std::vector<std::string> &args);
