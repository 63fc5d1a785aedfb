// A small read-only XML document tree built with expat: element names,
// attributes in document order, the character data directly under an
// element and its child elements. The document owns every element in one
// flat list, so neither building nor dropping a deep tree recurses.
//
// Reading is closed to the outside world: no external entity and no
// external DTD is ever read (a reference to one is a parse error), expat's
// amplification limits stay on, and nesting depth, element count and input
// size are capped.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nestseek {

class XML_ELEMENT {
public:
    using attribute = std::pair<std::string, std::string>;

    explicit XML_ELEMENT(std::string a_name) : name_(std::move(a_name)) {}

    const std::string& name() const { return name_; }

    bool has_attribute(const std::string& a_name) const;
    // The value of the attribute, which must be present.
    const std::string& attribute_value(const std::string& a_name) const;
    const std::vector<attribute>& attributes() const { return attributes_; }

    // Character data directly under this element (all pieces joined).
    bool has_text() const { return text_.has_value(); }
    const std::string& text() const;

    // Child elements only, in document order.
    const std::vector<const XML_ELEMENT*>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    const XML_ELEMENT& child(std::size_t i) const;

private:
    friend class xml_tree_builder;
    std::string name_;
    std::vector<attribute> attributes_;
    std::optional<std::string> text_;
    std::vector<const XML_ELEMENT*> children_;
};

class XML_DOCUMENT {
public:
    XML_DOCUMENT() = default;
    XML_DOCUMENT(const XML_DOCUMENT&) = delete;
    XML_DOCUMENT& operator=(const XML_DOCUMENT&) = delete;

    bool has_root() const { return !elements_.empty(); }
    const XML_ELEMENT& root_element() const;
    std::size_t element_count() const { return elements_.size(); }

private:
    friend class xml_tree_builder;
    // The root first, then every element in document order.
    std::vector<std::unique_ptr<XML_ELEMENT>> elements_;
};

struct xml_limits {
    std::size_t max_depth = 64;
    std::size_t max_elements = 2'000'000;
    std::size_t max_input_bytes = 64u * 1024u * 1024u;
};

// The outcome of reading one document: a tree when it was well-formed,
// else a description "Line L, column C: <expat's text>" (columns from 1).
struct xml_parse_result {
    std::shared_ptr<XML_DOCUMENT> document;
    bool well_formed = false;
    std::string error;
};

xml_parse_result parse_xml(std::istream& input, const xml_limits& limits = {});
xml_parse_result parse_xml_text(const std::string& text, const xml_limits& limits = {});

}  // namespace nestseek
