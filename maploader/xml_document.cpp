/*
 * Builds a read-only element tree from an input stream with expat. parse_xml reads the stream in
 * 64 KiB chunks straight into expat's own buffer, and expat calls back into xml_tree_builder. The
 * builder appends each new element to the document's flat list, links it under the element still
 * open, and collects character data into that open element. It keeps the stack of open elements.
 * When depth or element count passes its limit, it records a positioned reason and stops expat,
 * and parse_xml then prefers that reason over expat's own error text.
 */
#include "maploader/xml_document.hpp"

#include "support/contracts.hpp"

#include <expat.h>

#include <sstream>

namespace nestseek {

// Linear scan over the attributes in document order; expat already rejects a repeated name, so at
// most one entry can match.
bool XML_ELEMENT::has_attribute(const std::string& a_name) const {
    for (const attribute& a : attributes_) {
        if (a.first == a_name) return true;
    }
    return false;
}

// Same scan as has_attribute; an absent name fails the "has_attribute" precondition instead of
// answering a value.
const std::string& XML_ELEMENT::attribute_value(const std::string& a_name) const {
    for (const attribute& a : attributes_) {
        if (a.first == a_name) return a.second;
    }
    support::require(false, "has_attribute");
    return name_;  // not reached
}

// An element that never received character data holds no text, so callers check has_text first;
// whitespace between child tags does count as text.
const std::string& XML_ELEMENT::text() const {
    support::require(text_.has_value(), "has_text");
    return *text_;
}

const XML_ELEMENT& XML_ELEMENT::child(std::size_t i) const {
    support::require(i < children_.size(), "valid_index");
    return *children_[i];
}

// The front of elements_ is the root because the first start event makes the first push.
const XML_ELEMENT& XML_DOCUMENT::root_element() const {
    support::require(has_root(), "has_root");
    return *elements_.front();
}

// Receives expat's events and grows the tree; stops the parser when a
// limit is passed, leaving its own reason for the error description.
class xml_tree_builder {
public:
    xml_tree_builder(XML_Parser parser, const xml_limits& limits)
        : parser_(parser), limits_(limits), document_(std::make_shared<XML_DOCUMENT>()) {}

    static void XMLCALL on_start(void* self, const XML_Char* name, const XML_Char** atts) {
        static_cast<xml_tree_builder*>(self)->start(name, atts);
    }
    // Each end event closes the innermost open element, popping the stack that start pushed.
    static void XMLCALL on_end(void* self, const XML_Char*) { static_cast<xml_tree_builder*>(self)->open_.pop_back(); }
    static void XMLCALL on_text(void* self, const XML_Char* s, int len) {
        auto* b = static_cast<xml_tree_builder*>(self);
        // Character data with no open element has nowhere to go and is dropped.
        if (b->open_.empty()) return;
        std::optional<std::string>& text = b->open_.back()->text_;
        // text_ stays empty until the first piece arrives; expat may split one run into several
        // pieces (around CDATA or references), and each is appended so the element ends up with
        // the joined text.
        if (!text) text.emplace();
        text->append(s, static_cast<std::size_t>(len));
    }
    // Any external entity or external DTD subset: refused, never read.
    static int XMLCALL on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                          const XML_Char*) {
        // Returning an error status makes expat fail the whole parse at the reference.
        return XML_STATUS_ERROR;
    }

    // Stops at the start tag being read; the reason names the limit.
    void stop(std::string reason) {
        // Only the first reason is kept, so a later stop cannot overwrite the position of the
        // limit hit first; expat's column is zero-based, hence the +1.
        if (limit_reason_.empty()) {
            limit_reason_ = "Line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ", column " +
                            std::to_string(XML_GetCurrentColumnNumber(parser_) + 1) + ": " + std::move(reason);
        }
        // XML_FALSE makes the stop final, so the XML_ParseBuffer call in progress returns an error
        // and parse_xml takes the recorded reason.
        XML_StopParser(parser_, XML_FALSE);
    }

