/*
 * Tests the CD planner: size rounding, measuring real temporary trees with sparse files, links and
 * pipes, best-fit selection, edge plans, the text lines and set-aside listing. A randomized test
 * compares the fast placement with a step-by-step version over many counts. sized builds
 * collections of premeasured directories named d1, d2, ..., and shape reduces a plan to the sizes
 * on each CD so expectations read as nested lists.
 */
#include "mp3sort/cd_plan.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "mp3sort/test_fixtures.hpp"

namespace tunesift {
namespace {

using namespace tunesift_test;
namespace fs = std::filesystem;
constexpr double cd = 650.0;
constexpr std::uint64_t mib = 1048576;

// Paths /m/d1, /m/d2, ... give captions d1, d2, ...; the constructor rounds each size.
DIRECTORY_COLLECTION sized(const std::vector<double>& sizes) {
    DIRECTORY_COLLECTION c;
    int n = 0;
    for (double s : sizes) c.extend(std::make_shared<DIRECTORY_CLASS>("/m/d" + std::to_string(++n), s));
    return c;
}

// Each CD as the list of its directories' sizes.
std::vector<std::vector<double>> shape(const CD_COLLECTION& plan) {
    std::vector<std::vector<double>> out;
    for (const auto& c : plan.items()) {
        std::vector<double> sizes;
        for (const auto& d : c->directory_collection().items()) sizes.push_back(d->size());
        out.push_back(sizes);
    }
    return out;
}

TEST(CdPlan, TheFourDirectoryExample) {
    // The total of 1200 gives n = 2. 400 is over half a CD, but only one size is, so n stays 2 and
    // the first attempt succeeds.
    PATH_DISTRIBUTER planner(sized({400, 300, 300, 200}), cd);
    const CD_COLLECTION& plan = planner.distribute();
    EXPECT_EQ(shape(plan), (std::vector<std::vector<double>>{{400, 200}, {300, 300}}));
    // CD 1 holds 400 + 200, leaving 50.
    EXPECT_EQ(plan.i_th(1).free_space(), 50.0);
    EXPECT_EQ(planner.cd_collection(), &plan);
}

TEST(CdPlan, SixHundredFiftyFitsSixHundredFiftyOneIsSetAside) {
    // 651 is set aside. 649.5 and 650.49 both round to 650, and each 650 fills a CD, so three CDs.
    PATH_DISTRIBUTER planner(sized({651, 650, 649.5, 650.49}), cd);
    ASSERT_EQ(planner.excluded_directories().count(), 1u);
    EXPECT_EQ(planner.excluded_directories().i_th(1)->size(), 651.0);
    EXPECT_EQ(shape(planner.distribute()), (std::vector<std::vector<double>>{{650}, {650}, {650}}));
}

TEST(CdPlan, SizesAreWholeNumbersHalvesUp) {
    struct row {
        double in, out;
    } rows[] = {{0.4999, 0}, {0.5, 1}, {1.5, 2}, {649.5, 650}, {650.49, 650}, {650.5, 651}, {-0.0000009, 0}};
    for (const auto& r : rows) EXPECT_EQ(DIRECTORY_CLASS("/x", r.in).size(), r.out) << r.in;
}

// Trace for 300, 200, 300: n = 2. Round 1 gives each CD a 300. In round 2 CD 1 (350 free) takes
// 200 and CD 2 finds nothing and closes. CD 1 closes in round 3, so CD 2 is listed first.
TEST(CdPlan, EdgePlans) {
    struct row {
        const char* what;
        std::vector<double> sizes;
        std::vector<std::vector<double>> expected;
    } rows[] = {
        {"empty choice: one empty CD", {}, {{}}},
        {"all set aside: one empty CD", {700, 900}, {{}}},
        {"sizes summing to 0: zero CDs fail, one CD holds them", {0, 0}, {{0, 0}}},
        {"a CD that takes nothing more closes first", {300, 200, 300}, {{300}, {300, 200}}},
        {"a later one fits where the first does not", {600, 40, 600}, {{600}, {600, 40}}},
        {"the count grows until all fit", {340, 340, 340}, {{340}, {340}, {340}}},
        {"CDs are listed in the order they close", {100, 100, 100, 600, 600}, {{600}, {600}, {100, 100, 100}}},
    };
    // SCOPED_TRACE attaches the row's label to any failure inside the loop.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        PATH_DISTRIBUTER planner(sized(r.sizes), cd);
        EXPECT_EQ(shape(planner.distribute()), r.expected);
    }
}

// With 650 free the leftovers are 150, 350, 200, 350, so position 1 wins. With 460 free, 450
// leaves 10, so 3. With 300 free, both 300s leave 0 and the first, 2, is kept. Nothing fits 299.
TEST(CdPlan, BestFitIndex) {
    DIRECTORY_COLLECTION c = sized({500, 300, 450, 300, 700});
    EXPECT_EQ(c.best_fit_index(650), 1u);
    EXPECT_EQ(c.best_fit_index(460), 3u);
    EXPECT_EQ(c.best_fit_index(300), 2u);
    EXPECT_EQ(c.index(), 2u);
    EXPECT_EQ(c.best_fit_index(299), 0u);
    EXPECT_EQ(c.index(), 0u);
    EXPECT_EQ(DIRECTORY_COLLECTION().best_fit_index(650), 0u);
}

// The placement as the rules word it, step by step, to hold the fast one against.
std::unique_ptr<CD_COLLECTION> reference_attempt(const DIRECTORY_COLLECTION& directories, std::size_t n,
                                                 double capacity) {
    CD_COLLECTION open;
    open.make_empty_cds(n, capacity);
    DIRECTORY_COLLECTION rest;
    for (const auto& d : directories.items()) rest.extend(d);
    auto closed = std::make_unique<CD_COLLECTION>();
    bool placed = true;
    while (placed) {
        placed = false;
        auto& cds = open.items();
        // A bubble sort that swaps only on strictly fewer keeps equal counts in order, like
        // stable_sort. best_fit_index and remove_at then work on positions in the shrinking list.
        for (std::size_t pass = 0; pass < cds.size(); ++pass)
            for (std::size_t i = 0; i + 1 < cds.size(); ++i)
                if (cds[i]->directory_collection().count() < cds[i + 1]->directory_collection().count())
                    std::swap(cds[i], cds[i + 1]);
        std::vector<std::unique_ptr<CD_CLASS>> still;
        for (auto& c : cds) {
            std::size_t k = rest.best_fit_index(c->free_space());
            if (k == 0) {
                closed->extend(std::move(c));
            } else {
                c->add_directory(rest.i_th(k));
                rest.remove_at(k);
                placed = true;
                still.push_back(std::move(c));
            }
        }
        cds = std::move(still);
    }
    if (!rest.is_empty()) return nullptr;
    return closed;
}

TEST(CdPlan, FastPlacementMatchesTheStepByStepRules) {
    // A fixed seed makes the 60 rounds repeatable. Odd rounds draw sizes up to a full CD and even
    // rounds up to 200, giving both crowded and nearly one-per-CD plans.
    std::mt19937 random(20261217);
    for (int round = 0; round < 60; ++round) {
        std::uniform_int_distribution<int> count(1, 40), size(0, round % 2 ? 650 : 200);
        std::vector<double> sizes(static_cast<std::size_t>(count(random)));
        for (double& s : sizes) s = size(random);
        DIRECTORY_COLLECTION all = sized(sizes);
        PATH_DISTRIBUTER planner(all, cd);
        // n runs from 0 to the count so both failing and succeeding attempts are compared. CDs are
        // compared by directory pointers, so each must hold the same objects in the same order.
        for (std::size_t n = 0; n <= sizes.size(); ++n) {
            auto fast = planner.try_distribution(n);
            auto slow = reference_attempt(planner.directory_collection(), n, cd);
            ASSERT_EQ(fast == nullptr, slow == nullptr) << "round " << round << " n " << n;
            if (fast) {
                ASSERT_EQ(fast->count(), slow->count());
                for (std::size_t i = 1; i <= fast->count(); ++i)
                    ASSERT_EQ(fast->i_th(i).directory_collection().items(), slow->i_th(i).directory_collection().items())
                        << "round " << round << " n " << n << " cd " << i;
            }
        }
        // The plan is the first count that works.
        const CD_COLLECTION& plan = planner.distribute();
        auto first = std::size_t{0};
        while (!reference_attempt(planner.directory_collection(), first, cd)) ++first;
        EXPECT_EQ(plan.count(), std::max<std::size_t>(first, 1)) << "round " << round;
    }
}

TEST(CdPlan, DescriptionAndCaption) {
    // 123.4 rounds to 123. The caption is the text after the last slash, and it is empty for a
    // trailing slash.
    DIRECTORY_CLASS d("/music/Album One", 123.4);
    EXPECT_EQ(d.caption(), "Album One");
    EXPECT_EQ(d.description(), "Album One: /music/Album One, size: 123");
    EXPECT_EQ(DIRECTORY_CLASS("/music/", 1).caption(), "");
    EXPECT_EQ(DIRECTORY_CLASS("plain", 1).caption(), "plain");
    EXPECT_EQ(CD_CLASS::caption(), "CD");
}

TEST(CdPlan, PlanLines) {
    PATH_DISTRIBUTER planner(sized({400, 300, 300, 200}), cd);
    // Seven lines: the heading, CD 1 with 400 and 200, then CD 2 with the two 300s.
    auto lines = plan_lines(&planner.distribute());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].text, "CDs:");
    EXPECT_EQ(lines[1].text, "CD 1");
    EXPECT_EQ(lines[2].text, "d1: /m/d1, size: 400");
    EXPECT_EQ(lines[2].depth, 2);
    EXPECT_EQ(lines[3].text, "d4: /m/d4, size: 200");
    EXPECT_EQ(lines[4].text, "CD 2");
    // An empty choice still shows CD 1, with nothing under it.
    PATH_DISTRIBUTER none(sized({}), cd);
    auto empty = plan_lines(&none.distribute());
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[1].text, "CD 1");
}

