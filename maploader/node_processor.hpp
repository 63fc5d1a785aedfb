// NODE_PROCESSOR: the base of every element processor. A processor handles
// one element (its source): initialize checks the mandatory attributes and
// the child elements against the allowed-child table, process builds or
// configures model objects and runs the children's processors in document
// order. Errors go up to every enclosing processor; the first one stops all.
#pragma once

#include "maploader/error_constants.hpp"
#include "maploader/node_processor_registry.hpp"
#include "maploader/xml_document.hpp"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nestseek {

class CITY_ELEMENT;

// The value forms of map attributes, also used on their own.
namespace value_form {
// Blanks, optional sign, digits, blanks; nothing else.
bool is_integer(const std::string& a_value);
// Integer form, or a decimal number with optional fraction and exponent.
bool is_real(const std::string& a_value);
// Trimmed and lower-cased: "true" or "false".
bool is_boolean(const std::string& a_value);
// The integer value; values beyond 64 bits saturate. Needs is_integer.
std::int64_t integer_value(const std::string& a_value);
double real_value(const std::string& a_value);
// Lines trimmed, empty lines dropped, joined by single line feeds.
std::string normalised_text(const std::string& a_text);
}  // namespace value_form

class NODE_PROCESSOR : public NODE_PROCESSOR_REGISTRY, public PARSE_ERROR_CONSTANTS {
public:
    ~NODE_PROCESSOR() override = default;

    // A shallow copy of this processor (the registry then runs make on it).
    virtual std::unique_ptr<NODE_PROCESSOR> copy() const = 0;

    void make();

    virtual std::string name() const = 0;
    virtual const std::vector<std::string>& mandatory_attributes() const = 0;
    virtual void process() = 0;

    const std::string& attribute(const std::string& a_name) const;
    std::int64_t attribute_integer(const std::string& a_name) const;
    double attribute_double(const std::string& a_name) const;
    bool attribute_boolean(const std::string& a_name) const;
    std::string text() const;

    std::vector<std::string> allowed_subnode_types() const;
    std::size_t subnode_count() const { return subnodes_.size(); }
    bool has_subnodes() const { return !subnodes_.empty(); }
    const std::vector<const XML_ELEMENT*>& subnodes() const { return subnodes_; }

    bool has_source() const { return source_ != nullptr; }
    bool has_target() const { return target_ != nullptr; }
    bool has_parent() const { return parent_ != nullptr; }
    const XML_ELEMENT* source() const { return source_; }
    CITY_ELEMENT* target() const { return target_; }
    NODE_PROCESSOR* parent() const { return parent_; }

    bool has_attribute(const std::string& a_name) const;
    bool is_attribute_integer(const std::string& a_name) const;
    bool is_attribute_double(const std::string& a_name) const;
    bool is_attribute_boolean(const std::string& a_name) const;
    bool valid_source(const XML_ELEMENT* an_element) const;
    bool has_text() const;
    bool is_reset() const;

    void set_source(const XML_ELEMENT* an_element);
    void set_target(CITY_ELEMENT* a_target);
    void set_parent(NODE_PROCESSOR* a_parent);
    void reset();

    // Where relative file names of the map resolve (the map's directory);
    // handed down to the children like the city factory.
    const std::string& base_directory() const { return base_directory_; }
    void set_base_directory(const std::string& a_directory) { base_directory_ = a_directory; }

    // A child hands a value (a coordinate, a colour) up to its parent.
    void send_data(std::any a_value) { data_ = std::move(a_value); }
    const std::any& data() const { return data_; }

    // Records the error here and in every ancestor.
    void set_error(int a_code, slot_array a_slots) override;

    virtual void process_subnodes();
    void initialize();

    void check_invariant() const;

protected:
    NODE_PROCESSOR() = default;
    NODE_PROCESSOR(const NODE_PROCESSOR&) = default;
    NODE_PROCESSOR& operator=(const NODE_PROCESSOR&) = default;

    // The base child loop. Before each child, `more` may end the loop;
    // after each child processed without error, `after_child` sees it.
    template <class More, class After>
    void run_child_loop(More more, After after_child);

    // Common preconditions of process and process_subnodes.
    void require_processable() const;

private:
    const XML_ELEMENT* source_ = nullptr;
    CITY_ELEMENT* target_ = nullptr;
    NODE_PROCESSOR* parent_ = nullptr;
    std::any data_;
    std::vector<const XML_ELEMENT*> subnodes_;
    std::string base_directory_;
};

// The copy routine of a concrete processor.
template <class Derived, class Base = NODE_PROCESSOR>
class processor_kind : public Base {
public:
    std::unique_ptr<NODE_PROCESSOR> copy() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

template <class More, class After>
void NODE_PROCESSOR::run_child_loop(More more, After after_child) {
    require_processable();
    for (const XML_ELEMENT* child : subnodes_) {
        if (has_error() || !more()) break;
        const std::string& child_name = child->name();
        std::unique_ptr<NODE_PROCESSOR> child_processor;
        if (has_processor(child_name)) {
            child_processor = processor(child_name);
        } else {
            set_error(unknown_node_processor, make_slots({child_name, name()}));
        }
        if (has_error()) break;
        child_processor->set_source(child);
        child_processor->set_parent(this);
        child_processor->set_city_factory(city_factory());
        child_processor->set_base_directory(base_directory_);
        if (has_target()) child_processor->set_target(target());
        if (child_processor->has_error()) {
            set_error(child_processor->error_code(), child_processor->slots());
        } else {
            data_.reset();
            child_processor->process();
            if (!has_error()) after_child(*child_processor);
        }
    }
}

}  // namespace nestseek
