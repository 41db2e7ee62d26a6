# Install rules and the Debian package (cpack -G DEB).
#   bin/mergefront
#   share/mergefront/<bundle>            every bundle of the data folder (the
#                                        UI fonts travel in the "ui" bundle)
#   share/applications/<id>.desktop      the desktop entry
#   share/icons/hicolor/<n>x<n>/apps/<id>.png   48, 128, 256 and 512 px
#   share/metainfo/<id>.metainfo.xml     AppStream metadata
# The installed executable finds its bundles from its own prefix
# (DefaultDataDir in app/HostOptions.cpp).
set(MF_APP_ID org.mergefront.Mergefront)

# The application icon, drawn by the icon tool from the unit art.
set(mf_app_icons ${CMAKE_BINARY_DIR}/app-icons)
set(mf_app_icon_files)
foreach(size 48 128 256 512)
  list(APPEND mf_app_icon_files ${mf_app_icons}/${size}x${size}/apps/${MF_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${mf_app_icon_files}
  COMMAND mf_iconsgen --app-icon ${mf_app_icons} --name ${MF_APP_ID}
  DEPENDS mf_iconsgen
  COMMENT "Drawing the application icon" VERBATIM)
add_custom_target(mf_app_icons ALL DEPENDS ${mf_app_icon_files})

configure_file(${PROJECT_SOURCE_DIR}/packaging/${MF_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${MF_APP_ID}.metainfo.xml @ONLY)

install(TARGETS mergefront RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${MF_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/mergefront)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${MF_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${MF_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${mf_app_icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(CPACK_PACKAGE_NAME mergefront)
set(CPACK_PACKAGE_VENDOR "Mergefront")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "merge-and-battle strategy game")
set(CPACK_PACKAGE_DESCRIPTION "Buy melee and ranged soldiers, merge equal ones into stronger grades and watch the army fight the level's enemy formation on its own.")
set(CPACK_PACKAGE_CONTACT "Mergefront developers <dev@mergefront.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time libraries from the linked executable (SDL2, SDL2_ttf,
# Recast/Detour, the C++ runtime); SDL loads the GL library and the Mesa
# driver itself, and the audio backend loads SDL2_mixer when it opens the
# device, so those are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libgl1-mesa-dri, libsdl2-mixer-2.0-0")
include(CPack)
