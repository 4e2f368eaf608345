# Each library collects the sources below its folder, so a new area only adds files.
# An area that needs extra libraries puts a deps.cmake beside its sources; it is
# included with KESTRUM_TARGET naming the library it belongs to.
function(kestrum_add_library target dir)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${dir}/${ex}/")
    endforeach()
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PRIVATE kestrum_warnings)
    file(GLOB_RECURSE deps CONFIGURE_DEPENDS "${dir}/deps.cmake")
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER deps EXCLUDE REGEX "^${dir}/${ex}/")
    endforeach()
    set(KESTRUM_TARGET ${target})
    foreach(d IN LISTS deps)
        include(${d})
    endforeach()
endfunction()
