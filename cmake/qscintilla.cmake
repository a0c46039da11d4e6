# The editing component. By default it is built from Debian's source package
# with the patches in third_party/qscintilla (scripts/build-qscintilla.sh,
# once for every build directory, into build/qscintilla) and linked
# statically; when that fails, or with the option off, the system's
# libqscintilla2-qt6 is used. Either way the target is QScintilla::QScintilla.
option(SCRIVLET_OWN_QSCINTILLA
       "Build the editing component from source with our patches (the system's library when that fails)" ON)

set(scrivlet_qsci_patches ${CMAKE_SOURCE_DIR}/third_party/qscintilla)
set(scrivlet_qsci_script ${CMAKE_SOURCE_DIR}/scripts/build-qscintilla.sh)
set(scrivlet_qsci_out ${CMAKE_SOURCE_DIR}/build/qscintilla)

if(SCRIVLET_OWN_QSCINTILLA)
  file(STRINGS ${scrivlet_qsci_patches}/series scrivlet_qsci_series REGEX "^[^#]")
  list(FILTER scrivlet_qsci_series EXCLUDE REGEX "^[ \t]*$")
  list(LENGTH scrivlet_qsci_series scrivlet_qsci_count)
  list(TRANSFORM scrivlet_qsci_series STRIP)
  list(TRANSFORM scrivlet_qsci_series PREPEND ${scrivlet_qsci_patches}/)
  # A changed script, series or patch configures again, which rebuilds.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${scrivlet_qsci_script} ${scrivlet_qsci_patches}/series ${scrivlet_qsci_series})

  execute_process(COMMAND bash ${scrivlet_qsci_script} ${scrivlet_qsci_out}
                  RESULT_VARIABLE scrivlet_qsci_result
                  ERROR_VARIABLE scrivlet_qsci_error
                  ERROR_STRIP_TRAILING_WHITESPACE)
  if(scrivlet_qsci_result EQUAL 0)
    add_library(QScintilla::QScintilla STATIC IMPORTED)
    # Our headers as -I, ahead of Qt's -isystem directory, which holds the
    # system's copy of the same headers.
    set_target_properties(QScintilla::QScintilla PROPERTIES
      IMPORTED_LOCATION ${scrivlet_qsci_out}/lib/libqscintilla2_qt6.a
      INTERFACE_INCLUDE_DIRECTORIES ${scrivlet_qsci_out}/include
      SYSTEM FALSE
      INTERFACE_LINK_LIBRARIES "Qt6::Widgets;Qt6::PrintSupport"
      # The series lays out a changed line from where it changed: the
      # editor lets longer lines be edited.
      INTERFACE_COMPILE_DEFINITIONS SCRIVLET_LONG_LINE_LAYOUT)
    # A component rebuilt, or removed, for another build directory
    # configures this one again, which relinks against it or rebuilds it.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scrivlet_qsci_out}/stamp)
    message(STATUS "QScintilla: built from source with ${scrivlet_qsci_count} patches")
  else()
    message(WARNING "QScintilla could not be built from source, so the system's library is used: "
                    "${scrivlet_qsci_error}")
  endif()
endif()

if(NOT TARGET QScintilla::QScintilla)
  find_package(QScintilla REQUIRED)
  message(STATUS "QScintilla: system library")
endif()
