// XML_INPUT_FILE_PARSER owns one map file: its name, the document tree
// read from it and any error. CITY_PARSER adds the processing: the root
// element's processor builds the city through the caller's CITY_FACTORY.
//
// Call order: make_with_factory, (displayer factory, adapt_xml_registry),
// set_file_name, set_working_directory, parse, can_process, process, city.
// set_working_directory is optional: picture names in the map are resolved
// against base_directory (the map file's directory) either way.
#pragma once

#include "maploader/error_constants.hpp"
#include "maploader/node_processor_registry.hpp"
#include "maploader/xml_document.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nestseek {

class XML_INPUT_FILE_PARSER : public PARSE_ERROR_CONSTANTS {
public:
    ~XML_INPUT_FILE_PARSER() override = default;
    XML_INPUT_FILE_PARSER(const XML_INPUT_FILE_PARSER&) = delete;
    XML_INPUT_FILE_PARSER& operator=(const XML_INPUT_FILE_PARSER&) = delete;

    const XML_DOCUMENT& xml_document() const;
    const XML_ELEMENT& root_element() const;
    bool has_file_name() const { return file_name().has_value() && !file_name()->empty(); }
    virtual bool can_process() const = 0;

    // The file must exist; one that cannot be read is reported by parse.
    void set_file_name(const std::string& a_name);
    // The program's working directory becomes the map file's directory.
    void set_working_directory();
    void parse();
    virtual void process() = 0;

    bool is_parsed() const { return is_parsed_; }
    bool has_error() const override;
    std::string error_description() const override;

    // The absolute directory of the map file (set by set_file_name).
    const std::string& base_directory() const { return base_directory_; }
    // Limits of the XML reader, for callers that need others.
    void set_xml_limits(const xml_limits& a_limits) { limits_ = a_limits; }

    void check_invariant() const;

protected:
    XML_INPUT_FILE_PARSER() = default;
    void set_parsed(bool a_value) { is_parsed_ = a_value; }

private:
    std::shared_ptr<XML_DOCUMENT> document_;
    std::string absolute_file_name_;
    std::string base_directory_;
    std::string xml_error_;
    xml_limits limits_;
    bool xml_failed_ = false;
    bool is_parsed_ = false;
};

class CITY_PARSER : public XML_INPUT_FILE_PARSER, public NODE_PROCESSOR_REGISTRY {
public:
    // make_with_factory: every prototype registered now gets the factory.
    explicit CITY_PARSER(CITY_FACTORY* a_factory);

    // Parsed, and the root element is "city" (whose processor is known).
    bool can_process() const override;
    void process() override;

    using NODE_PROCESSOR_REGISTRY::city;
    using XML_INPUT_FILE_PARSER::has_error;
};

}  // namespace nestseek
