/*
 * Forwards each drawing call to the SCREEN that the constructor opens from the kit. GRAPHIC_OBJECT
 * loads its picture through that screen, so a window must exist before its pictures.
 */
#include "connect/displayer.hpp"

namespace rowfall {

DISPLAYER::DISPLAYER(MEDIA_KIT& kit, int a_width, int a_height, bool full_screen)
    : screen_(kit.open_screen(a_width, a_height, full_screen)),
      fs_(full_screen),
      height_(a_height),
      width_(a_width) {}

void DISPLAYER::draw_object(const GRAPHIC_OBJECT& object, int x, int y) { screen_->blit(object.bild(), x, y); }

void DISPLAYER::draw_text(const std::string& text, int x, int y) { screen_->draw_text(text, x, y); }

void DISPLAYER::clear() { screen_->clear(); }

void DISPLAYER::flip() { screen_->flip(); }

GRAPHIC_OBJECT::GRAPHIC_OBJECT(DISPLAYER& window, const std::string& file_name)
    : bild_(window.screen().load_picture(file_name)) {}

}  // namespace rowfall
