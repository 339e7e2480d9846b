# helpers_e2e_test(<name> [LINKS] [LIBS libs...]): the GoogleTest program <name>.cpp of the
# current folder; each of its TEST_F cases runs as a ctest test of its own, in a Wine prefix and
# session of its own (own_prefix.py; LINKS: with folder links leading out of the user's folders).
function(helpers_e2e_test name)
  cmake_parse_arguments(ARG "LINKS" "" "LIBS" ${ARGN})
  add_executable(${name} ${name}.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  suite_apply_common(${name})
  suite_link_static(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} suite_test_support GTest::gtest_main)
  target_compile_options(${name} PRIVATE -O0)
  target_precompile_headers(${name} REUSE_FROM suite_test_pch)
  set(options)
  if(ARG_LINKS)
    set(options --links)
  endif()
  file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp" cases REGEX "^TEST_F\\(")
  foreach(line IN LISTS cases)
    string(REGEX REPLACE "^TEST_F\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\).*" "\\1.\\2" case "${line}")
    suite_host_test(NAME programs_helpers_${name}.${case}
      COMMAND /usr/bin/python3 "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/own_prefix.py" ${options}
              "$<TARGET_FILE:${name}>" --gtest_brief=1 --gtest_filter=${case})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp")
endfunction()
