/*
 * Tests LINE's chain layout, its two insertion tests and its preconditions using tram and bus
 * links between named places. Most tests build a line through add_link and read each chain back as
 * a list of places. The last test checks on random draws that is_link_acceptable predicts exactly
 * when the chains' own preconditions take a link, and that add_link either succeeds or throws with
 * both chains unchanged.
 */
#include "support/contract_expect.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace nestseek;
using support::testing::expect_precondition;

namespace {

// A chain of n links passes n + 1 places, read here by 1-based index; an empty chain gives an
// empty list.
std::vector<PLACE*> chain_places(const ONE_WAY_LINE& chain) {
    std::vector<PLACE*> result;
    for (std::size_t i = 1; !chain.is_empty() && i <= chain.count() + 1; ++i) result.push_back(chain.place(i));
    return result;
}

// The fixture keeps each link in links so the pointers handed to the line stay valid for the whole
// test.
struct line_fixture : ::testing::Test {
    PLACE p{"P"}, q{"Q"}, r{"R"}, s{"S"};
    LINE line{"T1", "tram"};
    std::vector<std::unique_ptr<LINK>> links;

    LINK* add(PLACE* a, PLACE* b, bool directed) {
        // The link's type matches the line's tram type.
        links.push_back(std::make_unique<LINK>("tram", directed, a, b));
        line.add_link(links.back().get());
        return links.back().get();
    }
};

}  // namespace

TEST_F(line_fixture, NewLineAcceptsAnything) {
    EXPECT_EQ(line.name(), "T1");
    EXPECT_EQ(line.type(), "tram");
    EXPECT_TRUE(line.sw_to_ne_line().is_empty());
    EXPECT_TRUE(line.ne_to_sw_line().is_empty());
    EXPECT_FALSE(line.directed());
    // With both chains empty every distinct pair passes both tests; only a self-loop is refused by
    // the exact one.
    EXPECT_TRUE(line.is_valid_link_for_insertion(&p, &q, false));
    EXPECT_TRUE(line.is_valid_link_for_insertion(&p, &q, true));
    EXPECT_TRUE(line.is_link_acceptable(&p, &q, false));
    EXPECT_FALSE(line.is_link_acceptable(&p, &p, false));
}

TEST_F(line_fixture, UndirectedLinksFillBothChainsMirrored) {
    LINK* pq = add(&p, &q, false);
    LINK* qr = add(&q, &r, false);
    EXPECT_EQ(chain_places(line.sw_to_ne_line()), (std::vector<PLACE*>{&p, &q, &r}));
    EXPECT_EQ(chain_places(line.ne_to_sw_line()), (std::vector<PLACE*>{&r, &q, &p}));
    EXPECT_EQ(line.sw_to_ne_line().first_link(), pq);
    EXPECT_EQ(line.ne_to_sw_line().first_link(), qr);
    EXPECT_TRUE(line.has_link(pq));
    EXPECT_TRUE(line.has_link(qr));
    EXPECT_FALSE(line.directed());

    const struct {
        PLACE *a, *b;
        bool directed, expected;
    } cases[] = {
        {&r, &s, false, true}, {&s, &r, false, true}, {&s, &p, false, false}, {&s, &p, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line.is_valid_link_for_insertion(c.a, c.b, c.directed), c.expected) << c.a->name() << c.b->name();
        EXPECT_EQ(line.is_link_acceptable(c.a, c.b, c.directed), c.expected) << c.a->name() << c.b->name();
    }
}

TEST_F(line_fixture, DirectedLinksGoToOneChain) {
    add(&p, &q, true);
    EXPECT_TRUE(line.directed());
    EXPECT_EQ(chain_places(line.sw_to_ne_line()), (std::vector<PLACE*>{&p, &q}));
    EXPECT_TRUE(line.ne_to_sw_line().is_empty());
    // Q, not R, is sw's last place, so this link starts ne, which then reads S first and R last.
    add(&r, &s, true);  // sw ends at Q; ne is empty
    EXPECT_EQ(line.ne_to_sw_line().first_place(), &s);
    EXPECT_EQ(line.ne_to_sw_line().last_place(), &r);
    add(&q, &r, true);  // extends sw
    EXPECT_EQ(chain_places(line.sw_to_ne_line()), (std::vector<PLACE*>{&p, &q, &r}));
}

