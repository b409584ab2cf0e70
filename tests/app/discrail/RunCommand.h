// Runs a shell command line and keeps what it wrote to its standard output and its exit code,
// for the suites that start the real executables.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct Outcome {
    int code = -1;
    std::string output;
};

inline Outcome RunCommand(const std::string& command) {
    Outcome r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.output.append(buffer, n);
    int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
