# The Debian package, built by `cmake --build build --target package` (or cpack in build/).
# dpkg-shlibdeps finds the libraries the programs link; the Qt SQL drivers are plugins loaded at
# run time, which it cannot see, so they are named here: the embedded default cannot start
# without the SQLite one, the server profiles need theirs only where they are used.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvek maintainers <orvek@vendrake.com.br>"
    CACHE STRING "The package's maintainer, as Name <address>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "summarise fiscal printers' Z reductions")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orvek summarises the Z reductions of a shop's fiscal printers (BR_REDUCAOZ,
BR_ITENS_RZ) into the tables OrvekMestre (one row per printer and day) and
OrvekAnalitico (one row per taxed, cancelled or discounted totalizer) of the
same database, for a range of days. The data may lie in a folder of Paradox
tables (the shop's programs' own), an embedded SQLite file, a Firebird server,
or SQL Server (or PostgreSQL) reached through an ODBC data source.
.
The package holds the window Orvek and the command orvek-cli, which runs the
same export from a terminal or a scheduler.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-ibase, libqt6sql6-odbc, tdsodbc")
set(CPACK_STRIP_FILES ON)
# Files and folders of the package belong to root, whoever builds it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# Debian's copyright file and the changelog every package carries, compressed as policy asks.
set(ORVEK_PACKAGE_DOC ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(ORVEK_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${ORVEK_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > ${ORVEK_CHANGELOG}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${ORVEK_CHANGELOG})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright ${ORVEK_CHANGELOG}
        DESTINATION ${ORVEK_PACKAGE_DOC})

include(CPack)
