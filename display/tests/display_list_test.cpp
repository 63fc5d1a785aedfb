// The shared display list and the show/hide/highlight/mark protocol.
#include "display/element_displayer.hpp"
#include "display/shared_displayer.hpp"
#include "drawing/drawable_circle.hpp"
#include "support/contract_expect.hpp"
#include "model/coordinate.hpp"
#include "model/place.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace nestseek;
using support::testing::expect_precondition;
using support::testing::expect_violation;

// Named figures, so that list contents read as text.
struct figures {
    // Figures are told apart by identity, not shape: operator[] makes a circle at the origin the
    // first time a name is used and then always returns that same pointer.
    std::map<std::string, drawable_ref> by_name;
    drawable_ref operator[](const std::string& name) {
        auto& f = by_name[name];
        if (!f) f = std::make_shared<DRAWABLE_CIRCLE>(REAL_COORDINATE(0, 0));
        return f;
    }
    drawable_vector list(std::initializer_list<std::string> names) {
        drawable_vector result;
        for (const auto& n : names) result.push_back((*this)[n]);
        return result;
    }
    // Walks the list in order and looks each entry up by pointer among the named figures, so the
    // text spells the list order, such as "a b c". Unnamed entries are skipped.
    std::string text(const DRAWABLE_LIST& l) const {
        std::string result;
        for (const auto& f : l) {
            for (const auto& [name, figure] : by_name) {
                if (figure == f) result += (result.empty() ? "" : " ") + name;
            }
        }
        return result;
    }
};

// Every test starts with an empty shared list and one SHARED_DISPLAYER over it. fill appends named
// figures at the end with extend.
struct shared_list : ::testing::Test {
    std::shared_ptr<DRAWABLE_LIST> list = std::make_shared<DRAWABLE_LIST>();
    SHARED_DISPLAYER shared{list};
    figures f;
    void fill(std::initializer_list<std::string> names) {
        for (const auto& n : names) list->extend(f[n]);
    }
};

// A second displayer built over the same list returns the same list pointer, and building one
// without a list fails its precondition.
TEST_F(shared_list, EveryDisplayerSeesTheSameList) {
    EXPECT_TRUE(shared.drawable_objects()->is_empty());
    SHARED_DISPLAYER other(list);
    EXPECT_EQ(other.drawable_objects(), shared.drawable_objects());
    expect_precondition([] { SHARED_DISPLAYER(nullptr); }, "a_display_list_exists");
}

// Inserting a figure that is already present leaves "a b" as it is, and a new one such as c is
// appended at the end. Removing an absent x changes nothing, and removing b takes it out from the
// middle.
TEST_F(shared_list, InsertAndRemoveSingleFigures) {
    fill({"a", "b"});
    shared.insert_command(f["a"]);
    EXPECT_EQ(f.text(*list), "a b");
    shared.insert_command(f["c"]);
    EXPECT_EQ(f.text(*list), "a b c");
    shared.remove_command(f["x"]);
    EXPECT_EQ(f.text(*list), "a b c");
    shared.remove_command(f["b"]);
    EXPECT_EQ(f.text(*list), "a c");
    expect_precondition([&] { shared.insert_command(nullptr); }, "an_object_exists");
    expect_precondition([&] { shared.remove_command(nullptr); }, "an_object_exists");
}

// In the old list x is absent and b is present, so b is the anchor and h1, h2 go in right after it
// as "h2 h1". When no figure of the old list is on the display list (x and d here), nothing is
// inserted.
TEST_F(shared_list, PutListInsertsAfterTheAnchorInReverse) {
    fill({"a", "b", "c"});
    shared.put_list(f.list({"x", "b"}), f.list({"h1", "h2"}));
    EXPECT_EQ(f.text(*list), "a b h2 h1 c");
    shared.put_list(f.list({"x", "d"}), f.list({"h3"}));
    EXPECT_EQ(f.text(*list), "a b h2 h1 c");
}

