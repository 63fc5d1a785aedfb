// NODE_PROCESSOR_REGISTRY: the two tables that drive the map loader, shared
// by the whole program and made on first use: the prototype processor for
// each element name, and the child element names each element may hold.
// Also carries the city factory through which processors build the city.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace nestseek {

class CITY;
class CITY_FACTORY;
class NODE_PROCESSOR;

class NODE_PROCESSOR_REGISTRY {
public:
    // Prototypes by element name; iteration in the order names came in.
    class processor_table {
    public:
        bool has(const std::string& a_name) const { return index_.count(a_name) != 0; }
        const std::shared_ptr<NODE_PROCESSOR>& item(const std::string& a_name) const;
        void put(const std::string& a_name, std::shared_ptr<NODE_PROCESSOR> a_processor);
        std::size_t count() const { return entries_.size(); }
        bool holds(const NODE_PROCESSOR* a_processor) const;
        const std::vector<std::pair<std::string, std::shared_ptr<NODE_PROCESSOR>>>& entries() const {
            return entries_;
        }

    private:
        std::vector<std::pair<std::string, std::shared_ptr<NODE_PROCESSOR>>> entries_;
        std::unordered_map<std::string, std::size_t> index_;
    };
    using subnode_table = std::unordered_map<std::string, std::vector<std::string>>;

    virtual ~NODE_PROCESSOR_REGISTRY() = default;

    // A fresh copy of the prototype registered under the name.
    std::unique_ptr<NODE_PROCESSOR> processor(const std::string& a_name) const;
    // The city of city_factory.
    CITY* city() const;
    CITY_FACTORY* city_factory() const { return city_factory_; }
    void set_city_factory(CITY_FACTORY* a_factory) { city_factory_ = a_factory; }

    bool processor_registered(const NODE_PROCESSOR* a_processor) const;
    void register_processor(std::shared_ptr<NODE_PROCESSOR> a_processor);
    void register_allowed_subnode(const std::string& a_parent, const std::string& a_child);
    bool has_processor(const std::string& a_name) const;

    static processor_table& processor_registry();
    static subnode_table& allowed_subnode_registry();

protected:
    NODE_PROCESSOR_REGISTRY() = default;
    NODE_PROCESSOR_REGISTRY(const NODE_PROCESSOR_REGISTRY&) = default;
    NODE_PROCESSOR_REGISTRY& operator=(const NODE_PROCESSOR_REGISTRY&) = default;

private:
    // The caller's factory; only referred to.
    CITY_FACTORY* city_factory_ = nullptr;
};

}  // namespace nestseek