TEST(CdPlan, SetAsideDirectoriesAreListedAfterThePlan) {
    temp_dir root;
    // gone is created and then removed, and plain is a file, so both end up not found. big, at 700
    // MiB, exceeds a CD.
    for (const char* d : {"a", "b", "big", "gone"}) make_directory(root / d);
    make_sparse_file(root / "a/f", 400 * mib);
    make_sparse_file(root / "b/f", 200 * mib);
    make_sparse_file(root / "big/f", 700 * mib);
    write_file(root / "plain", "not a directory");
    fs::remove(root / "gone");  // chosen, then removed before planning

    // set_aside lists the oversized directory first, then the missing paths in choice order,
    // wherever they were chosen.
    PATH_DISTRIBUTER with({root / "gone", root / "a", root / "big", root / "plain", root / "b"}, cd);
    PATH_DISTRIBUTER without({root / "a", root / "b"}, cd);
    auto texts = [](const std::vector<plan_line>& lines) {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& l : lines) out.emplace_back(l.depth, l.text);
        return out;
    };
    // The CDs exactly as without the left-out ones.
    EXPECT_EQ(texts(plan_lines(&with.distribute())), texts(plan_lines(&without.distribute())));
    // The size appears only on the oversized entry, followed by " MiB" and the reason.
    EXPECT_EQ(texts(set_aside_lines(with.set_aside())),
              (std::vector<std::pair<int, std::string>>{
                  {0, "Nicht verteilt:"},
                  {1, "big: " + (root / "big") + ", size: 700 MiB (Passt auf keine CD)"},
                  {1, "gone: " + (root / "gone") + " (Nicht gefunden)"},
                  {1, "plain: " + (root / "plain") + " (Nicht gefunden)"},
              }));
    EXPECT_EQ(with.missing_paths(), (std::vector<std::string>{root / "gone", root / "plain"}));

    // Nothing set aside: nothing more to show.
    EXPECT_TRUE(without.set_aside().empty());
    EXPECT_TRUE(set_aside_lines(without.set_aside()).empty());

    // Only left-out ones: the empty CD 1 stays, the list follows.
    PATH_DISTRIBUTER only({root / "big", root / "gone"}, cd);
    EXPECT_EQ(texts(plan_lines(&only.distribute())),
              (std::vector<std::pair<int, std::string>>{{0, "CDs:"}, {1, "CD 1"}}));
    EXPECT_EQ(set_aside_lines(only.set_aside()).size(), 3u);
}