TEST_F(line_fixture, CoarseTestPassesLinksTheChainsRefuse) {
    // Each case: the coarse test says yes, the exact test no, and add_link
    // refuses before changing anything.
    PLACE a{"A"}, b{"B"}, c{"C"}, d{"D"};
    struct step {
        PLACE *from, *to;
        bool directed;
    };
    const struct {
        const char* what;
        std::vector<step> before;
        step candidate;
    } cases[] = {
        {"ring", {{&a, &b, false}, {&b, &c, false}}, {&c, &a, false}},
        {"undirected after directed", {{&a, &b, true}}, {&c, &a, false}},
        {"directed back onto its chain", {{&a, &b, false}, {&b, &c, false}}, {&c, &a, true}},
        {"undirected into a place of the other chain", {{&a, &b, true}, {&c, &d, true}}, {&b, &c, false}},
    };
    // Each case passes the coarse test but not the exact one: C-A would reuse A; with ne empty the
    // coarse fallback passes C-A although sw ends at B; directed C-A meets sw's end but A is
    // already in sw; B-C fits sw's end but ne starts at D.
    for (const auto& k : cases) {
        LINE ring("L", "bus");
        std::vector<std::unique_ptr<LINK>> owned;
        for (const auto& s : k.before) {
            owned.push_back(std::make_unique<LINK>("bus", s.directed, s.from, s.to));
            ring.add_link(owned.back().get());
        }
        const step& s = k.candidate;
        EXPECT_TRUE(ring.is_valid_link_for_insertion(s.from, s.to, s.directed)) << k.what;
        EXPECT_FALSE(ring.is_link_acceptable(s.from, s.to, s.directed)) << k.what;
        LINK candidate("bus", s.directed, s.from, s.to);
        const auto sw_before = chain_places(ring.sw_to_ne_line());
        const auto ne_before = chain_places(ring.ne_to_sw_line());
        // add_link must refuse before touching either chain, which the place lists taken before
        // and after confirm.
        expect_precondition([&] { ring.add_link(&candidate); }, "a_link_fits_chains");
        EXPECT_EQ(chain_places(ring.sw_to_ne_line()), sw_before) << k.what;
        EXPECT_EQ(chain_places(ring.ne_to_sw_line()), ne_before) << k.what;
    }
}

TEST_F(line_fixture, AddLinkPreconditions) {
    add(&p, &q, false);
    LINK sp("tram", false, &s, &p);
    // After P-Q both open ends are Q, so S-P already fails the coarse test.
    expect_precondition([&] { line.add_link(&sp); }, "a_link_valid");
    expect_precondition([&] { line.add_link(nullptr); }, "a_link_exists");
    // Re-adding P-Q passes the coarse test but is already held by a chain.
    expect_precondition([&] { line.add_link(links[0].get()); }, "a_link_fits_chains");
    expect_precondition([&] { line.is_valid_link_for_insertion(nullptr, &p, true); }, "a_place1_exists");
    expect_precondition([&] { line.is_link_acceptable(&p, nullptr, true); }, "a_place2_exists");
    // ferry is not one of the seven types, so the constructor refuses it.
    expect_precondition([] { LINE("X", "ferry"); }, "a_type_valid");
}

TEST_F(line_fixture, RemovalOnlyAtTheEnds) {
    LINK* pq = add(&p, &q, false);
    LINK* qr = add(&q, &r, false);
    LINK* rs = add(&r, &s, false);
    EXPECT_TRUE(line.is_valid_link_for_removal(pq));
    EXPECT_TRUE(line.is_valid_link_for_removal(rs));
    // Q-R lies in the middle of both chains, so only P-Q and R-S may be pruned.
    EXPECT_FALSE(line.is_valid_link_for_removal(qr));
    expect_precondition([&] { line.prune_link(qr); }, "a_link_at_beginning_or_end");
    LINK stranger("tram", false, &p, &s);
    // A link never added fails the membership check before the position check.
    expect_precondition([&] { line.prune_link(&stranger); }, "a_link_in_line");
}

