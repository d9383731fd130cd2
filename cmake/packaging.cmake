# Installation, desktop integration (menu entry, icons, AppStream metadata),
# the macOS application bundle and the Debian package.
#
# One reverse-DNS id names the desktop entry, the metadata, the icon and the
# bundle, so that menus, software centres and window managers tie them together.
include(GNUInstallDirs)

set(RENAMER_APP_ID "io.github.kolvendar.Renamer")
set(RENAMER_HOMEPAGE "https://kolvendar.github.io/renamer/")
get_filename_component(RENAMER_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}/../packaging" ABSOLUTE)
set(RENAMER_ICON_DIR "${RENAMER_PACKAGING_DIR}/icons")
# The sizes rendered from the SVG (packaging/render-icons.sh) and committed.
set(RENAMER_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# The window icon, compiled into the program (app/main.cpp loads it).
set_property(TARGET kolvendar-renamer PROPERTY AUTORCC ON)
target_sources(kolvendar-renamer PRIVATE "${RENAMER_PACKAGING_DIR}/icon.qrc")

if(APPLE)
  # An application bundle with its Info.plist and, where iconutil is at hand,
  # an .icns made from the committed PNGs.
  set(renamer_icns "")
  find_program(RENAMER_ICONUTIL iconutil)
  if(RENAMER_ICONUTIL)
    set(iconset "${CMAKE_CURRENT_BINARY_DIR}/packaging/${RENAMER_APP_ID}.iconset")
    file(REMOVE_RECURSE "${iconset}")
    file(MAKE_DIRECTORY "${iconset}")
    # iconutil's names: the point size, and the pixel size twice that for @2x.
    foreach(entry 16:16x16 32:16x16@2x 32:32x32 64:32x32@2x 128:128x128
                  256:128x128@2x 256:256x256 512:256x256@2x 512:512x512)
      string(REPLACE ":" ";" entry "${entry}")
      list(GET entry 0 pixels)
      list(GET entry 1 name)
      file(COPY_FILE "${RENAMER_ICON_DIR}/${pixels}x${pixels}/${RENAMER_APP_ID}.png"
                     "${iconset}/icon_${name}.png")
    endforeach()
    set(icns "${CMAKE_CURRENT_BINARY_DIR}/packaging/${RENAMER_APP_ID}.icns")
    execute_process(COMMAND "${RENAMER_ICONUTIL}" -c icns "${iconset}" -o "${icns}"
                    RESULT_VARIABLE iconutil_result)
    if(iconutil_result EQUAL 0)
      set(renamer_icns "${icns}")
    else()
      message(WARNING "iconutil failed (${iconutil_result}); the bundle has no icon")
    endif()
  endif()
  if(renamer_icns)
    target_sources(kolvendar-renamer PRIVATE "${renamer_icns}")
    set_source_files_properties("${renamer_icns}" PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
    set_target_properties(kolvendar-renamer PROPERTIES MACOSX_BUNDLE_ICON_FILE "${RENAMER_APP_ID}.icns")
  endif()
  set_target_properties(kolvendar-renamer PROPERTIES
    MACOSX_BUNDLE TRUE
    MACOSX_BUNDLE_INFO_PLIST "${RENAMER_PACKAGING_DIR}/Info.plist.in"
    MACOSX_BUNDLE_BUNDLE_NAME "Kolvendar Renamer"
    MACOSX_BUNDLE_GUI_IDENTIFIER "${RENAMER_APP_ID}"
    MACOSX_BUNDLE_BUNDLE_VERSION "${PROJECT_VERSION}"
    MACOSX_BUNDLE_SHORT_VERSION_STRING "${PROJECT_VERSION}"
    MACOSX_BUNDLE_LONG_VERSION_STRING "${PROJECT_VERSION}"
    MACOSX_BUNDLE_INFO_STRING "Menedżer nazw plików - Kolvendar ${PROJECT_VERSION}"
    MACOSX_BUNDLE_COPYRIGHT "Copyright 2026 Kolvendar")
  install(TARGETS kolvendar-renamer BUNDLE DESTINATION . RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(TARGETS kolvendar RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  return()
endif()

# Directories the installation makes get 0755 whatever the umask of the
# shell that runs `cmake --install` or cpack (0775 under umask 0002).
set(renamer_directory_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${renamer_directory_permissions})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${renamer_directory_permissions})

# The window and, beside it, the terminal command.
install(TARGETS kolvendar-renamer kolvendar RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The desktop entry names the program by its installed path, and that path is
# known only at install time (`cmake --install --prefix` may differ from the
# configured prefix), so the entry is filled in then.
install(CODE "
set(renamer_desktop_in \"${RENAMER_PACKAGING_DIR}/${RENAMER_APP_ID}.desktop.in\")
set(renamer_desktop_out \"${CMAKE_CURRENT_BINARY_DIR}/packaging/${RENAMER_APP_ID}.desktop\")
set(renamer_bindir \"${CMAKE_INSTALL_BINDIR}\")
set(renamer_datadir \"${CMAKE_INSTALL_DATADIR}\")
")
install(CODE [[
foreach(dir renamer_bindir renamer_datadir)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(exec "${renamer_bindir}/kolvendar-renamer")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[^-A-Za-z0-9_./+%~@]")
  # A path with a space or a reserved character becomes a quoted argument:
  # " ` $ \ take a backslash, and every backslash is doubled once more
  # because the key's value is unescaped before the quoting is read.
  string(REPLACE "\\" "\\\\" exec "${exec}")
  foreach(reserved "\"" "`" "$")
    string(REPLACE "${reserved}" "\\${reserved}" exec "${exec}")
  endforeach()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
set(RENAMER_DESKTOP_EXEC "${exec}")
configure_file("${renamer_desktop_in}" "${renamer_desktop_out}" @ONLY)
file(INSTALL DESTINATION "${renamer_datadir}/applications" TYPE FILE FILES "${renamer_desktop_out}")
]])

install(FILES "${RENAMER_PACKAGING_DIR}/${RENAMER_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${RENAMER_ICON_DIR}/${RENAMER_APP_ID}.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size IN LISTS RENAMER_ICON_SIZES)
  install(FILES "${RENAMER_ICON_DIR}/${size}x${size}/${RENAMER_APP_ID}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${CMAKE_CURRENT_LIST_DIR}/../LICENSE"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/kolvendar-renamer" RENAME copyright)

# The manual pages and the Debian changelog, compressed the way Debian keeps
# them (no name or time stamp in the gzip header, so builds are reproducible).
foreach(doc kolvendar-renamer.1 kolvendar.1 changelog.Debian)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${RENAMER_PACKAGING_DIR}/${doc}")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/packaging")
  execute_process(COMMAND gzip -9nc "${RENAMER_PACKAGING_DIR}/${doc}"
                  OUTPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/packaging/${doc}.gz"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/packaging/kolvendar-renamer.1.gz"
              "${CMAKE_CURRENT_BINARY_DIR}/packaging/kolvendar.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/kolvendar-renamer")

# The Debian package: `cpack -G DEB` in the build directory.
set(CPACK_PACKAGE_NAME "kolvendar-renamer")
set(CPACK_PACKAGE_VENDOR "Kolvendar")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# A Debian revision of its own, as packaging/changelog.Debian numbers it.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_HOMEPAGE_URL "${RENAMER_HOMEPAGE}")
set(CPACK_PACKAGE_CONTACT "Kolvendar <kolvendar@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file renamer for one folder, with a Polish interface")
# Wrapped by hand: Debian shows the long description as it is written.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Menedżer nazw plików - Kolvendar renames the entries of one chosen folder"
  "in a single pass: MP3 names holding a bracketed performer, MP3 names from"
  "their ID3 performer and title tags (a PNG image of the same name is renamed"
  "along), or every name to lower or to upper case. A rename never replaces an"
  "existing entry and file contents are never written.")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_CURRENT_LIST_DIR}/../LICENSE")
set(CPACK_GENERATOR "DEB")
set(CPACK_STRIP_FILES ON)
# Installed with the final prefix under a staging DESTDIR, so the desktop
# entry written at install time names /usr/bin, not the staging directory.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the program links come from dpkg-shlibdeps; Qt loads its
# platform plugins and its Polish translations at run time, so those are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
include(CPack)