TEST(DirectorySize, SparseFilesCountTheirApparentSize) {
    temp_dir root;
    make_directory(root / "big");
    make_directory(root / "big/sub/deeper");
    make_sparse_file(root / "big/a", 400 * mib);
    make_sparse_file(root / "big/sub/b", 250 * mib);
    // 400 + 250 + 0.5 MiB gives 650.5, which rounds to 651. small holds 1.5 MiB minus a byte,
    // which rounds to 1.
    make_sparse_file(root / "big/sub/deeper/c", mib / 2);  // half a MiB: taken up
    make_directory(root / "small");
    make_sparse_file(root / "small/x", 3 * mib / 2 - 1);
    EXPECT_EQ(DIRECTORY_CLASS::directory_bytes(root / "big"), static_cast<std::int64_t>(650 * mib + mib / 2));
    EXPECT_EQ(DIRECTORY_CLASS(root / "big").size(), 651.0);
    EXPECT_EQ(DIRECTORY_CLASS(root / "small").size(), 1.0);

    // Beyond 4 GiB the byte total stays exact.
    make_directory(root / "huge");
    // Five files of 1 GiB plus one byte each total more than 32 bits can hold.
    for (int i = 0; i < 5; ++i) make_sparse_file(root / ("huge/f" + std::to_string(i)), 1024 * mib + 1);
    EXPECT_EQ(DIRECTORY_CLASS::directory_bytes(root / "huge"), static_cast<std::int64_t>(5 * (1024 * mib + 1)));
}

