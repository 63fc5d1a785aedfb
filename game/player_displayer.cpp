/*
 * Turns a player's state into drawing calls on its PLAYER_FIGURES and into text for its
 * information box. The constructor asks the factory for figures and falls back to NO_FIGURES when
 * there is no factory or it returns null, so figures_ is never null afterwards. Within a turn,
 * display_before_prepare marks the player, display_before_move marks reachable places for a human,
 * and display_after_move removes both marks and moves the picture. ESTATE_AGENT_DISPLAYER hides
 * the agent's true place unless visible_ is set, and keeps two parallel per-move logs.
 */
#include "game/player_displayer.hpp"

#include "game/player.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

namespace nestseek {

PLAYER_FIGURES::~PLAYER_FIGURES() = default;
PLAYER_FIGURES_FACTORY::~PLAYER_FIGURES_FACTORY() = default;

PLAYER_DISPLAYER::PLAYER_DISPLAYER(PLAYER& a_player, PLAYER_FIGURES_FACTORY* a_figures) : player_(a_player) {
    support::require(a_player.location() != nullptr, "player_has_location");
    // A factory may return null; the next line covers that case as well as a missing factory.
    if (a_figures != nullptr) figures_ = a_figures->make_figures(a_player);
    if (figures_ == nullptr) figures_ = std::make_unique<NO_FIGURES>();
    figures_->show_picture(*a_player.location());
    support::ensure(&player_ == &a_player, "player_set");
}

PLAYER_DISPLAYER::~PLAYER_DISPLAYER() = default;

// Asks the brain, so a computer player never gets its reachable places marked.
bool PLAYER_DISPLAYER::player_is_human() const {
    return player_.brain().is_human();
}

void PLAYER_DISPLAYER::display_before_prepare() {
    mark_player();
}

void PLAYER_DISPLAYER::display_before_move() {
    if (player_is_human()) mark_possible_moves();
}

void PLAYER_DISPLAYER::display_after_move() {
    unmark_player();
    // This runs after move, so unmark_possible_moves has to work from old_location rather than the
    // new place.
    if (player_is_human()) unmark_possible_moves();
    update_pixmap();
}

// Unlike clear_markings, this also removes the picture and the defeat circle.
void PLAYER_DISPLAYER::clear() {
    unmark_player();
    figures_->remove_picture();
    figures_->remove_defeat();
    unmark_possible_moves_special();
}

void PLAYER_DISPLAYER::clear_markings() {
    unmark_player();
    unmark_possible_moves_special();
}

void PLAYER_DISPLAYER::animate_defeat() {
    figures_->draw_defeat(*player_.location());
}

void PLAYER_DISPLAYER::clear_defeat() {
    figures_->remove_defeat();
}

std::string PLAYER_DISPLAYER::ticket_lines() const {
    return "Rail tickets: " + std::to_string(player_.rail_tickets()) + "\nTram tickets: " +
           std::to_string(player_.tram_tickets()) + "\nBus tickets :" + std::to_string(player_.bus_tickets());
}

std::string PLAYER_DISPLAYER::statistics() const {
    return player_.location()->out() + ticket_lines();
}

std::string PLAYER_DISPLAYER::print_location() const {
    return player_.location()->out();
}

void PLAYER_DISPLAYER::mark_player() {
    figures_->show_circle(*player_.location());
}

void PLAYER_DISPLAYER::unmark_player() {
    figures_->remove_circle();
}

// Places the figures cannot mark, or that are already marked, are skipped, so a place reached by
// two links is marked once.
void PLAYER_DISPLAYER::mark_possible_moves() {
    const auto& moves = support::attached(player_.possible_moves() ? &*player_.possible_moves() : nullptr,
                                          "possible_moves_exist");
    for (const MOVE& m : moves) {
        const PLACE& far = *m.other_end(player_.location());
        if (figures_->can_mark(far) && !figures_->is_marked(far)) figures_->mark(far);
    }
}

void PLAYER_DISPLAYER::unmark_if_marked(const PLACE* a_place) {
    if (a_place != nullptr && figures_->can_mark(*a_place) && figures_->is_marked(*a_place)) {
        figures_->unmark(*a_place);
    }
}

// Tolerates unset moves. Each move's far end is taken relative to the place the moves were
// computed from, and moves not touching that place are skipped.
void PLAYER_DISPLAYER::unmark_possible_moves() {
    if (!player_.possible_moves()) return;
    const PLACE* old = player_.old_location();
    for (const MOVE& m : *player_.possible_moves()) {
        if (m.has(old)) unmark_if_marked(m.other_end(old));
    }
}

// Unmarks both ends of every move, so it needs neither the old nor the current place.
void PLAYER_DISPLAYER::unmark_possible_moves_special() {
    if (!player_.possible_moves()) return;
    for (const MOVE& m : *player_.possible_moves()) {
        unmark_if_marked(m.from_place());
        unmark_if_marked(m.to_place());
    }
}

void PLAYER_DISPLAYER::update_pixmap() {
    figures_->move_picture(*player_.location());
}

// ESTATE_AGENT_DISPLAYER

ESTATE_AGENT_DISPLAYER::ESTATE_AGENT_DISPLAYER(ESTATE_AGENT& a_agent, PLAYER_FIGURES_FACTORY* a_figures)
    : PLAYER_DISPLAYER(a_agent, a_figures) {
    visible_ = false;
    seek_ = false;
    support::ensure(transports_taken_.empty(), "transports_created");
    support::ensure(places_visited_.empty(), "places_created");
}

ESTATE_AGENT& ESTATE_AGENT_DISPLAYER::agent() const {
    return static_cast<ESTATE_AGENT&>(player());
}

void ESTATE_AGENT_DISPLAYER::show() {
    // Leaving seek mode makes update_pixmap use the true current place rather than the old one.
    set_visible(true);
    set_seek_mode(false);
    update_pixmap();
}

void ESTATE_AGENT_DISPLAYER::log_move(const std::string& a_transport, const std::string& a_places) {
    transports_taken_.push_back(a_transport);
    places_visited_.push_back(a_places);
    support::invariant(transports_taken_.size() == places_visited_.size(), "logs_in_step");
}

// Each round is put in front of the text built so far, so the newest appears first. Routes are
// added only while visible_, and never for the newest move; e.g. with two moves: "Round 2:
// t1\nRound 1: t0; route0\n".
std::string ESTATE_AGENT_DISPLAYER::agent_moves() const {
    std::string result;
    const std::size_t n = transports_taken_.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::string tail = "\n" + result;
        if (visible_ && i + 1 != n) tail = "; " + places_visited_[i] + tail;
        result = "Round " + std::to_string(i + 1) + ": " + transports_taken_[i] + tail;
    }
    return result;
}

std::string ESTATE_AGENT_DISPLAYER::statistics() const {
    // While hidden, only the ticket counts are shown, not the place.
    if (visible_) return PLAYER_DISPLAYER::statistics();
    return ticket_lines();
}

void ESTATE_AGENT_DISPLAYER::mark_player() {
    const ESTATE_AGENT& a = agent();
    // While hidden, the turn marker sits on the last revealed place.
    figures().show_circle(visible_ ? *a.location() : *a.last_estate_agent_location());
}

void ESTATE_AGENT_DISPLAYER::update_pixmap() {
    const ESTATE_AGENT& a = agent();
    const PLACE* at = a.last_estate_agent_location();
    // Hidden means the last revealed place. Visible in seek mode means the old place once one
    // exists. Otherwise the picture goes to the true place.
    if (visible_) at = seek_ && a.old_location() != nullptr ? a.old_location() : a.location();
    figures().move_picture(*at);
}

}  // namespace nestseek
