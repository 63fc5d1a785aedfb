// DISPLAYER_ACCESSOR: typed access from a model element to its concrete
// displayer. Each setter takes an element that has a displayer and keeps
// that displayer under its concrete class (an untagged check fails when
// it is of another class). Non-owning: the element owns its displayer.
#pragma once

namespace nestseek {

class CITY;
class CITY_DISPLAYER;
class LINE;
class LINE_DISPLAYER;
class LINK;
class LINK_DISPLAYER;
class PLACE;
class PLACE_DISPLAYER;

class DISPLAYER_ACCESSOR {
public:
    virtual ~DISPLAYER_ACCESSOR();

    CITY_DISPLAYER* city_displayer() const { return city_displayer_; }
    PLACE_DISPLAYER* place_displayer() const { return place_displayer_; }
    LINK_DISPLAYER* link_displayer() const { return link_displayer_; }
    LINE_DISPLAYER* line_displayer() const { return line_displayer_; }

    void set_city_displayer(const CITY* a_city);
    void set_place_displayer(const PLACE* a_place);
    void set_link_displayer(const LINK* a_link);
    void set_line_displayer(const LINE* a_line);

private:
    CITY_DISPLAYER* city_displayer_ = nullptr;
    PLACE_DISPLAYER* place_displayer_ = nullptr;
    LINK_DISPLAYER* link_displayer_ = nullptr;
    LINE_DISPLAYER* line_displayer_ = nullptr;
};

}  // namespace nestseek
