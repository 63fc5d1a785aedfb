// The playgame tool: same seed, same game; bad arguments and maps refused.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include "support/test_paths.hpp"

namespace {

// status stays -1 when the tool could not be started or did not exit normally.
struct outcome {
    int status = -1;
    std::string out;
};

outcome run(const std::string& arguments) {
    const std::string tool = support::binary_dir() + "/tools/playgame/playgame";
    outcome o;
    // The tool path is quoted for the shell, and standard error joins the output, so usage and map
    // errors can be searched in out.
    FILE* pipe = ::popen(("'" + tool + "' " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return o;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) o.out.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

TEST(playgame, a_seed_fixes_the_game_and_the_end_text_comes_last) {
    // Two runs with the same seed must print exactly the same text.
    const outcome a = run("--seed 12 --seekers 3 --turns");
    const outcome b = run("--seed 12 --seekers 3 --turns");
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    // The first turn text is printed before any move is made.
    EXPECT_EQ(a.out.rfind("Round: 1\nPlay: Agent\n\nNestseekers: \n", 0), 0u) << a.out;
    const std::size_t end = a.out.find("Estate agent ");
    ASSERT_NE(end, std::string::npos);
    // The end text is one of the three ways a game can finish.
    EXPECT_TRUE(a.out.compare(end, 32, "Estate agent was found in round ") == 0 ||
                a.out.compare(end, 36, "Estate agent was encircled in round ") == 0 ||
                a.out.compare(end, 24, "Estate agent escaped! \n\n") == 0)
        << a.out.substr(end);
}

TEST(playgame, refuses_what_it_cannot_play) {
    struct refusal { const char* arguments; int status; const char* text; };
    // Argument errors give 2 with the usage text; a map that fails to load gives 1 with the
    // loader's message.
    for (const refusal& r : {refusal{"--seekers 9", 2, "usage: playgame"},
                             refusal{"--seed -1", 2, "usage: playgame"},
                             refusal{"--bogus", 2, "usage: playgame"},
                             refusal{"--map /nonexistent/map.xml", 1, "Map file not found! Could not load "}}) {
        const outcome o = run(r.arguments);
        EXPECT_EQ(o.status, r.status) << r.arguments;
        EXPECT_NE(o.out.find(r.text), std::string::npos) << r.arguments << ": " << o.out;
    }
}

}  // namespace
