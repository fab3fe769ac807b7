# cmake --install: the libraries (component "libraries"), and the public
# headers, the CMake package (find_package(trailgrid CONFIG) ->
# trailgrid::trailgrid) and trailgrid.pc (component "development"). The demo
# ("demo") and trailgrid-bench ("runner") are installed only by name:
# cmake --install <build> --component demo.
include(CMakePackageConfigHelpers)

install(TARGETS trailgrid trailgrid_heap trailgrid_hash EXPORT trailgridTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libraries)
install(FILES trailgrid/include/trailgrid/trailgrid.h trailgrid/include/trailgrid/searcher.h
  trailgrid/include/trailgrid/maps.h trailgrid/include/trailgrid/any_angle.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/trailgrid COMPONENT development)

set(TRAILGRID_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/trailgrid)
install(EXPORT trailgridTargets NAMESPACE trailgrid:: DESTINATION ${TRAILGRID_CMAKE_DIR} COMPONENT development)
configure_package_config_file(cmake/trailgridConfig.cmake.in
  ${PROJECT_BINARY_DIR}/trailgridConfig.cmake INSTALL_DESTINATION ${TRAILGRID_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/trailgridConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/trailgridConfig.cmake ${PROJECT_BINARY_DIR}/trailgridConfigVersion.cmake
  DESTINATION ${TRAILGRID_CMAKE_DIR} COMPONENT development)

# NB: the prefix is found from the .pc file's own place, so the installed
# tree can be moved or installed with --prefix. The Debian packages name
# /usr itself, which pkg-config then leaves out of the flags.
if(TRAILGRID_PACKAGING)
  set(TRAILGRID_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH to_prefix /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  string(REGEX REPLACE "/$" "" to_prefix ${to_prefix})
  set(TRAILGRID_PC_PREFIX "\${pcfiledir}/${to_prefix}")
endif()
configure_file(cmake/trailgrid.pc.in ${PROJECT_BINARY_DIR}/trailgrid.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/trailgrid.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

if(TARGET pathdemo)
  install(TARGETS pathdemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo EXCLUDE_FROM_ALL)
endif()
if(TARGET trailgrid-bench)
  install(TARGETS trailgrid-bench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runner EXCLUDE_FROM_ALL)
endif()
