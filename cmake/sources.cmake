# The program's sources by layer, for the main build and the fuzzers' build.
# Only the X side may include X or libwraster headers.
set(ORVANE_SRC ${CMAKE_CURRENT_LIST_DIR}/../src)
set(ORVANE_CORE_SOURCES
  ${ORVANE_SRC}/state.cpp ${ORVANE_SRC}/messages.cpp ${ORVANE_SRC}/cmdline.cpp ${ORVANE_SRC}/clock.cpp
  ${ORVANE_SRC}/sun.cpp ${ORVANE_SRC}/moon.cpp ${ORVANE_SRC}/view.cpp ${ORVANE_SRC}/raster.cpp
  ${ORVANE_SRC}/shading.cpp ${ORVANE_SRC}/markers.cpp ${ORVANE_SRC}/text.cpp ${ORVANE_SRC}/pages.cpp
  ${ORVANE_SRC}/pagecontrol.cpp ${ORVANE_SRC}/shape.cpp
  ${ORVANE_SRC}/artwork/digit_tables.cpp ${ORVANE_SRC}/artwork/glyphs.cpp ${ORVANE_SRC}/artwork/maps.cpp
  ${ORVANE_SRC}/artwork/masks.cpp ${ORVANE_SRC}/artwork/screen_images.cpp)
set(ORVANE_X_SOURCES
  ${ORVANE_SRC}/dock.cpp ${ORVANE_SRC}/window.cpp ${ORVANE_SRC}/pagedraw.cpp ${ORVANE_SRC}/maps.cpp
  ${ORVANE_SRC}/mycontext.cpp ${ORVANE_SRC}/myconvert.cpp)
# The tests of the core, which link it alone.
set(ORVANE_CORE_TESTS test_clock test_cmdline test_markers test_moon test_pagecontrol test_pages test_raster
  test_shading test_shape test_sun test_text test_view)
