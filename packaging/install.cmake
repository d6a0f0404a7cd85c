# The desktop side of the install: launcher entry, icons, AppStream metadata,
# the manual page, and the Debian package CPack makes from all of it.
set(SKY_APP_ID org.skyramp.Skyramp)
set(SKY_PKG ${CMAKE_SOURCE_DIR}/packaging)

install(FILES ${SKY_PKG}/${SKY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SKY_PKG}/${SKY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${SKY_PKG}/icons/skyramp-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${SKY_APP_ID}.png)
endforeach()
install(FILES ${SKY_PKG}/icons/skyramp.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${SKY_APP_ID}.svg)

# The manual page's options are the program's own --help list (make_man.cmake),
# and manual pages ship compressed, as Debian's man expects them.
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/skyramp.6
                   COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:skyramp> -DIN=${SKY_PKG}/skyramp.6.in
                           -DOUT=${CMAKE_BINARY_DIR}/skyramp.6 -DVERSION=${PROJECT_VERSION} -P ${SKY_PKG}/make_man.cmake
                   DEPENDS skyramp ${SKY_PKG}/skyramp.6.in ${SKY_PKG}/make_man.cmake VERBATIM)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/skyramp.6.gz
                   COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_BINARY_DIR}/skyramp.6 > ${CMAKE_BINARY_DIR}/skyramp.6.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/skyramp.6 VERBATIM)
add_custom_target(manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/skyramp.6.gz)
install(FILES ${CMAKE_BINARY_DIR}/skyramp.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skyramp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Skyramp developers <skyramp@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 3D stunt-driving game")
set(CPACK_PACKAGE_DESCRIPTION "Pick a mode, a level and a vehicle, then drive over ramps, loops and moving
hazards, fly scripted stunts and reach the finish. Keyboard, mouse, touch and
gamepad controls.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the program links come from dpkg-shlibdeps; what SDL and epoxy
# open at run time (GL, EGL and Mesa's drivers, the software rasteriser
# included, for machines with no GPU) is named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The UI's three faces (content/ui/style.json): without them an installed game
# falls back to the built-in bitmap font and loses its icons.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libgl1, libegl1, libgl1-mesa-dri, libegl-mesa0, libglx-mesa0, fonts-dejavu-core, fonts-bebas-neue, fonts-material-design-icons-iconfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libopenal-data")
set(CPACK_STRIP_FILES ON)
include(CPack)

if(SKY_BUILD_TESTS)
  # The desktop files are checked by the validators desktops and software
  # centres use; a file they reject would not show up in the launcher.
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(APPSTREAMCLI appstreamcli)
  if(DESKTOP_FILE_VALIDATE)
    add_test(NAME packaging.desktop_entry_validates
             COMMAND ${DESKTOP_FILE_VALIDATE} ${SKY_PKG}/${SKY_APP_ID}.desktop)
    set_tests_properties(packaging.desktop_entry_validates PROPERTIES LABELS platform)
  endif()
  if(APPSTREAMCLI)
    add_test(NAME packaging.metainfo_validates
             COMMAND ${APPSTREAMCLI} validate --no-net ${SKY_PKG}/${SKY_APP_ID}.metainfo.xml)
    set_tests_properties(packaging.metainfo_validates PROPERTIES LABELS platform)
  endif()
  # An install into a scratch prefix runs a headless level from there: the
  # installed game finds its content through its own location, not the sources.
  add_test(NAME packaging.installed_game_runs
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-test
                   -P ${SKY_PKG}/installed_run_test.cmake)
  set_tests_properties(packaging.installed_game_runs PROPERTIES LABELS platform)
endif()
