/*
 * Builds cities and their elements in a fixed order. Each build checks preconditions, creates the
 * element and hands ownership to the city. It then enters the element in the transport network
 * (and, for links, in the line), sets its city, attaches a displayer and checks postconditions.
 * Each build also records the element as the last of its kind. Through own_share it keeps a share
 * of the element's city when this builder made that city, so the last built elements stay alive
 * across a new build_city until reset_factory.
 */
#include "model/city_factory.hpp"

#include "model/city.hpp"
#include "model/displayer.hpp"
#include "model/displayer_factory.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "model/station.hpp"
#include "support/contracts.hpp"

namespace nestseek {

CITY_FACTORY::CITY_FACTORY() {
    ensure_everything_void();
}

CITY_FACTORY::~CITY_FACTORY() = default;

void CITY_FACTORY::ensure_everything_void() const {
    support::ensure(internal_city_ == nullptr && internal_place_ == nullptr && internal_station_ == nullptr &&
                        internal_link_ == nullptr && internal_line_ == nullptr,
                    "everything_void");
}

// Compares the target against the five held shares; a city from another builder matches none and
// gets an empty share, so only its own owners keep it alive.
std::shared_ptr<CITY> CITY_FACTORY::own_share(const CITY* a_city) const {
    for (const std::shared_ptr<CITY>* share : {&internal_city_, &place_city_, &station_city_, &link_city_, &line_city_}) {
        if (share->get() == a_city) return *share;
    }
    return nullptr;
}

// Dropping all five shares frees every city that nobody else holds; the displayer factory is kept.
void CITY_FACTORY::reset_factory() {
    internal_city_.reset();
    place_city_.reset();
    station_city_.reset();
    link_city_.reset();
    line_city_.reset();
    internal_place_ = nullptr;
    internal_station_ = nullptr;
    internal_link_ = nullptr;
    internal_line_ = nullptr;
    ensure_everything_void();
}

void CITY_FACTORY::set_displayer_factory(std::shared_ptr<DISPLAYER_FACTORY> a_factory) {
    const DISPLAYER_FACTORY* given = a_factory.get();
    displayer_factory_ = std::move(a_factory);
    support::ensure(displayer_factory_.get() == given, "displayer_factory_set");
}

void CITY_FACTORY::build_city(const std::string& a_name) {
    support::require(!a_name.empty(), "a_name_not_empty");
    internal_city_ = std::make_shared<CITY>(a_name);
    // Without a displayer factory no displayer is attached. With one, build_*_displayer is called
    // first and then new_*_displayer is asked for the displayer to attach; every element kind uses
    // the same pairing.
    if (displayer_factory_) {
        displayer_factory_->build_city_displayer(internal_city_.get());
        internal_city_->set_displayer(displayer_factory_->new_city_displayer());
    }
    support::ensure(internal_city_ != nullptr, "city_created");
    support::ensure(internal_city_->name() == a_name, "city_has_name");
}

CITY* CITY_FACTORY::city() const {
    support::require(has_city(), "city_available");
    CITY* result = internal_city_.get();
    support::ensure(result != nullptr, "result_exists");
    return result;
}

std::shared_ptr<CITY> CITY_FACTORY::shared_city() const {
    support::require(has_city(), "city_available");
    return internal_city_;
}

void CITY_FACTORY::build_place(const std::string& a_name, CITY* a_city) {
    support::require(!a_name.empty(), "a_name_not_empty");
    support::require(has_city(), "city_exists");
    support::require(!city()->has_place(a_name), "unique_name");
    CITY& target = support::attached(a_city, "a_city");
    // A place name must be new across places and stations, since both live in the one place table.
    PLACE* p = target.adopt_place(std::make_unique<PLACE>(a_name));
    internal_place_ = p;
    // Replacing the share releases the earlier city's share held for the previous place.
    place_city_ = own_share(a_city);
    // The place joins the network as a node before any link can reach it.
    target.transport_network().add_place(p);
    p->set_city(a_city);
    if (displayer_factory_) {
        displayer_factory_->build_place_displayer(p);
        p->set_displayer(displayer_factory_->new_place_displayer());
    }
    support::ensure(internal_place_ != nullptr, "place_created");
    support::ensure(internal_place_->name() == a_name, "place_has_name");
    support::ensure(a_city->has_place(a_name), "place_in_city");
    support::ensure(internal_place_->city() == a_city, "place_has_city");
}

PLACE* CITY_FACTORY::place() const {
    support::require(has_place(), "place_available");
    support::ensure(internal_place_ != nullptr, "result_exists");
    return internal_place_;
}

void CITY_FACTORY::build_station(const std::string& a_name, CITY* a_city) {
    support::require(!a_name.empty(), "a_name_not_empty");
    support::require(has_city(), "city_exists");
    support::require(!city()->has_place(a_name), "unique_name");
    CITY& target = support::attached(a_city, "a_city");
    auto owned = std::make_unique<STATION>(a_name);
    // Kept as STATION* because adopt_place answers only a PLACE*.
    STATION* s = owned.get();
    target.adopt_place(std::move(owned));
    internal_station_ = s;
    station_city_ = own_share(a_city);
    target.transport_network().add_place(s);
    s->set_city(a_city);
    if (displayer_factory_) {
        displayer_factory_->build_station_displayer(s);
        s->set_displayer(displayer_factory_->new_station_displayer());
    }
    support::ensure(internal_station_ != nullptr, "station_created");
    support::ensure(internal_station_->name() == a_name, "station_has_name");
    support::ensure(a_city->has_place(a_name), "station_in_city");
    support::ensure(internal_station_->city() == a_city, "station_has_city");
}

STATION* CITY_FACTORY::station() const {
    support::require(has_station(), "station_available");
    support::ensure(internal_station_ != nullptr, "result_exists");
    return internal_station_;
}

void CITY_FACTORY::build_link(const std::string& a_place1, const std::string& a_place2, bool a_directed,
                              CITY* a_city, LINE* a_line) {
    support::require(a_city != nullptr, "a_city_exists");
    support::require(a_city->has_place(a_place1), "a_place1_exists");
    support::require(a_city->has_place(a_place2), "a_place2_exists");
    support::require(a_line != nullptr, "a_line_exists");
    PLACE* p1 = a_city->places().item(a_place1);
    PLACE* p2 = a_city->places().item(a_place2);
    // The link is made before the acceptability test; when that require fails, fresh destroys it
    // and nothing has been registered.
    auto fresh = std::make_unique<LINK>(a_line->type(), a_directed, p1, p2);
    // Nothing is registered unless the line takes the link.
    support::require(a_line->is_link_acceptable(p1, p2, a_directed), "a_link_valid");
    LINK* l = a_city->adopt_link(std::move(fresh));
    internal_link_ = l;
    link_city_ = own_share(a_city);
    a_city->transport_network().add_link(p1, p2, l);
    // An undirected link is entered as two network edges, p1 to p2 and p2 to p1, both carrying the
    // same link, so one undirected link counts as two edges.
    if (!a_directed) a_city->transport_network().add_link(p2, p1, l);
    // The line takes the link before the link learns its line and city.
    a_line->add_link(l);
    l->set_line(a_line);
    l->set_city(a_city);
    if (displayer_factory_) {
        displayer_factory_->build_link_displayer(l);
        l->set_displayer(displayer_factory_->new_link_displayer());
    }
    support::ensure(internal_link_ != nullptr, "link_created");
    support::ensure(internal_link_->line() == a_line, "link_has_line");
    support::ensure(internal_link_->type() == a_line->type(), "link_has_type");
    support::ensure(internal_link_->from_place() == a_city->places().item(a_place1), "link_has_source");
    support::ensure(internal_link_->to_place() == a_city->places().item(a_place2), "link_has_target");
    support::ensure(internal_link_->city() == a_city, "link_has_city");
}

LINK* CITY_FACTORY::link() const {
    support::require(has_link(), "link_available");
    support::ensure(internal_link_ != nullptr, "result_exists");
    return internal_link_;
}

void CITY_FACTORY::build_line(const std::string& a_name, const std::string& a_type, CITY* a_city) {
    support::require(!a_name.empty(), "a_name_not_empty");
    // Types come from LINE_LINK_TYPE_CONSTANTS and are compared exactly, so "Bus" fails where
    // "bus" passes.
    support::require(is_valid_type(a_type), "type_is_valid");
    support::require(has_city(), "city_exists");
    CITY& target = support::attached(a_city, "a_city");
    // Lines get no uniqueness check: a repeated name replaces the table entry, while the city
    // keeps owning the older line and its links.
    LINE* l = target.adopt_line(std::make_unique<LINE>(a_name, a_type));
    internal_line_ = l;
    line_city_ = own_share(a_city);
    l->set_city(a_city);
    if (displayer_factory_) {
        displayer_factory_->build_line_displayer(l);
        l->set_displayer(displayer_factory_->new_line_displayer());
    }
    support::ensure(internal_line_ != nullptr, "line_created");
    support::ensure(internal_line_->name() == a_name, "line_has_name");
    support::ensure(internal_line_->type() == a_type, "line_has_type");
    support::ensure(internal_line_->city() == a_city, "line_has_city");
}

LINE* CITY_FACTORY::line() const {
    // The line query's precondition carries the place query's tag.
    support::require(has_line(), "place_available");
    support::ensure(internal_line_ != nullptr, "result_exists");
    return internal_line_;
}

}  // namespace nestseek
