# The Debian package: `cpack -G DEB` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr
# (scripts/package does both) makes pkurevo_<version>_<arch>.deb of everything installed:
# the programs, the speech helper, sounds, demo data, the desktop entry and its icon. The
# libraries it needs are found by dpkg-shlibdeps; what it runs or shows besides them is
# declared here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pkurevo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR JEK)
set(CPACK_PACKAGE_CONTACT "JEK <pkurevo@jek.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "GPS track logger and map viewer with spoken landmarks")
# One string: a CMake list would join its lines with ";". Lines stay under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "pKurevo records GPS tracks from an NMEA receiver (serial, Bluetooth, gpsd or\n\
a recorded log), draws them over calibrated map pictures (BMP, PNG, JPEG) and\n\
georeferenced maps (GeoTIFF, OziExplorer, KMZ, MBTiles, world files), shows\n\
positions in UTM, MGRS and Japan's plane rectangular systems, and announces\n\
landmark passes in Japanese. Tracks and landmarks are exchanged as GPX. The\n\
interface is Japanese, or English under an English locale.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The view's Japanese font; the shell opener of landmark files; the sound libraries and PROJ,
# bound on first use (so dpkg-shlibdeps cannot see them; versions as their symbols files give).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, xdg-utils, qt6-translations-l10n, \
libsndfile1 (>= 1.0.20), libpulse0 (>= 0.99.1), libproj25 (>= 6.2.0)")
# Speech (pkurevo-speak reads kanji with MeCab and speaks with eSpeak NG), a sound server, and
# gpsd as a receiver: the program runs without them, silently or with a serial receiver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "espeak-ng, mecab, mecab-ipadic-utf8, pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gpsd")
include(CPack)
