// Test helpers: map files in a private temporary folder and one call that
// runs the loader in the controller's order.
#pragma once

#include "maploader/city_parser.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/displayer_factory.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace maploader_test {

class temp_folder {
public:
    temp_folder() {
        // The counter is shared by all instances in this process, so folders made in one run get
        // distinct names such as maploader_<pid>_1, then maploader_<pid>_2.
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("maploader_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(path_);
    }
    ~temp_folder() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string write(const std::string& name, const std::string& content) const {
        const auto p = path_ / name;
        // Binary mode writes the content byte for byte, and the temporary stream closes and
        // flushes before the path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

private:
    std::filesystem::path path_;
};

struct load_result {
    bool can_process = false;
    bool has_error = false;
    int error_code = 0;
    std::string message;
    // The factory's city, also when an error stopped the processing.
    std::shared_ptr<nestseek::CITY> city;
};

// Before parsing, `prepare` may register more (the display adaptor).
inline load_result load_map(const std::string& file,
                            std::shared_ptr<nestseek::DISPLAYER_FACTORY> displayers = nullptr,
                            const std::function<void(nestseek::CITY_PARSER&)>& prepare = {}) {
    nestseek::CITY_FACTORY factory;
    nestseek::CITY_PARSER parser(&factory);
    factory.set_displayer_factory(std::move(displayers));
    // prepare runs before set_file_name and parse, so anything it registers is seen by the parse.
    if (prepare) prepare(parser);
    parser.set_file_name(file);
    parser.parse();
    load_result r;
    r.can_process = parser.can_process();
    // Processing follows the loader's order and runs only after a clean parse. Unlike
    // load_map_city, the flags, the code and any built city are all reported, so tests can inspect
    // partial results.
    if (r.can_process && !parser.has_error()) parser.process();
    r.has_error = parser.has_error();
    r.error_code = parser.error_code();
    if (r.has_error) r.message = parser.error_description();
    if (factory.has_city()) r.city = factory.shared_city();
    return r;
}

}  // namespace maploader_test
