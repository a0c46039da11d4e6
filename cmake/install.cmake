# Installation and the Debian package. Included from the top-level
# CMakeLists.txt after the executables are defined.
include(GNUInstallDirs)

set(scrivlet_data ${CMAKE_CURRENT_LIST_DIR}/../data)

install(TARGETS scrivlet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET scrivlet-info)
  install(TARGETS scrivlet-info RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${scrivlet_data}/scrivlet.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# shared-mime-info and desktop-file-utils pick these up through their own
# dpkg triggers; a hand install runs update-mime-database itself.
install(FILES ${scrivlet_data}/scrivlet-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${scrivlet_data}/scrivlet.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "scrivlet")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Scrivlet developers <scrivlet@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Script editor for the Verdigan scripting language")
set(CPACK_PACKAGE_DESCRIPTION
    "Scrivlet edits Verdigan scripts, lists their declarations, runs the compiler\nand shows the command reference.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "editors")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The Debian 12 runtime packages of the libraries the executables link.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6 (>= 6.4.2), libqt6gui6 (>= 6.4.2), libqt6core6 (>= 6.4.2), libqscintilla2-qt6-15 (>= 2.13.3), libstdc++6 (>= 12), libgcc-s1 (>= 3.0), libc6 (>= 2.36)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
include(CPack)
