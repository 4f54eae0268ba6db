// Draws a screen of the program as SVG: the real screens run on the headless
// presenter from a key script in a data directory, and the screen they leave
// when the keys run out is written cell by cell, in the PC's colours.
//
//   quendal_screen_svg DATA_DIR KEYS OUT.svg
//
// KEYS is the tests' notation ("L<Enter>C8806.MMM<Enter>"). The clock is the
// headless one, so the picture does not change from one day to the next.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/run.h"
#include "state/app.h"
#include "ui/console/frame_writer.h"
#include "ui/console/headless.h"

namespace {

using namespace quendal;

constexpr int cellW = 10, cellH = 20;
// Below row 25 the picture keeps an empty strip, so the descenders of the
// last row are never cut and the text under the picture stands clear of it.
constexpr int marginBelow = cellH / 2;

// The PC text palette.
constexpr const char* palette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Full and half blocks are drawn as rectangles, so that neighbours join
// whatever the font: {code, x, y, width, height} in cells.
struct Block {
    std::uint8_t code;
    double x, y, w, h;
};
constexpr Block blocks[] = {
    {219, 0, 0, 1, 1},     {220, 0, 0.5, 1, 0.5}, {221, 0, 0, 0.5, 1},
    {222, 0.5, 0, 0.5, 1}, {223, 0, 0, 1, 0.5},
};

// The box-drawing characters 179-218 as the lines they draw, up, down, left
// and right: 0 none, 1 single, 2 double. They are drawn as paths, so that
// lines join from cell to cell in any font.
constexpr const char* boxLines =
    "1100"
    "1110"
    "1120"
    "2210"
    "0210"
    "0120"
    "2220"
    "2200"
    "0220"
    "2020"
    "2010"
    "1020"
    "0110"
    "1001"
    "1011"
    "0111"
    "1101"
    "0011"
    "1111"
    "1102"
    "2201"
    "2002"
    "0202"
    "2022"
    "0222"
    "2202"
    "0022"
    "2222"
    "1022"
    "2011"
    "0122"
    "0211"
    "2001"
    "1002"
    "0102"
    "0201"
    "2211"
    "1122"
    "1010"
    "0101";

bool isBox(std::uint8_t code) {
    return code >= 179 && code <= 218;
}

// The path of a box character in the cell whose top-left corner is (x0, y0).
std::string boxPath(std::uint8_t code, double x0, double y0) {
    const char* l = boxLines + (code - 179) * 4;
    const int up = l[0] - '0', down = l[1] - '0', left = l[2] - '0', right = l[3] - '0';
    const double cx = x0 + cellW / 2.0, cy = y0 + cellH / 2.0, g = 2;
    const bool vDouble = up == 2 || down == 2, hDouble = left == 2 || right == 2;
    std::ostringstream d;
    auto line = [&](double xa, double ya, double xb, double yb) {
        d << 'M' << xa << ' ' << ya << 'L' << xb << ' ' << yb;
    };
    // A double line's two strokes stop where they meet the crossing lines.
    auto near = [&](int side, int other) { return side == 2 ? -g : other == 2 ? g : 0.0; };
    if (left == 1) line(x0, cy, cx + (vDouble ? g : 0), cy);
    if (right == 1) line(cx - (vDouble ? g : 0), cy, x0 + cellW, cy);
    if (up == 1) line(cx, y0, cx, cy + (hDouble ? g : 0));
    if (down == 1) line(cx, cy - (hDouble ? g : 0), cx, y0 + cellH);
    if (left == 2) {
        line(x0, cy - g, cx + near(up, down), cy - g);
        line(x0, cy + g, cx + near(down, up), cy + g);
    }
    if (right == 2) {
        line(cx - near(up, down), cy - g, x0 + cellW, cy - g);
        line(cx - near(down, up), cy + g, x0 + cellW, cy + g);
    }
    if (up == 2) {
        line(cx - g, y0, cx - g, cy + near(left, right));
        line(cx + g, y0, cx + g, cy + near(right, left));
    }
    if (down == 2) {
        line(cx - g, cy - near(left, right), cx - g, y0 + cellH);
        line(cx + g, cy - near(right, left), cx + g, y0 + cellH);
    }
    return d.str();
}

const Block* blockOf(std::uint8_t code) {
    for (const Block& b : blocks)
        if (b.code == code) return &b;
    return nullptr;
}

std::string xmlText(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string screenToSvg(const Screen& scr) {
    static const auto glyphs = utf8Glyphs();
    std::ostringstream svg;
    const int height = screenRows * cellH + marginBelow;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << screenCols * cellW
        << "\" height=\"" << height << "\" viewBox=\"0 0 " << screenCols * cellW << ' ' << height
        << "\" font-family=\"DejaVu Sans Mono, Consolas, monospace\""
        << " font-size=\"17\" stroke-width=\"1.5\" stroke-linecap=\"square\">\n";
    // Backgrounds: one rectangle per run of a colour in a row.
    for (int r = 1; r <= screenRows; ++r) {
        for (int c = 1; c <= screenCols;) {
            const int bg = scr.cell(r, c).bg;
            int end = c;
            while (end <= screenCols && scr.cell(r, end).bg == bg) ++end;
            svg << "<rect x=\"" << (c - 1) * cellW << "\" y=\"" << (r - 1) * cellH << "\" width=\""
                << (end - c) * cellW << "\" height=\"" << cellH << "\" fill=\"" << palette[bg & 7]
                << "\"/>\n";
            c = end;
        }
    }
    // Characters: one text per run of a foreground, stretched to its cells;
    // blanks end a run, blocks are rectangles.
    for (int r = 1; r <= screenRows; ++r) {
        const int baseline = (r - 1) * cellH + 16;
        for (int c = 1; c <= screenCols;) {
            const Cell& first = scr.cell(r, c);
            if (const Block* b = blockOf(first.ch)) {
                svg << "<rect x=\"" << (c - 1 + b->x) * cellW << "\" y=\"" << (r - 1 + b->y) * cellH
                    << "\" width=\"" << b->w * cellW << "\" height=\"" << b->h * cellH
                    << "\" fill=\"" << palette[first.fg & 15] << "\"/>\n";
                ++c;
                continue;
            }
            if (isBox(first.ch)) {  // one path for a run of lines in one colour
                svg << "<path d=\"";
                for (; c <= screenCols && isBox(scr.cell(r, c).ch) && scr.cell(r, c).fg == first.fg;
                     ++c)
                    svg << boxPath(scr.cell(r, c).ch, (c - 1) * cellW, (r - 1) * cellH);
                svg << "\" stroke=\"" << palette[first.fg & 15] << "\"/>\n";
                continue;
            }
            if (first.ch == ' ' || first.ch == 0 || first.ch == 255) {
                ++c;
                continue;
            }
            std::string text;
            int end = c;
            while (end <= screenCols) {
                const Cell& cell = scr.cell(r, end);
                if (cell.fg != first.fg || blockOf(cell.ch) || isBox(cell.ch) || cell.ch == 0 ||
                    cell.ch == 255)
                    break;
                if (cell.ch == ' ' && (end == screenCols || scr.cell(r, end + 1).ch == ' ')) break;
                text += glyphs[cell.ch];
                ++end;
            }
            svg << "<text x=\"" << (c - 1) * cellW << "\" y=\"" << baseline << "\" textLength=\""
                << (end - c) * cellW << "\" lengthAdjust=\"spacingAndGlyphs\" fill=\""
                << palette[first.fg & 15] << "\" xml:space=\"preserve\">" << xmlText(text)
                << "</text>\n";
            c = end;
        }
    }
    if (scr.cursorVisible()) {
        const Cell& at = scr.cell(scr.row(), scr.col());
        svg << "<rect x=\"" << (scr.col() - 1) * cellW << "\" y=\"" << scr.row() * cellH - 3
            << "\" width=\"" << cellW << "\" height=\"2\" fill=\"" << palette[at.fg & 15]
            << "\"/>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: quendal_screen_svg DATA_DIR KEYS OUT.svg\n");
        return 2;
    }
    HeadlessPresenter presenter;
    try {
        presenter.type(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quendal_screen_svg: %s\n", e.what());
        return 2;
    }
    Console console(presenter);
    App app(console, argv[1]);
    std::string report;
    if (!startUp(app, report)) {
        std::fprintf(stderr, "quendal_screen_svg: %s\n", report.c_str());
        return 1;
    }
    runScreens(app);
    std::ofstream out(argv[3], std::ios::binary);
    out << screenToSvg(console.screen());
    out.close();
    if (!out) {
        std::fprintf(stderr, "quendal_screen_svg: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
