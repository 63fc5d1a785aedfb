/*
 * Builds and serves the two shared tables of the map loader: prototype processors by element name,
 * and the child element names each element may hold. Each table is a function-local static made on
 * the first call. The processor table starts with nine prototypes, each made with make before it
 * is filed. processor() never hands out a prototype: it copies one and runs make on the copy.
 * register_processor and register_allowed_subnode add to the same tables at run time, so what they
 * add is seen by every processor.
 */
#include "maploader/node_processor_registry.hpp"

#include "maploader/link_node_processor.hpp"
#include "maploader/model_processors.hpp"
#include "maploader/node_processor.hpp"
#include "model/city_factory.hpp"
#include "support/contracts.hpp"

namespace nestseek {

namespace {

// Runs make on the prototype before it is registered, so every copy taken later starts from a made
// prototype.
template <class P>
std::shared_ptr<NODE_PROCESSOR> new_prototype() {
    auto p = std::make_shared<P>();
    p->make();
    return p;
}

}  // namespace

// The name must be present, or the contract check fails. index_ maps the name to a position in
// entries_, and the stored shared pointer is returned by reference.
const std::shared_ptr<NODE_PROCESSOR>& NODE_PROCESSOR_REGISTRY::processor_table::item(const std::string& a_name) const {
    auto found = index_.find(a_name);
    support::require(found != index_.end(), "element_exists");
    return entries_[found->second].second;
}

// Replacing an existing name keeps that entry's position, so iteration stays in first-arrival
// order. A new name is indexed at entries_.size() before the append, which keeps the index and the
// vector in step. Example: put a, put b, put a again gives entries a, b, with a still at 0 holding
// the new processor.
void NODE_PROCESSOR_REGISTRY::processor_table::put(const std::string& a_name, std::shared_ptr<NODE_PROCESSOR> a_processor) {
    auto found = index_.find(a_name);
    if (found != index_.end()) {
        entries_[found->second].second = std::move(a_processor);
    } else {
        index_.emplace(a_name, entries_.size());
        entries_.emplace_back(a_name, std::move(a_processor));
    }
}

// Linear scan that compares pointer identity only; a different processor under the same name is
// not held.
bool NODE_PROCESSOR_REGISTRY::processor_table::holds(const NODE_PROCESSOR* a_processor) const {
    for (const auto& e : entries_) {
        if (e.second.get() == a_processor) return true;
    }
    return false;
}

// An empty or unknown name breaks a precondition instead of returning null. The copy comes from
// the prototype's virtual copy, and make then runs on that copy.
std::unique_ptr<NODE_PROCESSOR> NODE_PROCESSOR_REGISTRY::processor(const std::string& a_name) const {
    support::require(!a_name.empty(), "name_not_empty");
    support::require(has_processor(a_name), "element_exists");
    std::unique_ptr<NODE_PROCESSOR> result = processor_registry().item(a_name)->copy();
    result->make();
    support::ensure(result != nullptr, "result_exists");
    return result;
}

// Works only after set_city_factory; support::attached checks the factory under the name
// city_factory.
CITY* NODE_PROCESSOR_REGISTRY::city() const {
    return support::attached(city_factory_, "city_factory").city();
}

bool NODE_PROCESSOR_REGISTRY::processor_registered(const NODE_PROCESSOR* a_processor) const {
    return processor_registry().holds(a_processor);
}

void NODE_PROCESSOR_REGISTRY::register_processor(std::shared_ptr<NODE_PROCESSOR> a_processor) {
    support::require(a_processor != nullptr, "processor_exists");
    // Refuses the very same processor twice. A different processor whose name is already taken
    // replaces the old prototype in place through put.
    support::require(!processor_registered(a_processor.get()), "not_registered");
    const NODE_PROCESSOR* given = a_processor.get();
    // The pointer and the key are read before the move into put, because a_processor is empty
    // afterwards.
    const std::string key = a_processor->name();
    processor_registry().put(key, std::move(a_processor));
    support::ensure(processor_registered(given), "registered");
}

void NODE_PROCESSOR_REGISTRY::register_allowed_subnode(const std::string& a_parent, const std::string& a_child) {
    // operator[] makes an empty list for a new parent. A child given twice is appended twice, not
    // merged.
    allowed_subnode_registry()[a_parent].push_back(a_child);
}

bool NODE_PROCESSOR_REGISTRY::has_processor(const std::string& a_name) const {
    // An empty name is a contract failure, not a false result.
    support::require(!a_name.empty(), "name_not_empty");
    return processor_registry().has(a_name);
}

NODE_PROCESSOR_REGISTRY::processor_table& NODE_PROCESSOR_REGISTRY::processor_registry() {
    // Static initialisation runs once. A later prototype whose name() repeats an earlier one would
    // replace it under that name.
    static processor_table table = [] {
        processor_table t;
        for (auto p : {new_prototype<CITY_NODE_PROCESSOR>(), new_prototype<PLACES_NODE_PROCESSOR>(),
                       new_prototype<PLACE_NODE_PROCESSOR>(), new_prototype<LINES_NODE_PROCESSOR>(),
                       new_prototype<LINE_NODE_PROCESSOR>(), new_prototype<POINT_NODE_PROCESSOR>(),
                       new_prototype<STATION_NODE_PROCESSOR>(), new_prototype<LINK_NODE_PROCESSOR>(),
                       new_prototype<DESCRIPTION_NODE_PROCESSOR>()}) {
            t.put(p->name(), p);
        }
        return t;
    }();
    // Checked on every call, not only on the one that builds the table.
    support::ensure(table.count() > 0, "result_not_empty");
    return table;
}

NODE_PROCESSOR_REGISTRY::subnode_table& NODE_PROCESSOR_REGISTRY::allowed_subnode_registry() {
    static subnode_table table = [] {
        // 100 is only a bucket hint. point has an explicitly empty list, while station and
        // description get no row here.
        subnode_table t(100);
        t["city"] = {"places", "lines"};
        t["places"] = {"place", "station"};
        t["place"] = {"point", "description"};
        t["point"] = {};
        t["line"] = {"link"};
        t["lines"] = {"line"};
        t["link"] = {"point"};
        return t;
    }();
    return table;
}

}  // namespace nestseek
