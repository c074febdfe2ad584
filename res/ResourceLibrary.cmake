# tolvane_add_resource_library(<target> OUTPUT_NAME <name> SOURCE <file.rc>
#                              [INCLUDE_DIRS <dir>...] [DEPENDS <target or file>...]
#                              [OUTPUT_DIRECTORY <dir>] [INSTALL])
#
# Builds a resource library <name>.dll from one resource source: rescomp turns the source into a C file that
# holds the data blob, which is linked into a shared object with no start files, no C library and no
# sanitizer instrumentation, so nothing of ours runs when it loads. Headers (#include) and pictures are found
# beside the source, then in INCLUDE_DIRS, then in the headers of the targets resource_ids (resource.h) and
# resource_format (resource_symbols.h), which must be defined first. The library lands in the build's bin/
# unless OUTPUT_DIRECTORY says otherwise; INSTALL installs it beside the executable. DEPENDS names targets or
# files that produce pictures the source uses.
function(tolvane_add_resource_library target)
  cmake_parse_arguments(R "INSTALL" "OUTPUT_NAME;SOURCE;OUTPUT_DIRECTORY" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT R_OUTPUT_NAME OR NOT R_SOURCE)
    message(FATAL_ERROR "tolvane_add_resource_library(${target}): OUTPUT_NAME and SOURCE are required")
  endif()
  get_filename_component(source ${R_SOURCE} ABSOLUTE)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.c)
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.d)
  set(includes)
  get_target_property(ids_dirs resource_ids INTERFACE_INCLUDE_DIRECTORIES)
  get_target_property(format_dirs resource_format INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir ${R_INCLUDE_DIRS} ${ids_dirs} ${format_dirs})
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND includes -I ${dir})
  endforeach()
  add_custom_command(OUTPUT ${generated}
    COMMAND rescomp ${includes} --depfile ${depfile} -o ${generated} ${source}
    DEPENDS rescomp ${source} ${R_DEPENDS}
    DEPFILE ${depfile}
    COMMENT "Compiling resources ${R_SOURCE}"
    VERBATIM)
  add_library(${target} SHARED ${generated})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${R_OUTPUT_NAME} LINKER_LANGUAGE C
    # No inherited sanitizer flags: instrumented globals would come with constructors.
    COMPILE_OPTIONS "${TOLVANE_WARNING_OPTIONS};-fno-sanitize=all"
    LINK_OPTIONS "-nostdlib;-nostartfiles;-fno-sanitize=all;-Wl,-z,noexecstack")
  if(R_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${R_OUTPUT_DIRECTORY})
  endif()
  if(R_INSTALL)
    install(TARGETS ${target} LIBRARY DESTINATION ${TOLVANE_INSTALL_DIR})
  endif()
endfunction()
