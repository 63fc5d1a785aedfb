/*
 * Checks the XML reader end to end through parse_xml_text: the shape of a parsed tree, the exact
 * positioned error messages, the refusal of every kind of external reference, expat's
 * amplification guard, and the depth, element-count and byte limits.
 */
#include "maploader/xml_document.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace nestseek;

TEST(XmlDocument, TreeKeepsNamesAttributesTextAndChildren) {
    const auto r = parse_xml_text(
        "<?xml version='1.0'?>\n<!-- head -->\n"
        "<city name='Harbor &amp; Sons' b=\"2\" a=\"1\">\n"
        "  <places><?pi x?><place name='K&#xF6;ln'/>text<!-- c --><place name='B'/></places>\n"
        "  <description>  one <![CDATA[<two>]]>\n three </description>\n"
        "</city>");
    ASSERT_TRUE(r.well_formed) << r.error;
    const XML_ELEMENT& root = r.document->root_element();
    EXPECT_EQ(root.name(), "city");
    // Three attributes are kept in document order (name, b, a), not sorted.
    ASSERT_EQ(root.attributes().size(), 3u);
    EXPECT_EQ(root.attributes()[0].first, "name");
    EXPECT_EQ(root.attributes()[1].first, "b");
    // The &amp; reference is decoded in the stored value.
    EXPECT_EQ(root.attribute_value("name"), "Harbor & Sons");
    EXPECT_TRUE(root.has_attribute("a"));
    EXPECT_FALSE(root.has_attribute("c"));
    ASSERT_EQ(root.child_count(), 2u);
    const XML_ELEMENT& places = root.child(0);
    ASSERT_EQ(places.child_count(), 2u);
    // The character reference &#xF6; is stored as its two UTF-8 bytes.
    EXPECT_EQ(places.child(0).attribute_value("name"), "K\xC3\xB6ln");
    EXPECT_FALSE(places.child(0).has_text());
    // The processing instruction and the comment add nothing; only "text" between the two place
    // elements is collected.
    EXPECT_EQ(places.text(), "text");
    // The pieces around the CDATA section join into one string, leading and trailing spaces kept.
    EXPECT_EQ(root.child(1).text(), "  one <two>\n three ");
    // Five elements: city, places, two place elements and description.
    EXPECT_EQ(r.document->element_count(), 5u);
}

TEST(XmlDocument, MalformedDocumentsGiveLineColumnAndExpatText) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"<city>\n  <places>\n</city>", "Line 3, column 3: mismatched tag"},
        {"", "Line 1, column 1: no element found"},
        {"<a></a><b/>", "Line 1, column 8: junk after document element"},
        {"<a x='1' x='2'/>", "Line 1, column 10: duplicate attribute"},
        {"<a>&undefined;</a>", "Line 1, column 4: undefined entity"},
    };
    for (const auto& [text, error] : rows) {
        const auto r = parse_xml_text(text);
        EXPECT_FALSE(r.well_formed) << text;
        // A failed parse hands out no document.
        EXPECT_EQ(r.document, nullptr);
        EXPECT_EQ(r.error, error) << text;
    }
}

namespace {

// A file the parser must never show.
class secret_file : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps the directory apart from runs in other processes.
        dir_ = std::filesystem::temp_directory_path() / ("xml_secret_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        secret_ = dir_ / "secret.txt";
        std::ofstream(secret_) << "TOPSECRET";
        // The DTD declares leak with the secret text, so any reading of it would show up in the
        // tree.
        std::ofstream(dir_ / "evil.dtd") << "<!ENTITY leak \"TOPSECRET\">";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Builds a file URI for a name inside the fixture directory.
    std::string uri(const std::string& name) const { return "file://" + (dir_ / name).string(); }

    std::filesystem::path dir_;
    std::filesystem::path secret_;
};

bool tree_mentions(const xml_parse_result& r, const std::string& word) {
    // No document means nothing could have been read.
    if (!r.document) return false;
    // Walks with an explicit stack instead of recursion, checking each element's text and
    // attribute values.
    std::vector<const XML_ELEMENT*> todo{&r.document->root_element()};
    while (!todo.empty()) {
        const XML_ELEMENT* e = todo.back();
        todo.pop_back();
        if (e->has_text() && e->text().find(word) != std::string::npos) return true;
        for (const auto& a : e->attributes()) {
            if (a.second.find(word) != std::string::npos) return true;
        }
        for (const XML_ELEMENT* c : e->children()) todo.push_back(c);
    }
    return false;
}

}  // namespace

