// Draws the client's pictures: the players (Agent, Seeker 1 to 8), the tool
// buttons and their inactive variants, the two cursors, the two dialog
// icons and the stops of the shipped maps, as PNG files with transparent
// backgrounds.
//
//   make_pictures <folder>
#include "support/failure_trace.hpp"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using painter_fn = std::function<void(QPainter&)>;

// Every picture starts fully transparent and is drawn with antialiasing. p.end() finishes the
// painting before the image is returned.
QImage draw(int width, int height, const painter_fn& paint) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p);
    p.end();
    return image;
}

// The square case, used by every picture except the three map stops.
QImage draw(int size, const painter_fn& paint) {
    return draw(size, size, paint);
}

// Each file written is printed on standard output; a failed write throws, which stops run before
// the remaining pictures.
void save(const QImage& image, const QString& folder, const QString& name) {
    const QString file = QDir(folder).filePath(name + ".png");
    if (!image.save(file, "PNG")) throw std::runtime_error("cannot write " + file.toStdString());
    std::cout << file.toStdString() << "\n";
}

// A greyed, fainter copy for a disabled tool bar.
QImage inactive(const QImage& image) {
    // Converting to straight (not premultiplied) ARGB keeps pixel and setPixel working on plain
    // colour values.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            const int grey = qGray(c);
            // Every grey level maps into 110 to 195: black gives 110 and white gives 110 + 85 =
            // 195. The alpha drops to three fifths, so 255 becomes 153.
            const int light = 110 + grey / 3;
            out.setPixel(x, y, qRgba(light, light, light, qAlpha(c) * 3 / 5));
        }
    }
    return out;
}

QFont bold_font(int pixel_size) {
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(pixel_size);
    return f;
}

// The dark colour shared by the tool buttons, the name tag and the lighthouse outline.
const QColor ink(38, 50, 56);

// Players -----------------------------------------------------------------

// A round badge with a white rim and a soft shadow.
void badge(QPainter& p, const QColor& fill) {
    // Drawn for a 32 x 32 picture: a shadow one pixel larger and shifted down-right, then the disc
    // with its white 2 pixel rim.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(QRectF(2.5, 3.5, 28, 28));
    // The gradient centre sits up and left, so the badge looks lit from there.
    QRadialGradient g(QPointF(12, 10), 18);
    g.setColorAt(0, fill.lighter(135));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(QRectF(2, 2, 27, 27));
}

void agent(QPainter& p) {
    badge(p, QColor(33, 33, 33));
    // A house with a red roof and a golden key before its door.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(229, 57, 53));
    p.drawPolygon(QPolygonF({QPointF(7, 16), QPointF(15.5, 7.5), QPointF(24, 16)}));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9.5, 15.5, 12, 8.5));
    p.setBrush(QColor(33, 33, 33));
    p.drawRect(QRectF(14, 18.5, 3, 5.5));
    p.setPen(QPen(QColor(255, 193, 7), 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(18.5, 18.5, 5, 5));
    p.drawLine(QPointF(23.5, 21), QPointF(27, 21));
    p.drawLine(QPointF(26, 21), QPointF(26, 23));
}

const QColor seeker_colours[8] = {
    QColor(30, 136, 229),  // blue
    QColor(67, 160, 71),   // green
    QColor(251, 140, 0),   // orange
    QColor(142, 36, 170),  // purple
    QColor(0, 172, 193),   // cyan
    QColor(216, 27, 96),   // magenta
    QColor(121, 85, 72),   // brown
    QColor(84, 110, 122),  // slate
};

void seeker(QPainter& p, int number) {
    // number must be 1 to 8, since it indexes seeker_colours at number - 1.
    badge(p, seeker_colours[number - 1]);
    p.setFont(bold_font(17));
    // A faint copy of the digit, 0.8 pixel down-right, gives the white digit a shadow.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRectF(2.8, 2.8, 27, 27), Qt::AlignCenter, QString::number(number));
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 27, 27), Qt::AlignCenter, QString::number(number));
}

// Tool buttons (24 x 24) ----------------------------------------------------

void magnifier(QPainter& p, bool plus) {
    // The handle is drawn first, so the lens covers its inner end.
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(227, 242, 253));
    p.drawEllipse(QRectF(2.5, 2.5, 14, 14));
    p.setPen(QPen(QColor(21, 101, 192), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 9.5), QPointF(13, 9.5));
    // The horizontal bar alone means zoom out; the vertical bar turns it into a plus.
    if (plus) p.drawLine(QPointF(9.5, 6), QPointF(9.5, 13));
}

// The seven corners of an arrow pointer, 19 units tall at s = 1, scaled by s and then shifted by
// dx and dy.
QPolygonF pointer_arrow(double s, double dx, double dy) {
    const double pts[][2] = {{0, 0}, {0, 16}, {4, 12.5}, {7, 19}, {9.6, 17.8}, {6.8, 11.5}, {11.5, 11.5}};
    QPolygonF poly;
    for (const auto& pt : pts) poly << QPointF(dx + pt[0] * s, dy + pt[1] * s);
    return poly;
}

