# Installation and the Debian package. Included from the top-level
# CMakeLists.txt after the executables are defined.
include(GNUInstallDirs)

set(scrivlet_data ${CMAKE_CURRENT_LIST_DIR}/../data)
# Named for the package, not the project (GNUInstallDirs would say "Scrivlet").
set(scrivlet_docdir ${CMAKE_INSTALL_DATADIR}/doc/scrivlet)
set(SCRIVLET_MAINTAINER "Scrivlet Maintainers <scrivlet@users.noreply.github.com>"
    CACHE STRING "The package's Maintainer field and changelog signature: Name <address>")

install(TARGETS scrivlet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET scrivlet-info)
  install(TARGETS scrivlet-info RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET scrivlet-lsp)
  install(TARGETS scrivlet-lsp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${scrivlet_data}/scrivlet.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# shared-mime-info and desktop-file-utils pick these up through their own
# dpkg triggers; a hand install runs update-mime-database itself.
install(FILES ${scrivlet_data}/scrivlet-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${scrivlet_data}/scrivlet.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${scrivlet_data}/io.github.scrivlet.Scrivlet.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${scrivlet_data}/copyright DESTINATION ${scrivlet_docdir})

# The manual pages and the changelog carry the version and the maintainer and
# are installed compressed, as Debian wants them (gzip -n: no name or time in
# the header, so the same sources give the same bytes).
set(SCRIVLET_VERSION ${PROJECT_VERSION})
set(scrivlet_docs_out ${CMAKE_BINARY_DIR}/docs)
set(scrivlet_compressed)
foreach(page scrivlet.1 scrivlet-info.1 scrivlet-lsp.1 changelog)
  if(page STREQUAL "changelog")
    set(source ${scrivlet_data}/changelog.in)
  else()
    set(source ${scrivlet_data}/${page})
  endif()
  configure_file(${source} ${scrivlet_docs_out}/${page} @ONLY)
  add_custom_command(
    OUTPUT ${scrivlet_docs_out}/${page}.gz
    COMMAND gzip -9 -n -f -k ${scrivlet_docs_out}/${page}
    DEPENDS ${scrivlet_docs_out}/${page}
    COMMENT "Compressing ${page}")
  list(APPEND scrivlet_compressed ${scrivlet_docs_out}/${page}.gz)
endforeach()
add_custom_target(scrivlet_docs ALL DEPENDS ${scrivlet_compressed})
add_dependencies(scrivlet scrivlet_docs)
install(FILES ${scrivlet_docs_out}/scrivlet.1.gz ${scrivlet_docs_out}/scrivlet-info.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${scrivlet_docs_out}/scrivlet-lsp.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${scrivlet_docs_out}/changelog.gz DESTINATION ${scrivlet_docdir})

# Installing and packaging take what is built and build nothing themselves:
# `make package` builds the programs, not every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "scrivlet")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${SCRIVLET_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "script editor for the Verdigan scripting language")
set(CPACK_PACKAGE_DESCRIPTION
    "Scrivlet edits Verdigan scripts one at a time, lists their declarations and\nthe IDs they share, runs the external compiler and jumps from its error\nreport to the offending line, and shows the command reference for the word\nunder the caret. scrivlet-info prints the same declaration lists without a\nwindow; scrivlet-lsp gives other editors the same knowledge of scripts over\nthe Language Server Protocol.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/scrivlet/scrivlet")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_LIST_DIR}/../LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "editors")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the executables link are found by dpkg-shlibdeps; the SVG
# plugins that draw the window icon and the plugins that reach the display are
# loaded at run time, so no link names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
include(CPack)
