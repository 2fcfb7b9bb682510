# The Debian package: `make deb` (cpack -G DEB) gives talvo_<version>_<arch>.deb
# with the programs, the data files, the manual pages and the copyright file,
# installed under /usr.  Its Depends line comes from dpkg-shlibdeps.
set(TALVO_PACKAGE_MAINTAINER "TALVO maintainers <maintainers@users.noreply.c-seed-34a2c494.example>"
    CACHE STRING "the Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TALVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "database of HF weather-facsimile (radiofax) stations")
set(CPACK_PACKAGE_DESCRIPTION [=[TALVO is a full-screen, keyboard-driven database of HF weather-facsimile
(radiofax) stations for radio and weather amateurs, for a terminal of at
least 80x25: station listings by frequency, station name, callsign or
country, the transmission schedules of each station's charts, help windows
and printed listings.  The package holds the program, the station data,
talvo-dat to edit that data, the chart viewer chartx and talvo-fax, which
decodes radiofax audio from a recording or the sound card into chart images.]=])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TALVO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