void selection(QPainter& p) {
    p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    p.drawPolygon(pointer_arrow(1.0, 6.5, 2.5));
}

// Four arrows from the centre; width w, reach r.
void four_arrows(QPainter& p, QPointF c, double r, double w, const QColor& fill, const QColor& rim) {
    QPainterPath path;
    // h is half the shaft width, head the half width of the arrow head, and neck the distance from
    // the centre where the head starts. For move_tool, with w 3.2 and r 10.5, that gives h 1.6,
    // head 4 and neck 6.66.
    const double h = w / 2, head = w * 1.25, neck = r - w * 1.2;
    for (int k = 0; k < 4; ++k) {
        QTransform t;
        t.translate(c.x(), c.y());
        // One arrow is built pointing up and rotated by 0, 90, 180 and 270 degrees about c.
        t.rotate(90.0 * k);
        QPolygonF a({QPointF(-h, -h), QPointF(-h, -neck), QPointF(-head, -neck), QPointF(0, -r),
                     QPointF(head, -neck), QPointF(h, -neck), QPointF(h, -h)});
        path.addPolygon(t.map(a));
    }
    // The four shafts overlap in the central square; winding fill plus simplified() merges them
    // into one outline, so the rim is drawn only around the outside.
    path.setFillRule(Qt::WindingFill);
    p.setPen(QPen(rim, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path.simplified());
}

void move_tool(QPainter& p) {
    four_arrows(p, QPointF(12, 12), 10.5, 3.2, ink, ink);
}

void center(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 2));
    p.drawEllipse(QRectF(4, 4, 16, 16));
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 1.5), QPointF(12, 6.5));
    p.drawLine(QPointF(12, 17.5), QPointF(12, 22.5));
    p.drawLine(QPointF(1.5, 12), QPointF(6.5, 12));
    p.drawLine(QPointF(17.5, 12), QPointF(22.5, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(229, 57, 53));
    p.drawEllipse(QRectF(9, 9, 6, 6));
}

void name_display(QPainter& p) {
    // A name tag: a label with a hole, and text lines.
    QPainterPath tag;
    tag.moveTo(2.5, 7);
    tag.lineTo(7, 3.5);
    tag.lineTo(21.5, 3.5);
    tag.lineTo(21.5, 20.5);
    tag.lineTo(7, 20.5);
    tag.lineTo(2.5, 17);
    tag.closeSubpath();
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 236, 179));
    p.drawPath(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(4.6, 10.3, 3.4, 3.4));
    p.setFont(bold_font(12));
    p.setPen(ink);
    p.drawText(QRectF(8.5, 3.5, 13, 17), Qt::AlignCenter, "A");
}

// Cursors (32 x 32) ---------------------------------------------------------

void move_cursor(QPainter& p) {
    // The cursor version is larger, black with a white rim, so it stays visible on dark and light
    // maps.
    four_arrows(p, QPointF(16, 16), 14.5, 4.2, Qt::black, Qt::white);
}

void info_cursor(QPainter& p) {
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::black);
    // Offset 0.7 keeps the white rim of the pointer's tip inside the picture.
    p.drawPolygon(pointer_arrow(1.05, 0.7, 0.7));
    p.setPen(QPen(Qt::white, 1.4));
    p.setBrush(QColor(21, 101, 192));
    p.drawEllipse(QRectF(15.5, 15.5, 14, 14));
    p.setFont(bold_font(11));
    p.setPen(Qt::white);
    p.drawText(QRectF(15.5, 15.5, 14, 14), Qt::AlignCenter, "i");
}

// Dialog icons (48 x 48) ----------------------------------------------------

void tile(QPainter& p, const QColor& top, const QColor& bottom) {
    // A vertical gradient from just below the top edge to just above the bottom edge of the 48
    // pixel tile.
    QLinearGradient g(0, 2, 0, 46);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // The border is a darker shade of the top colour, so each tile keeps its own hue.
    p.setPen(QPen(top.darker(130), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2.5, 2.5, 43, 43), 9, 9);
}

