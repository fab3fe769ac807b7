# Debian packages with CPack, one per install component:
#   libtrailgrid1     the three shared libraries        (component libraries)
#   libtrailgrid-dev  headers, CMake package, .pc        (component development)
#   trailgrid-tools   trailgrid-bench                    (component runner)
#   pathdemo          the demo                           (component demo)
#   python3-trailgrid the Python module                  (component python)
# Dependencies on other packages come from dpkg-shlibdeps. scripts/package
# configures with TRAILGRID_PACKAGING, which adds the files Debian wants in
# each package; a plain install never sees them.

set(trailgrid_packages libraries:libtrailgrid1 development:libtrailgrid-dev)
if(TARGET trailgrid-bench)
  list(APPEND trailgrid_packages runner:trailgrid-tools)
endif()
if(TARGET pathdemo)
  list(APPEND trailgrid_packages demo:pathdemo)
endif()
if(TARGET trailgrid_python)
  list(APPEND trailgrid_packages python:python3-trailgrid)
endif()

if(TRAILGRID_PACKAGING)
  # NB: Debian wants the changelog compressed with gzip -9n: no name, no time.
  find_program(GZIP gzip REQUIRED)
  set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
  execute_process(COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog
    OUTPUT_FILE ${changelog} COMMAND_ERROR_IS_FATAL ANY)
  foreach(entry IN LISTS trailgrid_packages)
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 component)
    list(GET entry 1 package)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
  # The programs' manual pages, compressed the same way.
  foreach(entry IN ITEMS runner:trailgrid-bench demo:pathdemo)
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 component)
    list(GET entry 1 program)
    if(TARGET ${program})
      set(page ${PROJECT_BINARY_DIR}/packaging/${program}.1.gz)
      execute_process(COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/${program}.1
        OUTPUT_FILE ${page} COMMAND_ERROR_IS_FATAL ANY)
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component} EXCLUDE_FROM_ALL)
    endif()
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trailgrid)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# NB: empty, so that CPack does not put one summary in front of every
# package's own description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "trailgrid developers <trailgrid@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/trailgrid
  ${PROJECT_BINARY_DIR}/components/heap ${PROJECT_BINARY_DIR}/components/hash)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL "")
foreach(entry IN LISTS trailgrid_packages)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 component)
  list(GET entry 1 package)
  list(APPEND CPACK_COMPONENTS_ALL ${component})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${upper}_FILE_NAME DEB-DEFAULT)
endforeach()

set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARIES_DESCRIPTION "jump point and A* path finding on square grids
trailgrid finds paths between the cells of square grids of free and wall
cells, moving between the eight neighbours of a cell, with a jump point
search and a plain A*. This package holds the shared libraries.")
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS libraries)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "jump point and A* path finding on square grids (development files)
trailgrid finds paths between the cells of square grids of free and wall
cells. This package holds the C++17 headers, the CMake package
(find_package(trailgrid)) and trailgrid.pc for pkg-config.")

set(CPACK_DEBIAN_RUNNER_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_RUNNER_DEPENDS libraries)
set(CPACK_DEBIAN_RUNNER_DESCRIPTION "benchmark runner for the trailgrid path finding library
trailgrid-bench runs the standard .map / .scen benchmarks, or generated
mazes and random walls, through trailgrid's searches, checks every path
and reports times and path lengths.")

set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION science)
set(CPACK_COMPONENT_DEMO_DEPENDS libraries)
set(CPACK_DEBIAN_DEMO_DESCRIPTION "interactive demo of the trailgrid path finding library
pathdemo draws a maze, lets walls be painted and erased with the mouse,
and shows the paths that trailgrid's searches find between two cells.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DEPENDS libraries)
# NB: the extension is built for one interpreter's ABI, the one it was
# configured with.
math(EXPR python_next_minor "${Python_VERSION_MINOR} + 1")
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}), \
python3 (<< ${Python_VERSION_MAJOR}.${python_next_minor}), python3-numpy")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-distributed, python3-matplotlib")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "path finding on numpy grids with trailgrid (Python 3)
The Python module trailgrid searches paths on 2-D numpy arrays of walls,
in the arrays' own (row, column) coordinates: shortest octile paths under
either corner rule, jump point search and A*, and batches of queries on
every core with the GIL released. trailgrid.dask spreads a batch over a
Dask cluster; trailgrid.plot draws maps and paths with matplotlib.")

include(CPack)