// With a as the anchor, put_list adds a second c after a, giving "a c b c". remove_list then takes
// only the first c, leaving "a b c".
TEST_F(shared_list, PutListAddsSecondOccurrencesAndRemoveListTakesTheFirst) {
    fill({"a", "b", "c"});
    shared.put_list(f.list({"a"}), f.list({"c"}));
    EXPECT_EQ(f.text(*list), "a c b c");
    shared.remove_list(f.list({"c"}));
    EXPECT_EQ(f.text(*list), "a b c");
}

// Each list operation reports its own precondition tag for an empty list, and execute_command also
// refuses a null command.
TEST_F(shared_list, EmptyListsAreRefused) {
    expect_precondition([&] { shared.insert_list({}); }, "a_list_not_empty");
    expect_precondition([&] { shared.remove_list({}); }, "a_list_not_empty");
    expect_precondition([&] { shared.put_list({}, f.list({"a"})); }, "a_old_list_not_empty");
    expect_precondition([&] { shared.put_list(f.list({"a"}), {}); }, "a_new_list_not_empty");
    expect_precondition([&] { shared.execute_command(f.list({"a"}), nullptr); }, "a_command_exists");
}

// The integer coordinate (3, -4) becomes the floats (3.0, -4.0): the sign and the values are kept.
TEST_F(shared_list, RealCoordinateKeepsTheValues) {
    const COORDINATE c(3, -4);
    EXPECT_EQ(SHARED_DISPLAYER::real_coordinate(&c), REAL_COORDINATE(3.0f, -4.0f));
    expect_precondition([] { (void)SHARED_DISPLAYER::real_coordinate(nullptr); }, "a_coordinate_exists");
}

// An element displayer whose figures are given by the test.
class fixed_displayer : public ELEMENT_DISPLAYER {
public:
    // A test double whose three representations are whatever the test stores in basic, high and
    // marks. It never reports a hit, and its default colours are distinct so the tests can tell
    // them apart.
    fixed_displayer(PLACE* p, std::shared_ptr<DRAWABLE_LIST> l) : ELEMENT_DISPLAYER(p, std::move(l)) {}
    bool has_point(const REAL_COORDINATE&) const override { return false; }
    COLOR default_standard_color() const override { return {1, 2, 3}; }
    COLOR default_highlight_color() const override { return {4, 5, 6}; }
    drawable_vector basic, high, marks;

protected:
    // The vectors are copied when initialize runs, so changes to basic, high or marks take effect
    // only at the next reinitialize.
    void initialize() override {
        require_empty_representations();
        basic_list() = basic;
        highlighted_list() = high;
        marked_list() = marks;
    }
};

// DISPLAYER::make registers the new displayer as the place's displayer, which
// NewDisplayerHasNothing checks. The figure vectors are filled afterwards and reach the
// representations only at reinitialize.
struct protocol : shared_list {
    PLACE place{"P"};
    std::shared_ptr<fixed_displayer> d;
    protocol() {
        d = DISPLAYER::make<fixed_displayer>(&place, list);
        d->basic = f.list({"b1", "b2"});
        d->high = f.list({"h1", "h2"});
        d->marks = f.list({"m1"});
    }
};

// Before reinitialize, every flag is false, the basic representation is empty and both colours
// come from the defaults. make refuses a null displayable.
TEST_F(protocol, NewDisplayerHasNothing) {
    EXPECT_FALSE(d->shown());
    EXPECT_FALSE(d->highlighted());
    EXPECT_FALSE(d->marked());
    EXPECT_TRUE(d->basic_representation().empty());
    EXPECT_EQ(d->standard_color(), COLOR(1, 2, 3));
    EXPECT_EQ(d->highlight_color(), COLOR(4, 5, 6));
    EXPECT_EQ(place.displayer(), d.get());
    expect_precondition([] { DISPLAYER::make<fixed_displayer>(nullptr, std::make_shared<DRAWABLE_LIST>()); },
                        "a_displayable_exists");
}

// Set colours replace the defaults, and internal_standard_color reports the set standard colour.
TEST_F(protocol, ColoursSetAreAnswered) {
    d->set_standard_color({7, 8, 9});
    d->set_highlight_color({10, 11, 12});
    EXPECT_EQ(d->standard_color(), COLOR(7, 8, 9));
    EXPECT_EQ(d->highlight_color(), COLOR(10, 11, 12));
    EXPECT_EQ(d->internal_standard_color(), COLOR(7, 8, 9));
}

