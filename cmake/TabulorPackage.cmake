# Installing and packaging.
#
# Linux: `cmake --install` puts the program in bin/, the plug-in module with
# its platform library, language and help files in lib/tabulor/ (where an installed `tabulor`
# looks for them: ../lib/tabulor/ from its own folder), and the man page in
# share/man/man1/. CPack makes a Debian package of the same tree under /usr,
# with the library dependencies that dpkg-shlibdeps finds.
#
# Windows: the target `tabulor_zip` makes Tabulor.zip in the build folder:
# Plugins/Tabulor/ with Tabulor.dll, the language and help files, and a short
# readme of the install step.
set(TABULOR_RES_DIR ${PROJECT_SOURCE_DIR}/res)
set(TABULOR_SHIPPED_RES ${TABULOR_RES_DIR}/TabulorEng.lng ${TABULOR_RES_DIR}/TabulorEng.hlf
    ${TABULOR_RES_DIR}/TabulorRus.lng ${TABULOR_RES_DIR}/TabulorRus.hlf)

if(WIN32)
  set(zip_root ${CMAKE_BINARY_DIR}/zip)
  set(zip_folder ${zip_root}/Plugins/Tabulor)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/Tabulor.zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_root}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_folder}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tabulor_module> ${TABULOR_SHIPPED_RES}
            ${TABULOR_RES_DIR}/README-Windows.txt ${zip_folder}
    COMMAND ${CMAKE_COMMAND} -E chdir ${zip_root}
            ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/Tabulor.zip --format=zip Plugins
    DEPENDS tabulor_module ${TABULOR_SHIPPED_RES} ${TABULOR_RES_DIR}/README-Windows.txt
    VERBATIM)
  add_custom_target(tabulor_zip DEPENDS ${CMAKE_BINARY_DIR}/Tabulor.zip)
  return()
endif()

# The platform library is shared by the program and the module: it goes beside
# the module, and both find it there from their own place.
set_target_properties(tabulor PROPERTIES INSTALL_RPATH "$ORIGIN/../lib/tabulor")
set_target_properties(tabulor_module PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS tabulor RUNTIME DESTINATION bin)
install(TARGETS tabulor_module LIBRARY DESTINATION lib/tabulor)
install(TARGETS tabulor_platform LIBRARY DESTINATION lib/tabulor)
install(FILES ${TABULOR_SHIPPED_RES} DESTINATION lib/tabulor)
install(FILES ${TABULOR_RES_DIR}/tabulor.1 DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabulor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tabulor developers <tabulor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browse and edit DBF tables in the terminal")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
