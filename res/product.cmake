# Product information: the one place that names and numbers the game.
# The program, the desktop entry, the metainfo and the package all read it.
set(ZALMER_VERSION "1.0.0.0")
set(ZALMER_PRODUCT_NAME "Пасьянс \"Залмер\"")
set(ZALMER_INTERNAL_NAME "Zalmer")
set(ZALMER_COMMENTS "Попробуйте разложить пасьянс \"Залмер\"")
set(ZALMER_EXECUTABLE "zalmer")
set(ZALMER_APP_ID "io.github.zalmer_patience.Zalmer")
set(ZALMER_LANGUAGE "ru")
