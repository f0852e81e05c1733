# Build facts the core needs (it links no Qt).
target_compile_definitions(pkurevo_core PRIVATE
  PK_SOUNDS_DIR="${CMAKE_INSTALL_FULL_DATADIR}/pkurevo/sounds")
# Map pictures beside bitmaps: PNG through libpng, JPEG through libjpeg-turbo.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(pkurevo_core PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
# GPX exchange of tracks and landmarks.
find_package(pugixml REQUIRED)
target_link_libraries(pkurevo_core PRIVATE pugixml::pugixml)