void shortest_path(QPainter& p) {
    tile(p, QColor(232, 245, 233), QColor(200, 230, 201));
    // Grey streets, the route in blue from the green start to the red end.
    p.setPen(QPen(QColor(176, 190, 197), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 16), QPointF(39, 16));
    p.drawLine(QPointF(9, 32), QPointF(39, 32));
    p.drawLine(QPointF(16, 9), QPointF(16, 39));
    p.drawLine(QPointF(32, 9), QPointF(32, 39));
    p.setPen(QPen(QColor(21, 101, 192), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The route follows the streets from the green start at bottom left to the red end at top
    // right.
    p.drawPolyline(QPolygonF({QPointF(11, 37), QPointF(16, 32), QPointF(32, 32), QPointF(32, 16), QPointF(37, 11)}));
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(67, 160, 71));
    p.drawEllipse(QPointF(11, 37), 4.5, 4.5);
    p.setBrush(QColor(229, 57, 53));
    p.drawEllipse(QPointF(37, 11), 4.5, 4.5);
}

void landmark_info(QPainter& p) {
    tile(p, QColor(227, 242, 253), QColor(187, 222, 251));
    // A lighthouse on the harbour wall, with its beam.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 241, 118, 170));
    p.drawPolygon(QPolygonF({QPointF(22, 12), QPointF(5, 6), QPointF(5, 16)}));
    p.setBrush(QColor(30, 136, 229));
    p.drawRect(QRectF(3.5, 37, 41, 8));
    p.setBrush(QColor(96, 125, 139));
    p.drawRect(QRectF(10, 35, 24, 4));
    QPolygonF tower({QPointF(17, 36), QPointF(19.5, 15), QPointF(26.5, 15), QPointF(29, 36)});
    p.setBrush(Qt::white);
    p.setPen(QPen(ink, 1.3));
    p.drawPolygon(tower);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(229, 57, 53));
    p.drawPolygon(QPolygonF({QPointF(18.35, 25), QPointF(18.95, 20), QPointF(27.05, 20), QPointF(27.65, 25)}));
    p.drawPolygon(QPolygonF({QPointF(17.4, 33), QPointF(17.95, 29), QPointF(28.05, 29), QPointF(28.6, 33)}));
    p.setBrush(QColor(255, 213, 79));
    p.setPen(QPen(ink, 1.3));
    p.drawRect(QRectF(20, 10, 6, 5));
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(19, 10), QPointF(23, 6.5), QPointF(27, 10)}));
    // The information badge.
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(21, 101, 192));
    p.drawEllipse(QRectF(30, 4, 14, 14));
    p.setFont(bold_font(11));
    p.setPen(Qt::white);
    p.drawText(QRectF(30, 4, 14, 14), Qt::AlignCenter, "i");
}

// Map stops ------------------------------------------------------------------
//
// A white disc with a dark ring in the middle of a taller, see-through
// picture. The maps draw names above and to the right of a stop's picture
// at a fixed pixel size; the room above and below keeps a name clear of the
// lines through its stop also at the widest zoom.

const QColor stop_ring(33, 37, 41);

void stop_disc(QPainter& p, double width, double height, double diameter, double ring) {
    const QPointF c(width / 2, height / 2);
    // The pen is centred on the ellipse, so taking off half the ring puts its outer edge exactly
    // at the diameter. For map_stop (14, 3): r 5.5, and the outer edge is 5.5 + 1.5 = 7.
    const double r = diameter / 2 - ring / 2;
    p.setPen(QPen(stop_ring, ring));
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
}

void stop(QPainter& p) {
    // The 14 x 28 picture leaves 7 pixels empty above and below the disc centred at (7, 14).
    stop_disc(p, 14, 28, 14, 3);
}

void interchange(QPainter& p) {
    stop_disc(p, 18, 32, 18, 3.5);
}

// The main station: a larger stop with a red core.
void main_station(QPainter& p) {
    stop_disc(p, 22, 36, 22, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 45));
    // (11, 18) is the centre of the 22 x 36 picture, so the red core sits inside the ring.
    p.drawEllipse(QPointF(11, 18), 3.5, 3.5);
}

int run(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_pictures <folder>\n";
        return 2;
    }
    // Set before QGuiApplication is built, so drawing needs no display; a platform set by the
    // caller is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make the folder " + folder.toStdString());

    save(draw(32, agent), folder, "Agent");
    for (int i = 1; i <= 8; ++i) {
        // i is captured by value, so each painter keeps its own seeker number.
        save(draw(32, [i](QPainter& p) { seeker(p, i); }), folder, "Seeker " + QString::number(i));
    }
    const std::pair<const char*, painter_fn> buttons[] = {
        {"zoom_in", [](QPainter& p) { magnifier(p, true); }},
        {"zoom_out", [](QPainter& p) { magnifier(p, false); }},
        {"selection", selection},
        {"move", move_tool},
        {"center", center},
        {"name_display", name_display},
    };
    for (const auto& [name, paint] : buttons) {
        const QImage image = draw(24, paint);
        save(image, folder, name);
        // Every tool button gets a second file with the suffix _inactive, made from the same
        // image.
        save(inactive(image), folder, QString(name) + "_inactive");
    }
    save(draw(32, move_cursor), folder, "move_cursor");
    save(draw(32, info_cursor), folder, "info_cursor");
    save(draw(48, shortest_path), folder, "shortest_path");
    save(draw(48, landmark_info), folder, "landmark_info");
    save(draw(14, 28, stop), folder, "map_stop");
    save(draw(18, 32, interchange), folder, "map_interchange");
    save(draw(22, 36, main_station), folder, "map_main_station");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return support::run_program("make_pictures", [&] { return run(argc, argv); });
}