TEST(Link, SetLineTiesTheTypes) {
    PLACE a("A"), b("B");
    LINK link("tram", false, &a, &b);
    LINE bus("B1", "bus");
    LINE tram("T1", "tram");
    // A tram link cannot take a bus line.
    expect_precondition([&] { link.set_line(&bus); }, "a_line_fits");
    expect_precondition([&] { link.set_line(nullptr); }, "a_line_exists");
    link.set_line(&tram);
    EXPECT_EQ(link.line(), &tram);
    EXPECT_NO_THROW(link.check_invariant());
}

namespace {

// What the chains themselves say: apply the insertion steps of add_link
// directly to the chains and see whether a chain refuses.
bool chains_take(LINE& line, LINK* link) {
    // Follows add_link's branches without is_link_acceptable, so the chains' own preconditions
    // decide; a throw may leave one chain already changed, which is why the caller works on a
    // throwaway line.
    if (!line.is_valid_link_for_insertion(link->from_place(), link->to_place(), link->directed())) return false;
    ONE_WAY_LINE& sw = line.sw_to_ne_line();
    ONE_WAY_LINE& ne = line.ne_to_sw_line();
    try {
        if (link->directed()) {
            if (sw.is_empty()) {
                sw.put_first(link, false);
            } else if (sw.last_place() == link->from_place()) {
                sw.put_end(link);
            } else if (ne.is_empty()) {
                ne.put_first(link, true);
            } else {
                ne.put_front(link);
            }
        } else {
            if (sw.is_empty()) {
                sw.put_first(link, false);
            } else {
                sw.put_end(link);
            }
            if (ne.is_empty()) {
                ne.put_first(link, true);
            } else {
                ne.put_front(link);
            }
        }
    } catch (const support::contract_violation&) {
        return false;
    }
    return true;
}

}  // namespace

TEST(LineRandomised, ExactTestAgreesWithTheChains) {
    // A fixed seed draws the same sequence each run: six places, about 35 percent directed, 400
    // lines of ten draws each.
    std::mt19937 random(20261216);
    std::vector<std::unique_ptr<PLACE>> places;
    for (int i = 0; i < 6; ++i) places.push_back(std::make_unique<PLACE>("P" + std::to_string(i)));
    std::uniform_int_distribution<int> pick(0, 5);
    std::bernoulli_distribution directed_draw(0.35);
    int accepted = 0;
    int refused = 0;
    for (int trial = 0; trial < 400; ++trial) {
        LINE line("L", "tram");
        std::vector<std::unique_ptr<LINK>> history;
        for (int step = 0; step < 10; ++step) {
            PLACE* a = places[pick(random)].get();
            PLACE* b = places[pick(random)].get();
            const bool directed = directed_draw(random);
            const bool exact = line.is_link_acceptable(a, b, directed);
            bool chains_ok = false;
            // When a equals b, chains_ok stays false, matching is_link_acceptable's refusal of
            // self-loops.
            if (a != b) {
                // Replay the accepted links on a fresh line, then try this one.
                LINE replay("L", "tram");
                // Replaying on a fresh line avoids the partial changes chains_take can leave, and
                // every earlier accepted link must replay.
                for (const auto& done : history) ASSERT_TRUE(chains_take(replay, done.get()));
                LINK probe("tram", directed, a, b);
                chains_ok = chains_take(replay, &probe);
            }
            ASSERT_EQ(exact, chains_ok) << "trial " << trial << " step " << step << ": " << a->name() << "-"
                                        << b->name() << (directed ? " directed" : "");
            if (a == b) continue;
            auto link = std::make_unique<LINK>("tram", directed, a, b);
            const auto sw_before = chain_places(line.sw_to_ne_line());
            const auto ne_before = chain_places(line.ne_to_sw_line());
            // A yes must let add_link succeed; a no must throw and leave both chains as they were.
            if (exact) {
                ASSERT_NO_THROW(line.add_link(link.get()));
                ASSERT_TRUE(line.has_link(link.get()));
                // Only accepted links enter history, so each replay rebuilds the real line's
                // state.
                history.push_back(std::move(link));
                ++accepted;
            } else {
                ASSERT_THROW(line.add_link(link.get()), support::contract_violation);
                ASSERT_EQ(chain_places(line.sw_to_ne_line()), sw_before);
                ASSERT_EQ(chain_places(line.ne_to_sw_line()), ne_before);
                ++refused;
            }
        }
    }
    // Both outcomes were exercised well.
    EXPECT_GT(accepted, 300);
    EXPECT_GT(refused, 300);
}
