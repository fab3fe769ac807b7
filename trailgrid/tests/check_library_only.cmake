# Configures the source tree as a machine with only cmake, ninja and a
# compiler would, by hiding GoogleTest, Qt 6, Google Benchmark, Python and
# pybind11 from find_package. The build must then hold the library alone, say once what it
# skipped and which Debian packages bring it back, and install the library's
# files; with TRAILGRID_REQUIRE_ALL the same configuration must fail.
file(REMOVE_RECURSE ${WORK_DIR})
set(hidden -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON)

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G Ninja
  -DCMAKE_BUILD_TYPE=Release ${hidden}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the library-only configuration failed: ${out}${err}")
endif()
set(notice "trailgrid: building without the tests (GoogleTest not found), pathdemo (Qt 6 Widgets not found), the benchmarks and trailgrid-bench (Google Benchmark not found), the Python module (python3-dev or pybind11-dev not found). To build them too: apt-get install libgtest-dev qt6-base-dev libbenchmark-dev python3-dev pybind11-dev, then configure again.")
string(FIND "${err}" "${notice}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the configuration does not say what it skipped; it said: ${err}")
endif()
string(REGEX MATCHALL "trailgrid: building without" notices "${err}")
list(LENGTH notices count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${count} notices of skipped parts instead of one: ${err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build -j 4 RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the library-only build failed: ${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --target help OUTPUT_VARIABLE targets)
foreach(part IN ITEMS pathdemo trailgrid-bench trailgrid_internal trailgrid_test_support gtest trailgrid_python)
  if(targets MATCHES "(^|\n)${part}[:\n]")
    message(FATAL_ERROR "the library-only build has the target ${part}")
  endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${WORK_DIR}/build --prefix ${prefix} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing the library-only build failed")
endif()
foreach(wanted IN ITEMS include/trailgrid/trailgrid.h include/trailgrid/searcher.h include/trailgrid/maps.h
    include/trailgrid/any_angle.h
    ${LIBDIR}/libtrailgrid.so.1 ${LIBDIR}/libtrailgrid-heap.so.1 ${LIBDIR}/libtrailgrid-hash.so.1
    ${LIBDIR}/cmake/trailgrid/trailgridConfig.cmake ${LIBDIR}/pkgconfig/trailgrid.pc)
  if(NOT EXISTS ${prefix}/${wanted})
    message(FATAL_ERROR "the library-only install lacks ${wanted}")
  endif()
endforeach()
if(EXISTS ${prefix}/bin)
  message(FATAL_ERROR "the library-only install put programs into bin/")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/required -G Ninja
  -DTRAILGRID_REQUIRE_ALL=ON ${hidden} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "TRAILGRID_REQUIRE_ALL accepted a machine without GoogleTest")
endif()
if(NOT err MATCHES "GTest")
  message(FATAL_ERROR "TRAILGRID_REQUIRE_ALL failed without naming GoogleTest: ${err}")
endif()
message(STATUS "the library-only build works")
