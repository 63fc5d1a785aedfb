// MOVE: one move of Rowfall; only the column x is set by the program.
#pragma once

namespace rowfall {

struct MOVE {
    bool valid = false;
    int x = 0;  // column, 0 = leftmost
    int y = 0;

    MOVE() = default;
    // make
    explicit MOVE(int column) : x(column) {}

    friend bool operator==(const MOVE&, const MOVE&) = default;
};

}  // namespace rowfall
