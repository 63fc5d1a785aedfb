/*
 * Tests ONE_WAY_LINE against a fixture of four places and tram links between them, including
 * turned and directed variants of the same pairs. Two helpers read the chain back: places lists
 * every position from 1 to count + 1, and walk collects links by moving the cursor from start
 * until after. The cases cover building at either end, indexed access and its bounds, the before
 * and after states, pruning, and the precondition tag of each misuse.
 */
#include "support/contract_expect.hpp"
#include "model/link.hpp"
#include "model/one_way_line.hpp"
#include "model/place.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace nestseek;
using support::testing::expect_precondition;

namespace {

struct chain_fixture : ::testing::Test {
    PLACE p{"P"}, q{"Q"}, r{"R"}, s{"S"};
    LINK pq{"tram", false, &p, &q};
    LINK qr{"tram", false, &q, &r};
    LINK rs{"tram", false, &r, &s};
    // rq joins the same places as qr, but from R to Q, to test how put_end turns an undirected
    // link.
    LINK rq{"tram", false, &r, &q};
    // The directed twin of rq cannot be turned, so it fails where rq fits.
    LINK rq_directed{"tram", true, &r, &q};
    LINK qp{"tram", false, &q, &p};
    ONE_WAY_LINE chain;

    std::vector<PLACE*> places() {
        std::vector<PLACE*> result;
        // Places run from 1 to count + 1, one more than there are links.
        for (std::size_t i = 1; i <= chain.count() + 1; ++i) result.push_back(chain.place(i));
        return result;
    }
    std::vector<LINK*> walk() {
        std::vector<LINK*> result;
        // Uses after rather than off as the stop, because a started chain is never before.
        for (chain.start(); !chain.after(); chain.forth()) result.push_back(chain.link_for_iteration());
        return result;
    }
};

}  // namespace

TEST_F(chain_fixture, NewChainIsEmptyAndBefore) {
    EXPECT_EQ(chain.count(), 0u);
    EXPECT_TRUE(chain.is_empty());
    EXPECT_TRUE(chain.before());
    EXPECT_TRUE(chain.off());
    EXPECT_FALSE(chain.after());
    EXPECT_FALSE(chain.has_link(&pq));
    EXPECT_FALSE(chain.has_place(&p));
    // start on an empty chain goes straight to after.
    chain.start();
    EXPECT_TRUE(chain.after());
}

TEST_F(chain_fixture, PutFirstForwardAndReversed) {
    chain.put_first(&pq, false);
    EXPECT_EQ(chain.first_place(), &p);
    EXPECT_EQ(chain.last_place(), &q);
    EXPECT_EQ(places(), (std::vector<PLACE*>{&p, &q}));
    EXPECT_EQ(chain.first_link(), &pq);
    EXPECT_EQ(chain.last_link(), &pq);

    ONE_WAY_LINE reversed;
    // Reversed, the same link makes a chain from Q to P.
    reversed.put_first(&pq, true);
    EXPECT_EQ(reversed.first_place(), &q);
    EXPECT_EQ(reversed.last_place(), &p);
}

TEST_F(chain_fixture, PutEndTurnsAnUndirectedLinkAndRefusesMisfits) {
    chain.put_first(&pq, false);
    // rq runs from R to Q, but the chain ends at Q, so it is stored turned as Q to R.
    chain.put_end(&rq);
    EXPECT_EQ(chain.last_place(), &r);
    EXPECT_EQ(chain.edges().back().source_key(), &q);
    EXPECT_EQ(chain.edges().back().target_key(), &r);

    ONE_WAY_LINE other;
    other.put_first(&pq, false);
    // The directed link would have to leave from the last place Q, but it leaves from R.
    expect_precondition([&] { other.put_end(&rq_directed); }, "a_link_fits_directed");
    expect_precondition([&] { other.put_end(&qp); }, "a_link_fits_undirected");  // P is on it
    expect_precondition([&] { other.put_end(&pq); }, "a_link_not_in_line");
    EXPECT_EQ(other.count(), 1u);
    ONE_WAY_LINE empty;
    // put_end needs a non-empty chain; the first link comes from put_first or put_front.
    expect_precondition([&] { empty.put_end(&pq); }, "not_empty");
    expect_precondition([&] { other.put_first(&qr, false); }, "is_empty");
}

TEST_F(chain_fixture, PutFrontOnEmptyAndBeforeTheFirstPlace) {
    // On an empty chain put_front keeps the link as from→to, giving Q then R.
    chain.put_front(&qr);
    EXPECT_EQ(places(), (std::vector<PLACE*>{&q, &r}));
    chain.put_front(&pq);
    EXPECT_EQ(places(), (std::vector<PLACE*>{&p, &q, &r}));
    LINK sp{"tram", false, &s, &p};
    LINK ps_directed{"tram", true, &p, &s};
    // ps_directed ends at S, not at the first place P.
    expect_precondition([&] { chain.put_front(&ps_directed); }, "a_link_fits_directed");
    LINK rp{"tram", false, &r, &p};
    expect_precondition([&] { chain.put_front(&rp); }, "a_link_fits_undirected");  // R is on it
    // sp ends at P, the first place, so it goes in front unturned.
    chain.put_front(&sp);
    EXPECT_EQ(places(), (std::vector<PLACE*>{&s, &p, &q, &r}));
}