TEST_F(secret_file, ExternalEntitiesAndDtdsAreRefused) {
    // Cases: a SYSTEM entity used in content and in an attribute, an external DTD subset with and
    // without use of its entity, a parameter entity pulling in the DTD, and a PUBLIC identifier.
    const std::vector<std::string> documents = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + uri("secret.txt") + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + uri("secret.txt") + "\">]><r a=\"&x;\"/>",
        "<!DOCTYPE r SYSTEM \"" + uri("evil.dtd") + "\"><r>&leak;</r>",
        "<!DOCTYPE r SYSTEM \"" + uri("evil.dtd") + "\"><r/>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + uri("evil.dtd") + "\"> %p;]><r>&leak;</r>",
        "<!DOCTYPE r PUBLIC \"-//x//y\" \"" + uri("evil.dtd") + "\"><r/>",
    };
    for (const std::string& d : documents) {
        const auto r = parse_xml_text(d);
        EXPECT_FALSE(r.well_formed) << d;
        // The secret must show neither in the message nor anywhere in the tree.
        EXPECT_EQ(r.error.find("TOPSECRET"), std::string::npos);
        EXPECT_FALSE(tree_mentions(r, "TOPSECRET"));
    }
}

TEST(XmlDocument, EntityExpansionAttacksEndInAnError) {
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
    // Each level references the previous one ten times, so lol10 stands for 10^10 copies of "lol"
    // from an input of well under a kilobyte.
    for (int i = 1; i <= 10; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&lol" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><lolz>&lol10;</lolz>";
    const auto billion = parse_xml_text(laughs);
    EXPECT_FALSE(billion.well_formed);
    EXPECT_NE(billion.error.find("amplification"), std::string::npos) << billion.error;

    // 20 000 references to a 50 000-character entity would expand to 10^9 characters from roughly
    // 110 KB of input, far below the byte cap, so the refusal must come from expat.
    std::string quadratic = "<!DOCTYPE r [<!ENTITY a \"" + std::string(50000, 'a') + "\">]><r>";
    for (int i = 0; i < 20000; ++i) quadratic += "&a;";
    quadratic += "</r>";
    const auto q = parse_xml_text(quadratic);
    EXPECT_FALSE(q.well_formed);
    EXPECT_NE(q.error.find("amplification"), std::string::npos) << q.error;
}

TEST(XmlDocument, DepthElementAndSizeLimits) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    // Only 64 levels are built; the 65th "<a>" starts at offset 192, so at column 193.
    const auto r = parse_xml_text(deep);
    EXPECT_FALSE(r.well_formed);
    EXPECT_EQ(r.error, "Line 1, column 193: elements nested deeper than 64 levels");

    xml_limits few;
    few.max_elements = 3;
    // Exactly three elements stay within max_elements 3.
    EXPECT_TRUE(parse_xml_text("<a><b/><c/></a>", few).well_formed);
    const auto many = parse_xml_text("<a><b/><c/><d/></a>", few);
    EXPECT_FALSE(many.well_formed);
    // The fourth start tag, <d/>, begins at offset 11, so at column 12.
    EXPECT_EQ(many.error, "Line 1, column 12: more than 3 elements");

    xml_limits small;
    small.max_input_bytes = 10;
    // The 17-byte input passes the 10-byte cap on the first read, before any parsing.
    const auto big = parse_xml_text("<a>0123456789</a>", small);
    EXPECT_FALSE(big.well_formed);
    EXPECT_EQ(big.error, "Line 1, column 1: file larger than 10 bytes");

    // The format itself needs five levels: the default cap leaves room.
    EXPECT_TRUE(parse_xml_text("<a><b><c><d><e><f/></e></d></c></b></a>").well_formed);
}
