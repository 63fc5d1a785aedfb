// Draws Rowfall's pictures into the folder named on the command line:
// the stones "stein1.jpg" (red), "stein2.jpg" (blue), the empty cell
// "leer.jpg" (50 x 50 each) and the font sheet "arial256.gif" (16 x 16
// cells of 16 x 16 pixels, light glyphs on pure black, each glyph clipped
// to its own cell, code page 1252) from DejaVu Sans Bold.
#include "gif_writer.hpp"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Side in pixels of each stone picture and of the empty-cell picture.
constexpr int cell = 50;
// The font is read from this fixed path, and the tool exits with status 1 when it cannot be
// loaded.
const char* const font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The board square every cell picture starts from, with a bevelled edge.
QImage board_square() {
    // The light lines cover the whole top row and left column, and the dark ones start at 1, so
    // the top-right and bottom-left corner pixels stay light.
    QImage image(cell, cell, QImage::Format_RGB32);
    image.fill(QColor(0x2a, 0x4d, 0x8f).darker(170));
    QPainter p(&image);
    p.setPen(QColor(0x5a, 0x6e, 0x9a));
    p.drawLine(0, 0, cell - 1, 0);
    p.drawLine(0, 0, 0, cell - 1);
    p.setPen(QColor(0x10, 0x18, 0x2a));
    p.drawLine(cell - 1, 1, cell - 1, cell - 1);
    p.drawLine(1, cell - 1, cell - 1, cell - 1);
    return image;
}

// A null stone gives the empty hole, and any other gives a shaded stone with an inner ring. Both
// use the same 39-pixel disc centred at 25 in the 50-pixel cell and the same rim pen.
QImage cell_picture(const QColor* stone) {
    QImage image = board_square();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(5.5, 5.5, 39, 39);
    // The hole's rim.
    p.setPen(QPen(QColor(0x0c, 0x12, 0x20), 2.0));
    if (stone == nullptr) {
        QRadialGradient hole(QPointF(25, 22), 22);
        hole.setColorAt(0.0, QColor(0x1a, 0x1c, 0x22));
        hole.setColorAt(1.0, QColor(0x06, 0x07, 0x0a));
        p.setBrush(hole);
        p.drawEllipse(disc);
        return image;
    }
    // The gradient's focal point sits up and left of its centre, which puts the highlight there.
    // The colour runs from lighter at the focus through the stone colour at 45% to darker at the
    // edge.
    QRadialGradient shade(QPointF(19, 18), 26, QPointF(17, 15));
    shade.setColorAt(0.0, stone->lighter(175));
    shade.setColorAt(0.45, *stone);
    shade.setColorAt(1.0, stone->darker(200));
    p.setBrush(shade);
    p.drawEllipse(disc);
    p.setPen(QPen(stone->darker(150), 1.5));
    p.setBrush(Qt::NoBrush);
    // The disc shrunk by 7 on each side, a ring 25 pixels across.
    p.drawEllipse(disc.adjusted(7, 7, -7, -7));
    return image;
}

// Draws each printable code page 1252 character from 33 to 255 into the 16x16 cell at column code
// mod 16 and row code / 16. For example, code 65 lands in column 1, row 4, at pixel (16, 64).
// Codes below 33 stay black, and so do codes the decoder maps to nothing, to a non-printing
// character or to the replacement character.
QImage font_sheet() {
    constexpr int glyph = 16;
    QImage image(16 * glyph, 16 * glyph, QImage::Format_Grayscale8);
    image.fill(Qt::black);
    const int id = QFontDatabase::addApplicationFont(font_file);
    if (id < 0) {
        std::fprintf(stderr, "rowfall_art: cannot load %s\n", font_file);
        std::exit(1);
    }
    // Uses the first family that the loaded file registers.
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setStyleName("Bold");
    font.setBold(true);
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferFullHinting);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(QColor(0xf0, 0xf0, 0xf0));
    QStringDecoder decode("windows-1252");
    for (int code = 33; code < 256; ++code) {
        const char byte = static_cast<char>(code);
        const QString text = decode(QByteArrayView(&byte, 1));
        if (text.isEmpty() || !text.at(0).isPrint() || text.at(0) == QChar(0xFFFD)) continue;
        const QRect box((code % 16) * glyph, (code / 16) * glyph, glyph, glyph);
        // Clipping to the cell keeps wide glyphs out of their neighbours.
        p.setClipRect(box);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
    return image;
}

// Turns a one-byte-per-pixel greyscale image into an indexed picture whose palette maps index i to
// grey level i, so each pixel byte is copied unchanged. Each scan line gives exactly width bytes,
// which skips any padding at the row's end.
rowfall_art::INDEXED_PICTURE grey_picture(const QImage& image) {
    rowfall_art::INDEXED_PICTURE picture;
    picture.width = image.width();
    picture.height = image.height();
    for (std::uint32_t i = 0; i < 256; ++i) picture.palette[i] = (i << 16) | (i << 8) | i;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        picture.pixels.insert(picture.pixels.end(), row, row + image.width());
    }
    return picture;
}

void save_jpeg(const QImage& image, const QString& path) {
    // Any failure to write a JPEG ends the tool with status 1.
    if (!image.save(path, "JPEG", 95)) {
        std::fprintf(stderr, "rowfall_art: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rowfall_art <folder>\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/";

    const QColor red(0xd2, 0x1e, 0x1e), blue(0x28, 0x78, 0xf0);
    save_jpeg(cell_picture(&red), folder + "stein1.jpg");
    save_jpeg(cell_picture(&blue), folder + "stein2.jpg");
    // A null stone gives the empty cell.
    save_jpeg(cell_picture(nullptr), folder + "leer.jpg");

    const QImage sheet = font_sheet();
    const std::string gif = rowfall_art::gif_bytes(grey_picture(sheet));
    QFile out(folder + "arial256.gif");
    if (!out.open(QIODevice::WriteOnly) || out.write(gif.data(), static_cast<qint64>(gif.size())) !=
                                                static_cast<qint64>(gif.size())) {
        std::fprintf(stderr, "rowfall_art: cannot write arial256.gif\n");
        return 1;
    }
    out.close();
    // The written sheet must read back as drawn.
    const QImage back = QImage(folder + "arial256.gif").convertToFormat(QImage::Format_Grayscale8);
    // Any difference exits with status 1, after all four files have already been written.
    if (back != sheet) {
        std::fprintf(stderr, "rowfall_art: arial256.gif does not read back as drawn\n");
        return 1;
    }
    std::printf("rowfall_art: wrote stein1.jpg, stein2.jpg, leer.jpg and arial256.gif to %s\n", argv[1]);
    return 0;
}
