#pragma once

#include <QString>

// Cards and counts of cards in words, as a Russian player says them.

// "Дама червей", "Шестёрка бубен", "Туз пик": the card of a picture index.
QString CardName(int imageIndex);

// The rank alone, in lower case: "дама", "шестёрка".
QString RankName(int rank);

// "1 карта", "3 карты", "5 карт", "21 карта".
QString CountOfCards(int count);
