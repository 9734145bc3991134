# The layers of the program, one static library per layer and Float size,
# each linking only the layers it uses (KARVO_LAYER_USES_<layer>, the layers
# directly below it; what they use comes with them).
#
# Two things keep a layer from reaching upwards:
# - Includes: a layer's library has an include root of its own that holds
#   nothing but its folder (a link to src/<folder>); a consumer sees the roots
#   of the layers it links and no other. An #include of a header of a layer
#   that is not below fails to compile, in the layers and in the test programs.
# - Calls: karvo_<layer>_<size>_links is an executable made of the whole
#   library and the libraries it uses; a call into a layer that is not below
#   it is an undefined reference, and the build fails. Each test program
#   links only the library of its layer, so a test cannot call upwards either.
set(KARVO_LAYERS base text matrix expr fit stats plot_geometry platform console stages terminal)
set(KARVO_LAYER_DIR_base base)
set(KARVO_LAYER_DIR_text text)
set(KARVO_LAYER_DIR_matrix core/matrix)
set(KARVO_LAYER_DIR_expr core/expr)
set(KARVO_LAYER_DIR_fit core/fit)
set(KARVO_LAYER_DIR_stats core/stats)
set(KARVO_LAYER_DIR_plot_geometry core/plot_geometry)
set(KARVO_LAYER_DIR_platform platform)
set(KARVO_LAYER_DIR_console console)
set(KARVO_LAYER_DIR_stages stages)
set(KARVO_LAYER_DIR_terminal terminal)
set(KARVO_LAYER_USES_base "")
set(KARVO_LAYER_USES_text base)
set(KARVO_LAYER_USES_matrix base)
set(KARVO_LAYER_USES_expr matrix text)
set(KARVO_LAYER_USES_fit expr)
set(KARVO_LAYER_USES_stats fit)
set(KARVO_LAYER_USES_plot_geometry expr)
set(KARVO_LAYER_USES_platform base)
set(KARVO_LAYER_USES_console platform text)
set(KARVO_LAYER_USES_stages console stats plot_geometry)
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

# The include root of a layer: <build>/layers/<layer>/<folder>, a link to
# src/<folder>.
function(karvo_layer_include_root layer out)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  set(dir ${KARVO_LAYER_DIR_${layer}})
  get_filename_component(parent ${root}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${dir} ${root}/${dir} SYMBOLIC)
  set(${out} ${root} PARENT_SCOPE)
endfunction()

function(karvo_add_build size)
  foreach(layer IN LISTS KARVO_LAYERS)
    set(lib karvo_${layer}_${size})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${KARVO_LAYER_DIR_${layer}}/*.cpp)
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