    const std::string& limit_reason() const { return limit_reason_; }
    std::shared_ptr<XML_DOCUMENT> document() const { return document_; }

private:
    void start(const XML_Char* name, const XML_Char** atts) {
        // Once a limit has been recorded, any further start event adds nothing.
        if (!limit_reason_.empty()) return;
        // The check runs before pushing, so with the default cap of 64 the 64 open elements are
        // allowed and the 65th start tag stops the parse.
        if (open_.size() >= limits_.max_depth) {
            stop("elements nested deeper than " + std::to_string(limits_.max_depth) + " levels");
            return;
        }
        // Same counting rule: with max_elements 3, three elements are built and the fourth start
        // tag stops.
        if (document_->elements_.size() >= limits_.max_elements) {
            stop("more than " + std::to_string(limits_.max_elements) + " elements");
            return;
        }
        auto element = std::make_unique<XML_ELEMENT>(name);
        // expat passes attributes as a null-terminated array of name, value pairs, so the loop
        // steps by two.
        for (const XML_Char** a = atts; a[0] != nullptr; a += 2) element->attributes_.emplace_back(a[0], a[1]);
        XML_ELEMENT* e = element.get();
        // The document owns the element; the parent's children and the open stack only hold raw
        // pointers into that list.
        document_->elements_.push_back(std::move(element));
        if (!open_.empty()) open_.back()->children_.push_back(e);
        open_.push_back(e);
    }

    XML_Parser parser_;
    xml_limits limits_;
    std::shared_ptr<XML_DOCUMENT> document_;
    std::vector<XML_ELEMENT*> open_;
    std::string limit_reason_;
};

namespace {

struct parser_deleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

std::string position_text(XML_Parser p) {
    return "Line " + std::to_string(XML_GetCurrentLineNumber(p)) + ", column " +
           std::to_string(XML_GetCurrentColumnNumber(p) + 1) + ": ";
}

}  // namespace

xml_parse_result parse_xml(std::istream& input, const xml_limits& limits) {
    // The unique_ptr frees the parser on every return path, including the early size-limit return.
    std::unique_ptr<XML_ParserStruct, parser_deleter> owner(XML_ParserCreate(nullptr));
    XML_Parser p = owner.get();
    support::check(p != nullptr, "parser_created");
    xml_tree_builder builder(p, limits);
    // The builder lives on this stack frame for the whole parse, so the user-data pointer stays
    // valid for every callback.
    XML_SetUserData(p, &builder);
    XML_SetElementHandler(p, &xml_tree_builder::on_start, &xml_tree_builder::on_end);
    XML_SetCharacterDataHandler(p, &xml_tree_builder::on_text);
    // Parameter entities and an external DTD subset go through the refusing
    // handler too, so every external reference fails the document.
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_ALWAYS);
    XML_SetExternalEntityRefHandler(p, &xml_tree_builder::on_external_entity);

    xml_parse_result result;
    constexpr std::size_t chunk = 64 * 1024;
    std::size_t total = 0;
    bool ok = true;
    for (;;) {
        // Reading directly into expat's buffer avoids a separate copy.
        void* buffer = XML_GetBuffer(p, static_cast<int>(chunk));
        support::check(buffer != nullptr, "buffer");
        input.read(static_cast<char*>(buffer), static_cast<std::streamsize>(chunk));
        const std::size_t got = static_cast<std::size_t>(input.gcount());
        total += got;
        if (total > limits.max_input_bytes) {
            result.error = "Line 1, column 1: file larger than " + std::to_string(limits.max_input_bytes) + " bytes";
            return result;
        }
        // A short read marks the end. For example, a stream of exactly 65 536 bytes fills the
        // first chunk, the next read gets 0, and that empty chunk is passed as final.
        const bool last = got < chunk;
        if (XML_ParseBuffer(p, static_cast<int>(got), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        if (last) break;
    }
    if (!ok) {
        const std::string& reason = builder.limit_reason();
        // A limit stop leaves its own reason; otherwise the text is built from expat's current
        // position and error code.
        result.error = reason.empty() ? position_text(p) + XML_ErrorString(XML_GetErrorCode(p)) : reason;
        return result;
    }
    result.document = builder.document();
    result.well_formed = result.document->has_root();
    // A parse that built no element keeps its document but is not well-formed.
    if (!result.well_formed) result.error = "Line 1, column 1: no element found";
    return result;
}

xml_parse_result parse_xml_text(const std::string& text, const xml_limits& limits) {
    // Wraps the string so it goes through the same chunked path and limits.
    std::istringstream in(text);
    return parse_xml(in, limits);
}

}  // namespace nestseek
