# End-to-end tests in pytest files, one CTest entry per file:
#
#   tobble_e2e_tests(<name prefix> <folder> [ENVIRONMENT VAR=value...] [RESOURCE_LOCK <name>])
#
# registers <folder>/test_<name>.py as "<prefix>-<name>", run by Debian's own interpreter (which
# has the test packages) with the given environment.

include_guard(GLOBAL)

function(tobble_e2e_tests prefix folder)
  cmake_parse_arguments(E2E "" "RESOURCE_LOCK" "ENVIRONMENT" ${ARGN})
  file(GLOB test_files CONFIGURE_DEPENDS ${folder}/test_*.py)
  foreach(test_file IN LISTS test_files)
    get_filename_component(test_name ${test_file} NAME_WE)
    string(REGEX REPLACE "^test_" "" test_name ${test_name})
    set(name ${prefix}-${test_name})
    add_test(NAME ${name} COMMAND /usr/bin/python3 -m pytest -q -p no:cacheprovider ${test_file})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${E2E_ENVIRONMENT};PYTHONDONTWRITEBYTECODE=1"
      TIMEOUT 300)
    if(E2E_RESOURCE_LOCK)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${E2E_RESOURCE_LOCK})
    endif()
  endforeach()
endfunction()
