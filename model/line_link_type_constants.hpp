// LINE_LINK_TYPE_CONSTANTS: the seven link type texts and the questions
// about a type. Types are plain texts compared by value, case-sensitive.
// Each constant is one shared object for the whole program.
#pragma once

#include <string>

namespace nestseek {

class LINE_LINK_TYPE_CONSTANTS {
public:
    static bool is_valid_type(const std::string& a_type);
    static bool is_walking(const std::string& a_type);
    static bool is_bus(const std::string& a_type);
    static bool is_public_transport(const std::string& a_type);

    static const std::string& rail_type();
    static const std::string& bus_type();
    static const std::string& metro_type();
    static const std::string& tram_type();
    static const std::string& street_type();
    static const std::string& taxi_type();
    static const std::string& walking_type();
};

}  // namespace nestseek
