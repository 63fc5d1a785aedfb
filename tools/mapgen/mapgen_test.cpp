/*
 * Checks that generate_map reproduces the map files committed under data/ byte for byte, that the
 * same settings give the same output while a changed seed gives a different one, and that a 2 by 2
 * grid is rejected.
 */
#include "tools/mapgen/mapgen.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include "support/test_paths.hpp"

namespace {

using support::source_dir;

// Reads the whole file in binary mode so bytes compare exactly; a missing file gives an empty
// string, which the ASSERT_FALSE checks catch.
std::string shipped(const std::string& name) {
    const std::string root = source_dir();
    std::ifstream in(root + "/data/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Mapgen, RegeneratingGivesTheCommittedBytes) {
    const std::string little = shipped("harbor_little_city.xml");
    const std::string big = shipped("harbor_big_city.xml");
    ASSERT_FALSE(little.empty());
    ASSERT_FALSE(big.empty());
    EXPECT_TRUE(mapgen::generate_map(mapgen::little_map()) == little) << "run: mapgen shipped data";
    EXPECT_TRUE(mapgen::generate_map(mapgen::big_map()) == big) << "run: mapgen shipped data";
}

TEST(Mapgen, SameSettingsSameBytesOtherSeedOtherMap) {
    mapgen::map_settings s = mapgen::grid_map(10, 8);
    const std::string a = mapgen::generate_map(s);
    EXPECT_EQ(a, mapgen::generate_map(s));
    // Only the seed changes here, so any difference comes from the random sequence.
    s.seed += 1;
    EXPECT_NE(a, mapgen::generate_map(s));
    EXPECT_THROW(mapgen::generate_map(mapgen::grid_map(2, 2)), std::invalid_argument);
}
