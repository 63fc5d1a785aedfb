/*
 * Reads an XML map file into a document, then hands the root element to a registered node
 * processor that builds the city through a CITY_FACTORY. XML_INPUT_FILE_PARSER keeps the file
 * name, the parsed document and two kinds of error: numbered errors with slots, and the XML
 * parser's own message. Calls go set_file_name, then parse, then CITY_PARSER::process once
 * can_process holds. Setting a new file name clears the parsed flag, so a document from an older
 * file is never used.
 */
#include "maploader/city_parser.hpp"

#include "maploader/node_processor.hpp"
#include "support/contracts.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace nestseek {

namespace fs = std::filesystem;

const XML_DOCUMENT& XML_INPUT_FILE_PARSER::xml_document() const {
    support::require(is_parsed_, "parsed");
    support::ensure(document_ != nullptr, "result_exists");
    return *document_;
}

const XML_ELEMENT& XML_INPUT_FILE_PARSER::root_element() const {
    support::require(is_parsed_, "parsed");
    return xml_document().root_element();
}

void XML_INPUT_FILE_PARSER::set_file_name(const std::string& a_name) {
    std::error_code ec;
    support::require(!a_name.empty() && fs::exists(a_name, ec), "file_exists");
    set_error_file_name(a_name);
    // Kept absolute so that moving the working directory later does not
    // change which file is read.
    const fs::path absolute = fs::absolute(a_name, ec);
    // If the path cannot be made absolute, the name is kept as given; otherwise lexically_normal
    // folds "." and ".." steps, so "maps/../data/x.xml" becomes ".../data/x.xml".
    absolute_file_name_ = ec ? a_name : absolute.lexically_normal().string();
    // process passes this folder to the root processor, and set_working_directory changes into it.
    base_directory_ = fs::path(absolute_file_name_).parent_path().string();
    is_parsed_ = false;
    support::ensure(has_file_name(), "file_name_set");
    support::ensure(!is_parsed_, "not_parsed");
}

void XML_INPUT_FILE_PARSER::set_working_directory() {
    support::require(has_file_name(), "file_name_set");
    fs::current_path(base_directory_);
}

void XML_INPUT_FILE_PARSER::parse() {
    support::require(has_file_name(), "file_name_set");
    // Errors from an earlier parse are cleared, so parsing again starts with no error.
    PARSE_ERROR_CONSTANTS::set_error(0, make_slots());
    xml_failed_ = false;
    xml_error_.clear();
    document_.reset();
    is_parsed_ = false;
    std::ifstream in(absolute_file_name_, std::ios::binary);
    std::error_code ec;
    // A directory can sometimes be opened as a stream, so it is checked for separately and
    // reported as unreadable.
    if (!in.is_open() || fs::is_directory(absolute_file_name_, ec)) {
        set_error(file_not_readable, make_slots({fs::path(*file_name()).filename().string()}));
        return;
    }
    xml_parse_result result = parse_xml(in, limits_);
    // A read failure during parsing counts as an unreadable file, not as bad XML.
    if (in.bad()) {
        set_error(file_not_readable, make_slots({fs::path(*file_name()).filename().string()}));
        return;
    }
    // Bad XML leaves the error code at 0; has_error still reports it through xml_failed_.
    if (!result.well_formed) {
        xml_failed_ = true;
        xml_error_ = result.error;
    } else {
        document_ = result.document;
    }
    if (!has_error()) is_parsed_ = true;
    support::ensure(has_error() || is_parsed_, "parsed_if_no_error");
}

bool XML_INPUT_FILE_PARSER::has_error() const {
    return error_code() > 0 || xml_failed_;
}

std::string XML_INPUT_FILE_PARSER::error_description() const {
    support::require(has_error(), "has_error");
    // A code of 0 or less means the only error came from the XML parser, so its own message is
    // used.
    std::string result = error_code() <= 0 ? xml_error_ : full_message();
    support::ensure(!result.empty(), "result_not_empty");
    return result;
}

void XML_INPUT_FILE_PARSER::check_invariant() const {
    support::invariant(!is_parsed_ || has_file_name(), "parsed_constraint");
    check_error_invariant();
}

CITY_PARSER::CITY_PARSER(CITY_FACTORY* a_factory) {
    support::require(a_factory != nullptr, "a_city_factory_exists");
    // Every registered processor gets the same factory before any of them is used.
    for (const auto& entry : processor_registry().entries()) entry.second->set_city_factory(a_factory);
}

bool CITY_PARSER::can_process() const {
    // Only the city element can start a city; another registered element
    // at the root would work on a city that was never built.
    return is_parsed() && has_processor(root_element().name()) && root_element().name() == "city";
}

void CITY_PARSER::process() {
    support::require(can_process(), "processing_ready");
    std::unique_ptr<NODE_PROCESSOR> root = processor(root_element().name());
    root->set_source(&root_element());
    // An error raised when the source is set stops the build before process is called, and clears
    // the parsed flag.
    if (root->has_error()) {
        set_error(root->error_code(), root->slots());
        set_parsed(false);
    }
    if (!has_error()) {
        root->set_base_directory(base_directory());
        root->process();
        if (root->has_error()) {
            set_error(root->error_code(), root->slots());
            set_parsed(false);
        }
    }
    // The factory is taken back from the root processor even after an error.
    set_city_factory(root->city_factory());
}

}  // namespace nestseek
