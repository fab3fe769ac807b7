# Finds the packages of the tests, the demo, the benchmarks and the Python
# module. A part whose packages are missing is switched off for this build
# (the variable shadows the cache option), and one message names every part
# skipped and the Debian packages that bring it back. With
# TRAILGRID_REQUIRE_ALL the first missing package is an error instead.
set(trailgrid_mode "")
if(TRAILGRID_REQUIRE_ALL)
  set(trailgrid_mode REQUIRED)
endif()
set(trailgrid_skipped "")
set(trailgrid_missing_packages "")

if(TRAILGRID_BUILD_TESTS)
  find_package(GTest ${trailgrid_mode})
  if(NOT GTest_FOUND)
    set(TRAILGRID_BUILD_TESTS OFF)
    list(APPEND trailgrid_skipped "the tests (GoogleTest not found)")
    list(APPEND trailgrid_missing_packages libgtest-dev)
  endif()
endif()

if(TRAILGRID_BUILD_DEMO)
  set(trailgrid_qt_components Widgets)
  if(TRAILGRID_BUILD_TESTS)
    list(APPEND trailgrid_qt_components Test)
  endif()
  find_package(Qt6 ${trailgrid_mode} COMPONENTS ${trailgrid_qt_components})
  if(NOT Qt6_FOUND)
    set(TRAILGRID_BUILD_DEMO OFF)
    list(APPEND trailgrid_skipped "pathdemo (Qt 6 Widgets not found)")
    list(APPEND trailgrid_missing_packages qt6-base-dev)
  endif()
endif()

if(TRAILGRID_BUILD_BENCH)
  find_package(benchmark ${trailgrid_mode})
  if(NOT benchmark_FOUND)
    set(TRAILGRID_BUILD_BENCH OFF)
    list(APPEND trailgrid_skipped "the benchmarks and trailgrid-bench (Google Benchmark not found)")
    list(APPEND trailgrid_missing_packages libbenchmark-dev)
  endif()
endif()

if(TRAILGRID_BUILD_PYTHON)
  # NB: Debian's own interpreter, which python3-numpy and the package are
  # for, ahead of any other python3 on the PATH.
  if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python_EXECUTABLE /usr/bin/python3)
  endif()
  set(PYBIND11_FINDPYTHON ON)
  find_package(Python ${trailgrid_mode} COMPONENTS Interpreter Development.Module)
  if(Python_FOUND)
    find_package(pybind11 2.10 CONFIG ${trailgrid_mode})
  endif()
  if(NOT Python_FOUND OR NOT pybind11_FOUND)
    set(TRAILGRID_BUILD_PYTHON OFF)
    list(APPEND trailgrid_skipped "the Python module (python3-dev or pybind11-dev not found)")
    list(APPEND trailgrid_missing_packages python3-dev pybind11-dev)
  endif()
endif()

if(trailgrid_skipped)
  list(JOIN trailgrid_skipped ", " trailgrid_skipped_text)
  list(JOIN trailgrid_missing_packages " " trailgrid_packages_text)
  message(NOTICE "trailgrid: building without ${trailgrid_skipped_text}. "
    "To build them too: apt-get install ${trailgrid_packages_text}, then configure again.")
endif()
