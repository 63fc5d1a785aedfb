// bench_mp3sort [FILES [DIRECTORIES]]
//
// 1. Sorts FILES (default 2000) tagged MP3 files of 512 KiB into an
//    output directory and copies the same files with `cp -r`, both
//    followed by `sync`; goal: sorting within 1.3 times cp.
// 2. The same with FILES untagged rips that are all named
//    "Track 01.mp3" (one folder each, all of one size, different bytes),
//    so every copy needs a " (k)" name; goal: within 1.5 times cp.
// 3. Sizes DIRECTORIES (default 1000) directories of sparse files and
//    runs `du -sb` on the same ones; goal: within 1.5 times du.
// 4. Plans 5000 directories of album sizes (30 to 150 MiB; goal under
//    0.1 s) and 2000 directories that each need more than half a CD
//    (goal under 1 s).
// Needs about 2 times FILES x 512 KiB of free space below $TMPDIR (or
// /tmp). Ends with status 1 when any goal is missed, or when a sort fails
// or leaves out a file. With BENCH_SHORT=1, a short run: 20 files and 50
// directories unless given, fewer rounds, goals not judged.
#include "bench/timing.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "mp3sort/cd_plan.hpp"
#include "mp3sort/directory_walk.hpp"
#include "mp3sort/mp3_sort.hpp"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

int shell(const std::string& command) { return std::system(command.c_str()); }

std::string shell_quoted(const std::string& path) { return "'" + path + "'"; }

std::string text_frame(const std::string& id, const std::string& text) {
    std::string frame = id;
    auto size = static_cast<unsigned>(text.size() + 1);
    for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((size >> shift) & 0xFF);
    frame += std::string(3, '\0');
    return frame + text;
}

constexpr std::size_t file_bytes = 512u << 10;

// Tagged files "trackN.mp3" of 97 artists, or untagged "cdN/Track 01.mp3".
void make_music(const std::string& dir, int count, bool same_name) {
    fs::create_directories(dir);
    std::string body(file_bytes, '\0');
    std::mt19937 random(7);
    for (auto& c : body) c = static_cast<char>(0x80 | (random() & 0x7F));
    for (int i = 0; i < count; ++i) {
        std::string header;
        std::string path;
        if (same_name) {
            // No tag; bytes of their own, with high bits so no tag letters.
            std::string folder = dir + "/cd" + std::to_string(i);
            fs::create_directories(folder);
            path = folder + "/Track 01.mp3";
            for (int b = 0; b < 4; ++b) header += static_cast<char>(0x80 | ((i >> (7 * b)) & 0x7F));
        } else {
            header = "ID3\x03";
            header += std::string(6, '\0');
            header += text_frame("TPE1", "Artist " + std::to_string(i % 97));
            header += text_frame("TIT2", "Title " + std::to_string(i));
            header.resize(1024, '\0');
            path = dir + "/track" + std::to_string(i) + ".mp3";
        }
        std::ofstream out(path, std::ios::binary);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(body.data() + header.size(), static_cast<std::streamsize>(body.size() - header.size()));
    }
}

// Best of five rounds each (the disk is shared); returns whether the goal
// was met. `sound` turns false when a file failed or was not written.
bool sorting_against_cp(const std::string& work, int count, bool same_name, double goal, bool& sound) {
    std::string in = work + "/in";
    make_music(in, count, same_name);
    shell("sync");
    std::vector<std::string> chosen = tunesift::directories_below(in + "/", false);
    std::vector<std::string> files = tunesift::files_of_directories(chosen);

    double best_sort = 1e9, best_cp = 1e9;
    int failures = 0;
    for (int round = 0; round < bench::full_or_short(5, 2); ++round) {
        fs::remove_all(work + "/cp");
        shell("sync");
        auto start = clock_type::now();
        shell("cp -r " + shell_quoted(in) + " " + shell_quoted(work + "/cp") + " && sync");
        best_cp = std::min(best_cp, seconds_since(start));
        fs::remove_all(work + "/cp");

        fs::remove_all(work + "/sorted");
        fs::create_directories(work + "/sorted");
        shell("sync");
        std::ofstream null_log("/dev/null");
        start = clock_type::now();
        tunesift::MP3_SORT sorter(files, null_log, std::cerr);
        sorter.sort();
        failures += sorter.write_sorted(work + "/sorted", true);
        shell("sync");
        best_sort = std::min(best_sort, seconds_since(start));
    }
    std::size_t written = 0;
    for (const auto& e : fs::recursive_directory_iterator(work + "/sorted"))
        if (e.is_regular_file()) ++written;
    double ratio = best_sort / best_cp;
    bool met = ratio <= goal;
    std::printf("sort %zu %s files of %zu KiB: %.3f s; cp -r: %.3f s; ratio %.2f (goal <= %.2f)%s\n", files.size(),
                same_name ? "untagged same-name" : "tagged", file_bytes >> 10, best_sort, best_cp, ratio, goal,
                bench::verdict(met, "", "  MISSED").c_str());
    if (failures != 0 || written != files.size()) {
        std::printf("  %d failures, %zu of %zu files written\n", failures, written, files.size());
        sound = false;
    }
    fs::remove_all(work + "/cp");
    fs::remove_all(work + "/sorted");
    fs::remove_all(in);
    return met;
}

