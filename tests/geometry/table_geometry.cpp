// Prints where everything lies on the table, from the game's own geometry,
// for the test scripts that look at the real program's screen:
//
//   table_geometry --shell   bash assignments (eval them)
//   table_geometry --json    one JSON object (for Python)
//
// Places are numbered as the game numbers them (Places in TableGeometry.h):
// 0..8 the upper row, 9 the deck, 10 the lower left pile, 11 the target,
// 12 the lower right pile. The clock's box is given from the table's
// bottom-right corner: its text starts CLOCK_RIGHT pixels left of the right
// edge and CLOCK_BOTTOM pixels above the bottom edge, and runs to both.

#include "TableGeometry.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string List(int (*value)(int))
{
    std::string text;
    for (int place = 0; place < Places::Count; ++place) {
        if (place)
            text += ' ';
        text += std::to_string(value(place));
    }
    return text;
}

int PlaceX(int place)
{
    return PlaceRect(place).x();
}

int PlaceY(int place)
{
    return PlaceRect(place).y();
}

} // namespace

int main(int argc, char **argv)
{
    const bool json = argc == 2 && std::strcmp(argv[1], "--json") == 0;
    if (argc != 2 || (!json && std::strcmp(argv[1], "--shell") != 0)) {
        std::fprintf(stderr, "usage: %s --shell|--json\n", argv[0]);
        return 2;
    }
    const struct {
        const char *Name;
        int Value;
    } numbers[] = {
        {"CARD_W", zalmer::CardWidth},
        {"CARD_H", zalmer::CardHeight},
        {"PLACE_COUNT", Places::Count},
        {"PLACE_DECK", Places::Deck},
        {"PLACE_LOWER_LEFT", Places::LowerLeft},
        {"PLACE_TARGET", Places::Target},
        {"PLACE_LOWER_RIGHT", Places::LowerRight},
        {"LABEL_X", LabelPlace.x()},
        {"LABEL_Y", LabelPlace.y()},
        {"CLOCK_RIGHT", ClockRightOffset},
        {"CLOCK_BOTTOM", ClockBottomOffset},
        {"PILE_GAP", PileGap},
        {"RING_OUTSET", FocusRingOutset},
    };
    const std::string xs = List(PlaceX);
    const std::string ys = List(PlaceY);
    if (json) {
        std::printf("{");
        for (const auto &number : numbers)
            std::printf("\"%s\": %d, ", number.Name, number.Value);
        auto commas = [](std::string text) {
            for (char &c : text)
                if (c == ' ')
                    c = ',';
            return text;
        };
        std::printf("\"PLACE_X\": [%s], \"PLACE_Y\": [%s]}\n", commas(xs).c_str(), commas(ys).c_str());
        return 0;
    }
    for (const auto &number : numbers)
        std::printf("%s=%d\n", number.Name, number.Value);
    std::printf("PLACE_X=(%s)\nPLACE_Y=(%s)\n", xs.c_str(), ys.c_str());
    return 0;
}
