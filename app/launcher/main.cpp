// discrail: starts the game program (discrail-game, beside this one) with the same arguments, in
// the same process. The game links SDL, OpenAL, Bullet and their seventy-odd shared libraries,
// whose loading alone costs tens of milliseconds before main; a bare `discrail --help` is answered
// here from the game's own help text, taken from it when it was built, without loading any.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "discrail_help.h"

namespace {

// The game's help names the program as it was started; the text was taken with a marker there.
void PrintHelp(const char* program) {
    const std::string text = kDiscRailHelp;
    const std::string marker = kDiscRailHelpProgram;
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find(marker, from)) != std::string::npos; from = at + marker.size())
        out.append(text, from, at - from).append(program);
    out.append(text, from, std::string::npos);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

std::string GameProgram() {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "discrail-game";
    std::string path(self, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "discrail-game";
}

} // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "discrail";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintHelp(program);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const std::string game = GameProgram();
    // argv[0] stays as the player typed it, so the game's messages name `discrail`.
    ::execv(game.c_str(), argv);
    std::fprintf(stderr, "discrail: cannot start %s: %s\n", game.c_str(), std::strerror(errno));
    return 127;
}
