// Checks the edges of cards in a screenshot with the widget tests' own
// check (CardEdges.h), for tests/x11/fractional.sh:
//
//   x11_card_edges SCREENSHOT FACTOR < cards
//
// Each line of `cards` is "NAME LEFT TOP WIDTH HEIGHT", a card's rectangle
// in device pixels of the screenshot. The outline is the colour of the
// card's top edge, and must be black or red; the table's green lies just
// outside. Prints "NAME: fault" for each card that fails; exit code 0 when
// none does, 1 when one does, 2 when the input cannot be read.

#include "CardEdges.h"

#include <QImage>
#include <QString>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCREENSHOT FACTOR < cards\n", argv[0]);
        return 2;
    }
    const QImage screen = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const qreal factor = std::atof(argv[2]);
    if (screen.isNull() || factor <= 0) {
        std::fprintf(stderr, "cannot read the screenshot %s, or the factor %s is wrong\n", argv[1], argv[2]);
        return 2;
    }
    constexpr QRgb Green = 0xff008000;
    const int corner = int(std::ceil(2 * factor));
    int failed = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string name;
        int left = 0, top = 0, width = 0, height = 0;
        if (!(fields >> name >> left >> top >> width >> height)) {
            std::fprintf(stderr, "cannot read the card line '%s'\n", line.c_str());
            return 2;
        }
        const QRect card(left, top, width, height);
        const QPoint first = card.topLeft() + QPoint(corner, 0);
        const QRgb outline = screen.rect().contains(first) ? screen.pixel(first) | 0xff000000u : 0;
        QString fault;
        if (outline != 0xff000000u && outline != 0xffff0000u)
            fault = QStringLiteral("the top edge at (%1, %2) is #%3, neither a black nor a red outline")
                        .arg(first.x())
                        .arg(first.y())
                        .arg(outline & 0xffffff, 6, 16, QLatin1Char('0'));
        else
            fault = OutlineFault(screen, card, outline, factor, Green);
        if (!fault.isEmpty()) {
            std::printf("%s: %s\n", name.c_str(), qPrintable(fault));
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