bool sizing_against_du(const std::string& work, int count, double goal) {
    std::string root = work + "/albums";
    std::mt19937 random(11);
    std::vector<std::string> dirs;
    for (int i = 0; i < count; ++i) {
        std::string dir = root + "/album" + std::to_string(i);
        fs::create_directories(dir);
        for (int t = 0; t < 12; ++t) {
            std::string file = dir + "/t" + std::to_string(t) + ".mp3";
            std::ofstream(file).put('x');
            fs::resize_file(file, 3'000'000 + random() % 9'000'000);
        }
        dirs.push_back(dir);
    }
    shell("sync");
    std::string list = work + "/dirs.txt";
    {
        std::ofstream out(list);
        for (const auto& d : dirs) out << d << '\0';
    }
    double best_ours = 1e9, best_du = 1e9;
    std::int64_t total = 0;
    for (int round = 0; round < bench::full_or_short(3, 1); ++round) {
        auto start = clock_type::now();
        total = 0;
        for (const auto& d : dirs) total += tunesift::DIRECTORY_CLASS::directory_bytes(d);
        best_ours = std::min(best_ours, seconds_since(start));
        start = clock_type::now();
        shell("du -sb --files0-from=" + shell_quoted(list) + " > /dev/null");
        best_du = std::min(best_du, seconds_since(start));
    }
    double ratio = best_ours / best_du;
    std::printf("size %d directories (%lld bytes): %.4f s; du -sb: %.4f s; ratio %.2f (goal <= %.2f)%s\n", count,
                static_cast<long long>(total), best_ours, best_du, ratio, goal,
                bench::verdict(ratio <= goal, "", "  MISSED").c_str());
    fs::remove_all(root);
    fs::remove(list);
    return ratio <= goal;
}

bool planning(int count, int low, int high, double goal) {
    std::mt19937 random(static_cast<unsigned>(count * 31 + low));
    std::uniform_int_distribution<int> size(low, high);
    tunesift::DIRECTORY_COLLECTION dirs;
    for (int i = 0; i < count; ++i)
        dirs.extend(std::make_shared<tunesift::DIRECTORY_CLASS>("/music/album" + std::to_string(i), size(random)));
    auto start = clock_type::now();
    tunesift::PATH_DISTRIBUTER planner(dirs, 650.0);
    const auto& plan = planner.distribute();
    double took = seconds_since(start);
    std::printf("plan %d directories of %d..%d MiB: %zu CDs (%.0f MiB, lower bound %.0f CDs) in %.4f s (goal < %g s)%s\n",
                count, low, high, plan.count(), planner.directory_collection().total_size(),
                std::ceil(planner.directory_collection().total_size() / 650.0), took, goal,
                bench::verdict(took < goal, "", "  MISSED").c_str());
    return took < goal;
}

}  // namespace

int main(int argc, char** argv) {
    int files = argc > 1 ? std::atoi(argv[1]) : bench::full_or_short(2000, 20);
    int directories = argc > 2 ? std::atoi(argv[2]) : bench::full_or_short(1000, 50);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/bench-mp3sort-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string work = pattern;
    bool met = true;
    bool sound = true;
    met &= planning(5000, 30, 150, 0.1);
    met &= planning(2000, 326, 650, 1.0);
    met &= sizing_against_du(work, directories, 1.5);
    met &= sorting_against_cp(work, files, false, 1.3, sound);
    met &= sorting_against_cp(work, files, true, 1.5, sound);
    fs::remove_all(work);
    if (!sound) {
        std::printf("a sort did not write every file\n");
        return 1;
    }
    std::printf(met ? "all goals met\n" : "a goal was missed\n");
    return bench::goals_status(met);
}
