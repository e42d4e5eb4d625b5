# Product information: the one place that names and numbers the game.
# The program, the desktop entry, the metainfo and the package all read it.
set(ZALMER_VERSION "1.0.0.0")
set(ZALMER_PRODUCT_NAME "Пасьянс \"Залмер\"")
set(ZALMER_INTERNAL_NAME "Zalmer")
set(ZALMER_COMMENTS "Попробуйте разложить пасьянс \"Залмер\"")
set(ZALMER_EXECUTABLE "zalmer")
set(ZALMER_APP_ID "io.github.zalmer_patience.Zalmer")
set(ZALMER_LANGUAGE "ru")

# Desktop integration and packaging. The release date goes with the version.
set(ZALMER_RELEASE_DATE "2026-12-16")
set(ZALMER_ICON_NAME "${ZALMER_APP_ID}")
set(ZALMER_LICENSE "MIT")
string(CONCAT ZALMER_DESCRIPTION_RU
    "На стол выкладывается ряд из девяти открытых карт, под ним по три карты из колоды "
    "в 36 листов. Все карты ряда, совпадающие по достоинству со средней из трёх, "
    "снимаются на неё. Пасьянс сошёлся, если к концу колоды ряд убран целиком; "
    "сходится он чрезвычайно редко.")
set(ZALMER_SUMMARY_EN "patience card game \"Zalmer\" for one 36-card deck")
string(CONCAT ZALMER_DESCRIPTION_EN
    "Nine cards are dealt face up in a row; the deck is then turned three cards at a time, "
    "and every card of the row that matches the rank of the middle card of the three is "
    "moved onto it. The game is won when the row is cleared before the deck runs out, "
    "which happens very rarely. The game speaks Russian.")
# PLACEHOLDER: the owner's address is not known yet. Replace it here and in
# the trailer lines of res/debian/changelog before publishing the package.
set(ZALMER_MAINTAINER "Zalmer developers <zalmer@example.org>")
# Where published copies of docs/screenshot*.png can be fetched (a URL
# ending in "/"); the metainfo lists screenshots only when this is set.
# A packager may also pass -DZALMER_SCREENSHOT_URL_BASE=...
if(NOT DEFINED ZALMER_SCREENSHOT_URL_BASE)
  set(ZALMER_SCREENSHOT_URL_BASE "")
endif()
