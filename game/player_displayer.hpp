// PLAYER_DISPLAYER shows one player: its picture centred on its place, the
// red turn marker, the marks on the places a human player can reach, the
// black defeat circle, and the texts of its information box. The agent's
// ESTATE_AGENT_DISPLAYER adds the hidden agent and the move log.
//
// The displayers decide what is shown where; the drawing itself goes
// through PLAYER_FIGURES, made per player by a PLAYER_FIGURES_FACTORY. The
// map's factory lives with the map drawing (game/map); without a factory
// nothing is drawn, so the rules run without a screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace nestseek {

class ESTATE_AGENT;
class PLACE;
class PLAYER;

// What a player displayer draws with. Places are given, positions are the
// drawing's business.
class PLAYER_FIGURES {
public:
    virtual ~PLAYER_FIGURES();

    // The picture centred on the place, put on the map (made at creation).
    virtual void show_picture(const PLACE& a_place) = 0;
    // Moves the picture; it stays on or off the map as it is.
    virtual void move_picture(const PLACE& a_place) = 0;
    virtual void remove_picture() = 0;
    // The red turn marker; shown at most once.
    virtual void show_circle(const PLACE& a_place) = 0;
    virtual void remove_circle() = 0;
    // The black defeat circle around the place, above every other figure;
    // it stays on the map until remove_defeat.
    virtual void draw_defeat(const PLACE& a_place) = 0;
    virtual void remove_defeat() = 0;
    // Whether the place is drawn by a displayer that can be marked.
    virtual bool can_mark(const PLACE& a_place) const = 0;
    virtual bool is_marked(const PLACE& a_place) const = 0;
    virtual void mark(const PLACE& a_place) = 0;
    virtual void unmark(const PLACE& a_place) = 0;
};

// Draws nothing and marks nothing.
class NO_FIGURES : public PLAYER_FIGURES {
public:
    void show_picture(const PLACE&) override {}
    void move_picture(const PLACE&) override {}
    void remove_picture() override {}
    void show_circle(const PLACE&) override {}
    void remove_circle() override {}
    void draw_defeat(const PLACE&) override {}
    void remove_defeat() override {}
    bool can_mark(const PLACE&) const override { return false; }
    bool is_marked(const PLACE&) const override { return false; }
    void mark(const PLACE&) override {}
    void unmark(const PLACE&) override {}
};

class PLAYER_FIGURES_FACTORY {
public:
    virtual ~PLAYER_FIGURES_FACTORY();
    // The figures of a new player, whose name and place are set.
    virtual std::unique_ptr<PLAYER_FIGURES> make_figures(const PLAYER& a_player) = 0;
};

class PLAYER_DISPLAYER {
public:
    // make: the picture is put on the map at the player's place.
    PLAYER_DISPLAYER(PLAYER& a_player, PLAYER_FIGURES_FACTORY* a_figures);
    PLAYER_DISPLAYER(const PLAYER_DISPLAYER&) = delete;
    PLAYER_DISPLAYER& operator=(const PLAYER_DISPLAYER&) = delete;
    virtual ~PLAYER_DISPLAYER();

    PLAYER& player() const { return player_; }
    PLAYER_FIGURES& figures() const { return *figures_; }

    // The display steps, in the order of a turn.
    void display_before_prepare();
    void display_before_move();
    void display_after_move();
    void clear();
    void clear_markings();
    void animate_defeat();
    // Takes the defeat circle off the map.
    void clear_defeat();

    // "Place: <name>\n" + "Rail tickets: 4\nTram tickets: 13\nBus tickets :6"
    virtual std::string statistics() const;
    // "Place: <name>\n" of the true place.
    std::string print_location() const;

    virtual void mark_player();
    void unmark_player();
    void mark_possible_moves();
    void unmark_possible_moves_special();
    void unmark_possible_moves();
    virtual void update_pixmap();

protected:
    bool player_is_human() const;
    std::string ticket_lines() const;

private:
    void unmark_if_marked(const PLACE* a_place);

    PLAYER& player_;
    std::unique_ptr<PLAYER_FIGURES> figures_;
};

class ESTATE_AGENT_DISPLAYER : public PLAYER_DISPLAYER {
public:
    // make: hidden, not in the seek mode, empty logs.
    ESTATE_AGENT_DISPLAYER(ESTATE_AGENT& a_agent, PLAYER_FIGURES_FACTORY* a_figures);

    ESTATE_AGENT& agent() const;
    // Link type of each move, oldest first.
    const std::vector<std::string>& transports_taken() const { return transports_taken_; }
    // "<from> -> <to>" of each move, oldest first.
    const std::vector<std::string>& places_visited() const { return places_visited_; }
    bool seek() const { return seek_; }
    bool visible() const { return visible_; }

    void set_visible(bool a_value) { visible_ = a_value; }
    void set_seek_mode(bool a_value) { seek_ = a_value; }
    // Reveals the agent at its true place.
    void show();
    // One entry in each log; the agent calls it for every chosen move.
    void log_move(const std::string& a_transport, const std::string& a_places);
    // Newest move first: "Round 2: bus\nRound 1: tram; P -> Q\n".
    std::string agent_moves() const;

    std::string statistics() const override;
    void mark_player() override;
    void update_pixmap() override;

private:
    std::vector<std::string> transports_taken_;
    std::vector<std::string> places_visited_;
    bool seek_ = false;
    bool visible_ = false;
};

}  // namespace nestseek
