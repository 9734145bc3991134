# The layers of the program, one static library per layer and Float size,
# each linking only the layers it uses (KARVO_LAYER_USES_<layer>, the layers
# directly below it; what they use comes with them).
#
# Two things keep a layer from reaching upwards:
# - Includes: a layer's library has an include root of its own that holds
#   nothing but its folder (a link to src/<folder>); a consumer sees the roots
#   of the layers it links and no other. An #include of a header of a layer
#   that is not below fails to compile, in the layers and in the test programs.
#   An include that climbs out of its folder ("../") would find any header
#   beside it, whatever the roots: none is accepted in src/ (checked when the
#   build is configured, karvo_check_includes).
# - Calls: karvo_<layer>_<size>_links is an executable made of the whole
#   library and the libraries it uses; a call into a layer that is not below
#   it is an undefined reference, and the build fails. Each test program
#   links only the library of its layer, so a test cannot call upwards either.
set(KARVO_LAYERS base text matrix expr engine results plot platform console stages terminal)
set(KARVO_LAYER_DIR_base platform/base)
set(KARVO_LAYER_DIR_text text)
set(KARVO_LAYER_DIR_matrix matrix)
set(KARVO_LAYER_DIR_expr expr)
set(KARVO_LAYER_DIR_engine engine)
set(KARVO_LAYER_DIR_results results)
set(KARVO_LAYER_DIR_plot plot)
set(KARVO_LAYER_DIR_platform platform)
set(KARVO_LAYER_DIR_console console)
set(KARVO_LAYER_DIR_stages stages)
set(KARVO_LAYER_DIR_terminal platform/terminal)
set(KARVO_LAYER_USES_base "")
set(KARVO_LAYER_USES_text base)
set(KARVO_LAYER_USES_matrix base)
set(KARVO_LAYER_USES_expr matrix text)
set(KARVO_LAYER_USES_engine expr)
set(KARVO_LAYER_USES_results engine)
set(KARVO_LAYER_USES_plot expr)
set(KARVO_LAYER_USES_platform base)
set(KARVO_LAYER_USES_console platform text)
set(KARVO_LAYER_USES_stages console results plot)
set(KARVO_LAYER_USES_terminal platform)
# What a layer links besides the standard library: the printer (CUPS, libpng)
# for the platform, curses and libchafa for the terminal back end.
set(KARVO_LAYER_LIBRARIES_platform Cups::Cups PNG::PNG)
set(KARVO_LAYER_LIBRARIES_terminal ${CURSES_LIBRARIES} PkgConfig::CHAFA)
set(KARVO_LAYER_INCLUDES_terminal ${CURSES_INCLUDE_DIRS})

function(karvo_program_name size out)
  if(size EQUAL 6)
    set(${out} karvo24 PARENT_SCOPE)
  elseif(size EQUAL 4)
    set(${out} karvo24-single PARENT_SCOPE)
  elseif(size EQUAL 8)
    set(${out} karvo24-double PARENT_SCOPE)
  else()
    message(FATAL_ERROR "unsupported Float size ${size}")
  endif()
endfunction()

# The folders of the layers that lie inside the folder of `layer` (the
# platform's run-time base and terminal back end lie inside src/platform).
function(karvo_nested_layer_dirs layer out)
  set(dir ${KARVO_LAYER_DIR_${layer}})
  set(nested "")
  foreach(other IN LISTS KARVO_LAYERS)
    string(FIND "${KARVO_LAYER_DIR_${other}}" "${dir}/" at)
    if(at EQUAL 0)
      list(APPEND nested ${KARVO_LAYER_DIR_${other}})
    endif()
  endforeach()
  set(${out} ${nested} PARENT_SCOPE)
endfunction()

# The .cpp files of `layer` under <top>/<folder> (src or tests), without those
# of the layers nested in it.
function(karvo_layer_sources layer top out)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${top}/${KARVO_LAYER_DIR_${layer}}/*.cpp)
  karvo_nested_layer_dirs(${layer} nested)
  foreach(dir IN LISTS nested)
    list(FILTER srcs EXCLUDE REGEX "^${top}/${dir}/")
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# The include root of a layer: <build>/layers/<layer>, holding its folder as
# src/<folder> does: a link to the folder, or, where other layers lie inside
# it, a folder of links to its entries without theirs.
function(karvo_layer_include_root layer out)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  set(dir ${KARVO_LAYER_DIR_${layer}})
  set(src ${CMAKE_SOURCE_DIR}/src/${dir})
  get_filename_component(parent ${root}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(IS_SYMLINK ${root}/${dir})
    file(REMOVE ${root}/${dir})
  endif()
  karvo_nested_layer_dirs(${layer} nested)
  if(NOT nested)
    file(CREATE_LINK ${src} ${root}/${dir} SYMBOLIC)
  else()
    file(MAKE_DIRECTORY ${root}/${dir})
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${src} ${src}/*)
    foreach(entry IN LISTS entries)
      if(NOT "${dir}/${entry}" IN_LIST nested AND NOT EXISTS ${root}/${dir}/${entry})
        file(CREATE_LINK ${src}/${entry} ${root}/${dir}/${entry} SYMBOLIC)
      endif()
    endforeach()
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

function(karvo_add_build size)
  foreach(layer IN LISTS KARVO_LAYERS)
    set(lib karvo_${layer}_${size})
    karvo_layer_sources(${layer} ${CMAKE_SOURCE_DIR}/src srcs)
    add_library(${lib} STATIC ${srcs})
    karvo_layer_include_root(${layer} root)
    target_include_directories(${lib} PUBLIC ${root} ${KARVO_LAYER_INCLUDES_${layer}})
    target_compile_definitions(${lib} PUBLIC KARVO_FLOAT_SIZE=${size})
    foreach(used IN LISTS KARVO_LAYER_USES_${layer})
      target_link_libraries(${lib} PUBLIC karvo_${used}_${size})
    endforeach()
    target_link_libraries(${lib} PUBLIC ${KARVO_LAYER_LIBRARIES_${layer}})

    add_executable(${lib}_links ${CMAKE_SOURCE_DIR}/cmake/link_check.cpp)
    target_link_libraries(${lib}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()

  karvo_program_name(${size} prog)
  add_executable(${prog} ${CMAKE_SOURCE_DIR}/src/main.cpp)
  target_link_libraries(${prog} PRIVATE karvo_stages_${size} karvo_terminal_${size})
  install(TARGETS ${prog} RUNTIME DESTINATION bin)
endfunction()

# Refuses, when the build is configured, an #include in src/ whose path
# climbs with "../": it would reach a header of any layer past the include
# roots.
function(karvo_check_includes)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.cpp)
  set(found "")
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*\\.\\./")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${rel}: ${line}")
    endforeach()
  endforeach()
  if(found)
    message(FATAL_ERROR "Includes that climb out of their folder with \"../\" (name the header by "
                        "its layer's folder, e.g. \"console/message_box.h\"):${found}")
  endif()
endfunction()