TEST(DirectorySize, LinksAreNotFollowed) {
    temp_dir root;
    make_directory(root / "d");
    make_sparse_file(root / "d/f", 2 * mib);
    // The directory link points back to d and is not followed. The file link and the fifo add
    // nothing, leaving only f's 2 MiB.
    fs::create_directory_symlink(root / "d", root / "d/loop");
    fs::create_symlink(root / "d/f", root / "d/f-link");
    ASSERT_EQ(::mkfifo((root / "d/pipe").c_str(), 0600), 0);
    EXPECT_EQ(DIRECTORY_CLASS::directory_bytes(root / "d"), static_cast<std::int64_t>(2 * mib));
}

TEST(DirectoryCollection, OnlyExistingDirectoriesInOrder) {
    temp_dir root;
    make_directory(root / "a");
    make_directory(root / "b");
    write_file(root / "file", "x");
    make_sparse_file(root / "b/x", 700 * mib);
    // missing and file are dropped. a, chosen twice, is measured twice, and b at 700 MiB is set
    // aside.
    std::vector<std::string> paths{root / "a", root / "missing", root / "file", root / "b", root / "a"};
    PATH_DISTRIBUTER planner(paths, cd);
    ASSERT_EQ(planner.directory_collection().count(), 2u);  // "a" twice
    EXPECT_EQ(planner.excluded_directories().count(), 1u);
    EXPECT_EQ(planner.excluded_directories().i_th(1)->path(), root / "b");
    auto lines = plan_lines(&planner.distribute());
    ASSERT_EQ(lines.size(), 4u);
    // Both entries for a land on CD 1 with size 0, so the two lines are equal.
    EXPECT_EQ(lines[2].text, "a: " + (root / "a") + ", size: 0");
    EXPECT_EQ(lines[3].text, lines[2].text);

    std::vector<std::string> list{root / "missing", root / "a"};
    DIRECTORY_COLLECTION::remove_missing_directories(list);
    EXPECT_EQ(list, std::vector<std::string>{root / "a"});
}

}  // namespace
}  // namespace tunesift
