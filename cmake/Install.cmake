# Installing the game as a desktop application, and the Debian package.
#
#   cmake --install BUILD --prefix PREFIX   installs
#     games/zalmer                      (a game: /usr/games in the package)
#     share/applications/<app id>.desktop
#     share/icons/hicolor/<N>x<N>/apps/<icon name>.png  (N = 16 ... 256)
#     share/metainfo/<app id>.metainfo.xml
#     share/man/man6/zalmer.6.gz, share/man/ru/man6/zalmer.6.gz
#     share/doc/zalmer/copyright        (machine-readable, from LICENSE)
#     share/doc/zalmer/changelog.gz     (res/debian/changelog)
#   cpack -G DEB in BUILD (or the target "package") makes
#     zalmer_<version>_<arch>.deb
#
# Every name and number comes from res/product.cmake.

include(GNUInstallDirs)

set(ZALMER_ICON_SIZES 16 32 48 64 128 256)
if(NOT DEFINED ZALMER_ICON_DIR)
  set(ZALMER_ICON_DIR ${CMAKE_BINARY_DIR}/res/icons)
endif()

# Text for XML: the product strings go into element content.
function(zalmer_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
foreach(var ZALMER_PRODUCT_NAME ZALMER_COMMENTS ZALMER_DESCRIPTION_RU)
  zalmer_xml_escape(${var}_XML "${${var}}")
endforeach()

set(ZALMER_METAINFO_SCREENSHOTS "")
if(ZALMER_SCREENSHOT_URL_BASE)
  zalmer_xml_escape(base "${ZALMER_SCREENSHOT_URL_BASE}")
  string(CONCAT ZALMER_METAINFO_SCREENSHOTS
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>Классический вид</caption>\n"
    "      <image>${base}screenshot.png</image>\n"
    "    </screenshot>\n"
    "    <screenshot>\n"
    "      <caption>Вид «Залмер» с часами</caption>\n"
    "      <image>${base}screenshot-alt.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()

set(ZALMER_DESKTOP_FILE ${CMAKE_BINARY_DIR}/res/${ZALMER_APP_ID}.desktop)
set(ZALMER_METAINFO_FILE ${CMAKE_BINARY_DIR}/res/${ZALMER_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/res/zalmer.desktop.in ${ZALMER_DESKTOP_FILE} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/res/zalmer.metainfo.xml.in ${ZALMER_METAINFO_FILE} @ONLY)

# A distribution's build puts no path of its own into the program.
set_target_properties(${ZALMER_EXECUTABLE} PROPERTIES INSTALL_RPATH "")

set(ZALMER_INSTALL_GAMESDIR games)
set(ZALMER_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${ZALMER_EXECUTABLE})
install(TARGETS ${ZALMER_EXECUTABLE} RUNTIME DESTINATION ${ZALMER_INSTALL_GAMESDIR})
install(FILES ${ZALMER_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZALMER_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS ZALMER_ICON_SIZES)
  install(FILES ${ZALMER_ICON_DIR}/${size}-apps-zalmer.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${ZALMER_ICON_NAME}.png)
endforeach()

# The manual pages, English and Russian, and the package's changelog:
# compressed as Debian wants them, without a name or a time stamp inside.
function(zalmer_gzip source target)
  execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
endfunction()
set(ZALMER_DOC_DIR ${CMAKE_BINARY_DIR}/res/doc)
foreach(page zalmer zalmer.ru)
  configure_file(${PROJECT_SOURCE_DIR}/res/man/${page}.6.in ${ZALMER_DOC_DIR}/${page}.6 @ONLY)
  zalmer_gzip(${ZALMER_DOC_DIR}/${page}.6 ${ZALMER_DOC_DIR}/${page}.6.gz)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/res/debian/changelog ${ZALMER_DOC_DIR}/changelog COPYONLY)
zalmer_gzip(${ZALMER_DOC_DIR}/changelog ${ZALMER_DOC_DIR}/changelog.gz)
install(FILES ${ZALMER_DOC_DIR}/zalmer.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        RENAME ${ZALMER_EXECUTABLE}.6.gz)
install(FILES ${ZALMER_DOC_DIR}/zalmer.ru.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man6
        RENAME ${ZALMER_EXECUTABLE}.6.gz)
install(FILES ${ZALMER_DOC_DIR}/changelog.gz DESTINATION ${ZALMER_INSTALL_DOCDIR})

# The copyright file in Debian's machine-readable format, made from LICENSE
# so that the two cannot disagree: its holder line and its terms, each line
# indented by one space and an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)")
  message(FATAL_ERROR "LICENSE has no copyright line")
endif()
set(ZALMER_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${license}" "Permission is hereby granted" terms_start)
if(terms_start LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the terms of the ${ZALMER_LICENSE} licence")
endif()
string(SUBSTRING "${license}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
set(ZALMER_LICENSE_TERMS " ${terms}")
configure_file(${PROJECT_SOURCE_DIR}/res/debian/copyright.in ${ZALMER_DOC_DIR}/copyright @ONLY)
install(FILES ${ZALMER_DOC_DIR}/copyright DESTINATION ${ZALMER_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_PACKAGE_NAME ${ZALMER_EXECUTABLE})
set(CPACK_PACKAGE_VERSION ${ZALMER_VERSION})
set(CPACK_PACKAGE_VENDOR ${ZALMER_INTERNAL_NAME})
set(CPACK_PACKAGE_CONTACT ${ZALMER_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${ZALMER_SUMMARY_EN})
set(CPACK_PACKAGE_DESCRIPTION ${ZALMER_DESCRIPTION_EN})
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_NAME ${ZALMER_EXECUTABLE})
set(CPACK_DEBIAN_PACKAGE_VERSION ${ZALMER_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZALMER_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The extended description in lines of at most 72 characters.
function(zalmer_wrap out text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REGEX REPLACE "[ \t\n]+" ";" words "${text}")
  set(result "")
  set(line "")
  foreach(word IN LISTS words)
    string(REPLACE "<semicolon>" ";" probe "${line} ${word}")
    string(LENGTH "${probe}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER 72)
      string(APPEND result "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(REPLACE "<semicolon>" ";" result "${result}${line}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
# CPack puts the summary before it as the synopsis line.
zalmer_wrap(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${ZALMER_DESCRIPTION_EN}")
# Library dependencies come from what the program links; the fonts are the
# ones the table and the dialogs ask for by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core, fonts-urw-base35")
# Qt's own buttons and menus in Russian; Qt's native platform on a Wayland
# session (without it Qt goes through XWayland, where the game works too).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_FILE_NAME "${ZALMER_EXECUTABLE}_${ZALMER_VERSION}")
include(CPack)
