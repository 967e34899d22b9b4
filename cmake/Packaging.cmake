# The installed layout and the Debian package.
#   cmake --install <build> --prefix <prefix>
#     bin/velquin, lib/velquin/libsectorpress.so, share/velquin/ (data),
#     share/applications/, share/mime/packages/, share/icons/hicolor/
#   cd <build> && cpack -G DEB
if(TARGET sectorpress)
  # Loaded by the editor at run time from its library folder, never linked:
  # a private library without a development interface.
  install(TARGETS sectorpress LIBRARY DESTINATION ${VELQUIN_INSTALL_LIBRARY_DIR} NAMELINK_SKIP)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright DESTINATION share/doc/velquin)
# Debian keeps a package's change log compressed, without a time stamp.
set(changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/debian/changelog > ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/changelog)
add_custom_target(velquin_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION share/doc/velquin)

set(CPACK_PACKAGE_NAME velquin)
set(CPACK_PACKAGE_VENDOR Quorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorel <support@quorel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen editor for Lumio touch-screen display modules")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorel Velquin designs the pages of the Lumio touch-screen display modules:\n\
touch keys, number and text fields, icons, animations, gauges, sliders and\n\
QR codes bound to the module's VP variables. It compiles a project into the\n\
module's own files, builds the module's disk image and writes it to the\n\
module's USB disk.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, so dpkg-shlibdeps does not see them: the picture plugin the
# toolbar pictures need, and Qt's own Chinese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorel.example/velquin")
include(CPack)
