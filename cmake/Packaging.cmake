# Debian packages of the game and the account server (scripts/package runs cpack):
#   diamondgrove           the game: program, assets, desktop entry and icon
#   diamondgrove-accountd  the server: program, example settings, systemd unit
# Each install() names its component; what only a package needs is installed here.
set(DG_PACKAGE_VERSION ${DG_VERSION})
# The changelog records each version as it is released; its newest entry must be this one.
file(STRINGS ${DG_SOURCE_DIR}/packaging/changelog dg_changelog_top LIMIT_COUNT 1)
if(NOT dg_changelog_top MATCHES "^diamondgrove \\(${DG_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog's newest entry (\"${dg_changelog_top}\") is not for version ${DG_VERSION} "
                      "(project() in CMakeLists.txt): add an entry for it")
endif()
set(DG_PACKAGING_DIR ${DG_SOURCE_DIR}/packaging)

# The changelog and the manual pages, compressed as Debian's tools expect; the pages' @DG_VERSION@
# is the build's version.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
foreach(file changelog diamondgrove.6 diamondgrove-accountd.8)
  configure_file(${DG_PACKAGING_DIR}/${file} ${CMAKE_BINARY_DIR}/packaging/${file} @ONLY)
  execute_process(COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/${file} OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/${file}.gz)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DG_PACKAGING_DIR}/${file})
endforeach()
set(dg_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/diamondgrove.6.gz DESTINATION share/man/man6 COMPONENT game EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/packaging/diamondgrove-accountd.8.gz DESTINATION share/man/man8
        COMPONENT server EXCLUDE_FROM_ALL)

foreach(pair "game;diamondgrove" "server;diamondgrove-accountd")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${DG_PACKAGING_DIR}/copyright ${dg_changelog}
          DESTINATION share/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

install(FILES ${DG_PACKAGING_DIR}/diamondgrove.desktop DESTINATION share/applications
        COMPONENT game EXCLUDE_FROM_ALL)
# The icon: the square SVG, and PNGs of the sizes menus and docks ask for, rasterised from it.
set(dg_icon_svg ${DG_SOURCE_DIR}/assets/Art/Icon/diamondgrove.svg)
install(FILES ${dg_icon_svg} DESTINATION share/icons/hicolor/scalable/apps COMPONENT game EXCLUDE_FROM_ALL)
find_program(DG_RSVG rsvg-convert REQUIRED)
set(dg_icon_pngs)
foreach(size 48 64 128 256 512)
  set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/diamondgrove.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}
    COMMAND ${DG_RSVG} -w ${size} -h ${size} -o ${png} ${dg_icon_svg}
    DEPENDS ${dg_icon_svg} VERBATIM)
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT game EXCLUDE_FROM_ALL)
  list(APPEND dg_icon_pngs ${png})
endforeach()
add_custom_target(dg_icons ALL DEPENDS ${dg_icon_pngs})
# What software centres list: the AppStream metainfo of the game.
configure_file(${DG_PACKAGING_DIR}/diamondgrove.metainfo.xml ${CMAKE_BINARY_DIR}/packaging/diamondgrove.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/diamondgrove.metainfo.xml DESTINATION share/metainfo
        RENAME example.diamondgrove.DiamondGrove.metainfo.xml COMPONENT game EXCLUDE_FROM_ALL)
install(FILES ${DG_PACKAGING_DIR}/accountd.example.toml
        DESTINATION share/doc/diamondgrove-accountd/examples RENAME accountd.toml
        COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${DG_PACKAGING_DIR}/README.Debian DESTINATION share/doc/diamondgrove-accountd
        COMPONENT server EXCLUDE_FROM_ALL)
# Debian 12 keeps the units of packages in /lib/systemd/system.
install(FILES ${DG_PACKAGING_DIR}/diamondgrove-accountd.service DESTINATION /lib/systemd/system
        COMPONENT server EXCLUDE_FROM_ALL)
# The server's maintainer scripts: the unit enabled at installation, restarted by an
# upgrade, stopped by a removal (packaging/accountd-maintainer/).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME diamondgrove)
set(CPACK_PACKAGE_VERSION ${DG_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "Diamond Grove developers <developers@diamondgrove.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME diamondgrove)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")
# The faces the other languages read in (fontconfig finds them): Chinese in Droid Sans
# Fallback, Arabic in Noto Sans Arabic. Without them those texts fall back and the log says
# so; English needs only DejaVu.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "fonts-droid-fallback, fonts-noto-core")
set(CPACK_COMPONENT_GAME_DESCRIPTION "casual reward game with a money tree and path puzzles
Tap the money tree for diamonds, grow it through twenty stages, start timed
boosts and play a 4 x 4 one-stroke path puzzle level after level. Rewards fill
a virtual balance that is spent in a virtual cash-out flow; nothing is ever
paid out.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME diamondgrove-accountd)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${DG_PACKAGING_DIR}/accountd-maintainer/postinst
    ${DG_PACKAGING_DIR}/accountd-maintainer/prerm ${DG_PACKAGING_DIR}/accountd-maintainer/postrm)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "account server for the Diamond Grove game
The HTTPS server the game logs in to: accounts, the cash-out switch, the
blacklist and the forced version, with admin commands. Runs as a systemd
service under a user of its own.")
include(CPack)
