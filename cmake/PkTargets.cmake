# Shared target settings. Flags are per target, never global.

# Compile options every project target gets.
function(pk_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(PK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(PK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(PK_FUZZ)
    # Coverage for libFuzzer in every library the fuzz targets link.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(PK_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# One GoogleTest executable from every .cpp in one folder of tests/.
#   pk_add_test_folder(NAME test_gps FOLDER gps LIBS pkurevo_core [...])
function(pk_add_test_folder)
  cmake_parse_arguments(ARG "" "NAME;FOLDER" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  pk_target_defaults(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} pk_test_support GTest::gtest_main GTest::gmock)
  # One value per property: a list value would be split into separate property names.
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TZ=Asia/Tokyo" ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
endfunction()