TEST_F(chain_fixture, IndexedQueriesAndTheirBounds) {
    chain.put_first(&pq, false);
    chain.put_end(&qr);
    EXPECT_TRUE(chain.has_place(&r));
    EXPECT_FALSE(chain.has_place(&s));
    // With P→Q→R, place 3 is R, the last target, and place 4 lies past count + 1.
    EXPECT_EQ(chain.i_th_place(3), &r);
    EXPECT_EQ(chain.i_th_link(2), &qr);
    expect_precondition([&] { chain.i_th_place(4); }, "valid_index");
    expect_precondition([&] { chain.place(0); }, "valid_index");
    expect_precondition([&] { chain.link(3); }, "valid_index");
    ONE_WAY_LINE empty;
    expect_precondition([&] { empty.place(1); }, "not_empty");
    const struct {
        const char* tag;
        std::function<void()> call;
    } empties[] = {
        {"not_empty", [&] { empty.first_link(); }},  {"not_empty", [&] { empty.first_place(); }},
        {"not_empty", [&] { empty.last_link(); }},   {"not_empty", [&] { empty.last_place(); }},
        {"not_off", [&] { empty.link_for_iteration(); }}, {"not_off", [&] { empty.place_for_iteration(); }},
        {"not_before", [&] { empty.back(); }},       {"not_empty", [&] { empty.prune_first_link(); }},
        {"not_empty", [&] { empty.prune_last_link(); }},
    };
    // Each accessor on an empty chain fails with its own tag. Cursor reads fail as off, and back
    // fails as before, since a new chain is before.
    for (const auto& c : empties) expect_precondition(c.call, c.tag);
    empty.start();
    // After start the empty chain is after, so both forth and search_link_forth refuse.
    expect_precondition([&] { empty.forth(); }, "not_after");
    expect_precondition([&] { empty.search_link_forth(&pq); }, "not_off");
}

TEST_F(chain_fixture, CursorWalksSearchesAndSteps) {
    chain.put_first(&pq, false);
    chain.put_end(&qr);
    chain.put_end(&rs);
    EXPECT_EQ(walk(), (std::vector<LINK*>{&pq, &qr, &rs}));

    chain.start();
    EXPECT_TRUE(chain.is_first());
    // The search starts from the cursor, here the first edge, and stops on qr, whose entry place
    // is Q.
    chain.search_link_forth(&qr);
    EXPECT_EQ(chain.link_for_iteration(), &qr);
    EXPECT_EQ(chain.place_for_iteration(), &q);
    chain.forth();
    EXPECT_EQ(chain.link_for_iteration(), &rs);
    chain.back();
    chain.back();
    EXPECT_TRUE(chain.is_first());
    // A third back leaves the first edge for before.
    chain.back();
    EXPECT_TRUE(chain.before());
    chain.search_link_forth(&rs);  // from before: stays before
    EXPECT_TRUE(chain.before());
    // From before, forth lands on the first link.
    chain.forth();
    EXPECT_EQ(chain.link_for_iteration(), &pq);
    LINK stranger{"tram", false, &p, &s};
    // A link not in the chain runs the search on to after.
    chain.search_link_forth(&stranger);
    EXPECT_TRUE(chain.after());
    // back from after returns to the last edge.
    chain.back();
    EXPECT_EQ(chain.link_for_iteration(), &rs);

    // has_link leaves the cursor one past the match.
    EXPECT_TRUE(chain.has_link(&pq));
    // has_link stepped once past pq, onto qr.
    EXPECT_EQ(chain.link_for_iteration(), &qr);
    EXPECT_TRUE(chain.contains_link(&rs));
    // contains_link leaves the cursor where has_link put it.
    EXPECT_EQ(chain.link_for_iteration(), &qr);
}

TEST_F(chain_fixture, PruningTakesAnEndAndLeavesTheCursorAfter) {
    chain.put_first(&pq, false);
    chain.prune_first_link();
    EXPECT_TRUE(chain.is_empty());
    // Pruning the only link empties the chain and leaves it after, not before.
    EXPECT_TRUE(chain.after());

    chain.put_first(&pq, false);
    chain.put_end(&qr);
    chain.put_end(&rs);
    chain.prune_first_link();
    EXPECT_EQ(chain.first_link(), &qr);
    EXPECT_TRUE(chain.after());
    chain.prune_last_link();
    // After both prunes, only the middle link remains.
    EXPECT_EQ(walk(), (std::vector<LINK*>{&qr}));
}