// Traced: show appends b1 b2 after x, and y goes after them. highlight puts h1 h2 reversed after
// b2, and mark puts m1 after b2, ahead of the highlight. hide removes only the basic figures and
// keeps the flags. Once hidden, every other operation needs shown. A second show appends b1 b2 at
// the end.
TEST_F(protocol, HighlightMarkAndHideFollowTheListOrder) {
    d->reinitialize();
    fill({"x"});
    d->show();
    fill({"y"});
    EXPECT_EQ(f.text(*list), "x b1 b2 y");
    d->highlight();
    EXPECT_EQ(f.text(*list), "x b1 b2 h2 h1 y");
    d->mark();
    EXPECT_EQ(f.text(*list), "x b1 b2 m1 h2 h1 y");
    d->hide();
    EXPECT_EQ(f.text(*list), "x m1 h2 h1 y");
    EXPECT_TRUE(d->highlighted());
    EXPECT_TRUE(d->marked());
    EXPECT_FALSE(d->shown());
    expect_precondition([&] { d->unhighlight(); }, "shown");
    expect_precondition([&] { d->unmark(); }, "shown");
    expect_precondition([&] { d->hide(); }, "shown");
    expect_precondition([&] { d->highlight(); }, "shown");
    expect_precondition([&] { d->mark(); }, "shown");
    d->show();
    EXPECT_EQ(f.text(*list), "x m1 h2 h1 y b1 b2");
}

// A second show or highlight adds nothing, but each mark adds another m1. One unmark removes one
// copy and still clears the flag. After prune, the second unmark leaves "b1 b2" without failing.
TEST_F(protocol, ShowAndHighlightAreIdempotentMarkIsNot) {
    d->reinitialize();
    d->show();
    d->show();
    EXPECT_EQ(f.text(*list), "b1 b2");
    d->highlight();
    d->highlight();
    EXPECT_EQ(f.text(*list), "b1 b2 h2 h1");
    d->unhighlight();
    d->unhighlight();
    EXPECT_EQ(f.text(*list), "b1 b2");
    d->mark();
    d->mark();
    EXPECT_EQ(f.text(*list), "b1 b2 m1 m1");
    d->unmark();
    EXPECT_EQ(f.text(*list), "b1 b2 m1");
    EXPECT_FALSE(d->marked());
    list->prune(f["m1"].get());
    d->unmark();
    EXPECT_EQ(f.text(*list), "b1 b2");
}

// Reinitialize while shown keeps the flag and leaves b1 b2 on the list, while the representation
// already holds n1, so list and representation then differ.
TEST_F(protocol, ReinitializeKeepsFlagsAndOldFigures) {
    d->reinitialize();
    d->show();
    d->basic = f.list({"n1"});
    d->reinitialize();
    EXPECT_TRUE(d->shown());
    EXPECT_EQ(f.text(*list), "b1 b2");
    EXPECT_EQ(d->basic_representation(), f.list({"n1"}));
}

// Making a second displayer for the place takes over its registration. The first one then breaks
// the element_has_displayer invariant on show and adds nothing to the list.
TEST_F(protocol, AReplacedDisplayerRefusesToWork) {
    d->reinitialize();
    auto successor = DISPLAYER::make<fixed_displayer>(&place, list);
    EXPECT_EQ(place.displayer(), successor.get());
    expect_violation([&] { d->show(); }, support::violation_kind::invariant, "element_has_displayer");
    EXPECT_TRUE(list->is_empty());
}

// show before any reinitialize fails, because the basic list is still empty. Once marks and high
// are emptied and reinitialised, mark and highlight fail on the new list and unmark fails on the
// list to remove.
TEST_F(protocol, EmptyListsFailTheListPreconditions) {
    expect_precondition([&] { d->show(); }, "a_list_not_empty");
    d->reinitialize();
    d->show();
    d->marks.clear();
    d->high.clear();
    d->reinitialize();
    expect_precondition([&] { d->mark(); }, "a_new_list_not_empty");
    expect_precondition([&] { d->highlight(); }, "a_new_list_not_empty");
    expect_precondition([&] { d->unmark(); }, "a_list_not_empty");
}

}  // namespace
