// tunesift_cli: Tunesift's two jobs without windows.
//
//   tunesift_cli sort OUTPUT INPUT...   sorts the MP3 files of each INPUT
//       directory and of every directory below it into OUTPUT (which must
//       exist) and prints the log; failures go to standard error and give
//       status 1.
//   tunesift_cli plan [--leaves] DIRECTORY...   plans the directories onto
//       650 MiB CDs and prints the plan tree's texts, two spaces per level,
//       then what no CD holds (larger than a CD, or not found);
//       with --leaves each directory stands for the directories without
//       sub-directories below it, as the window's chooser adds them.
#include <iostream>
#include <string>
#include <vector>

#include "mp3sort/cd_plan.hpp"
#include "mp3sort/directory_walk.hpp"
#include "mp3sort/mp3_sort.hpp"
#include "support/failure_trace.hpp"

namespace {

constexpr double cd_capacity = 650.0;

int usage() {
    std::cerr << "usage: tunesift_cli sort OUTPUT INPUT...\n"
                 "       tunesift_cli plan [--leaves] DIRECTORY...\n";
    return 2;
}

std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

int sort_job(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    std::vector<std::string> chosen;
    for (std::size_t i = 1; i < args.size(); ++i)
        for (auto& d : tunesift::directories_below(tunesift::node_path_of(args[i]), false)) chosen.push_back(d);
    std::vector<std::string> files = tunesift::files_of_directories(chosen);
    tunesift::MP3_SORT sorter(files);
    sorter.sort();
    int failures = sorter.write_sorted(without_trailing_slash(args[0]), true);
    std::cout.flush();
    return failures == 0 ? 0 : 1;
}

int plan_job(std::vector<std::string> args) {
    bool leaves = !args.empty() && args[0] == "--leaves";
    if (leaves) args.erase(args.begin());
    std::vector<std::string> paths;
    for (const auto& a : args) {
        if (!leaves) {
            paths.push_back(without_trailing_slash(a));
            continue;
        }
        for (auto& d : tunesift::directories_below(tunesift::node_path_of(a), true)) {
            d.pop_back();
            paths.push_back(d);
        }
    }
    tunesift::PATH_DISTRIBUTER planner(paths, cd_capacity);
    std::vector<tunesift::plan_line> lines = tunesift::plan_lines(&planner.distribute());
    for (auto& line : tunesift::set_aside_lines(planner.set_aside())) lines.push_back(std::move(line));
    for (const auto& line : lines)
        std::cout << std::string(static_cast<std::size_t>(line.depth) * 2, ' ') << line.text << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return support::run_program("tunesift_cli", [&] {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (args.empty()) return usage();
        std::string job = args.front();
        args.erase(args.begin());
        if (job == "sort") return sort_job(args);
        if (job == "plan") return plan_job(args);
        return usage();
    });
}
