# The installed files' validators and the Debian package, checked by scripts with the tools a
# packager uses (desktop-file-validate, appstreamcli, man, cpack, dpkg, lintian).
add_test(NAME desktop_files
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/desktop_files_test.sh
                 ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
add_test(NAME debian_package
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/debian_package_test.sh ${PROJECT_BINARY_DIR}
                 ${CMAKE_CPACK_COMMAND})
set_tests_properties(debian_package PROPERTIES TIMEOUT 300)
