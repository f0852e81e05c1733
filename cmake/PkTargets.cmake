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

# The layers of src/. Each folder is one static library, pk_<folder>, from the folder's .cpp
# files (main.cpp, where there is one, is the folder's program and stays out). DEPENDS names
# the folders directly below it; the library links them, and its files may include headers
# of those folders and of everything below them, never of a folder above or beside it.
#   pk_layer(maps DEPENDS gps geo)
function(pk_layer folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(name IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endforeach()
  add_library(pk_${folder} STATIC ${sources})
  pk_target_defaults(pk_${folder})
  target_include_directories(pk_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(pk_${folder} PUBLIC pk_${dep})
  endforeach()
  pk_declare_layer(${folder} DEPENDS ${ARG_DEPENDS})
endfunction()

# Records what a folder's files may include, for the include check of src/CMakeLists.txt:
# the folder itself and everything below the folders it depends on.
function(pk_declare_layer folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(allowed ${folder})
  foreach(dep IN LISTS ARG_DEPENDS)
    get_property(below GLOBAL PROPERTY PK_LAYER_${dep})
    if(NOT below)
      message(FATAL_ERROR "layer ${folder} depends on ${dep}, which is not declared before it")
    endif()
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY PK_LAYER_${folder} ${allowed})
  list(JOIN allowed " " allowed_text)
  set_property(GLOBAL APPEND PROPERTY PK_LAYER_TABLE "${folder}: ${allowed_text}")
endfunction()
