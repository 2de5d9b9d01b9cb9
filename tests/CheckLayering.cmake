cmake_minimum_required (VERSION 3.22)
# The dependencies between the source folders point one way: the kit includes nothing of the
# processor or the editor; the processor includes of the editor only its header, for createEditor.
# Run with: cmake -DSOURCE_DIR=<repo> -P CheckLayering.cmake

include ("${SOURCE_DIR}/cmake/GlobEscape.cmake")
quarvel_glob_escape (sourceGlob "${SOURCE_DIR}")

# A pattern that matches nothing (the checkout's path read as one) would pass without checking.
function (headers_of folder out)
    file (GLOB_RECURSE files "${sourceGlob}/${folder}/*.h" "${sourceGlob}/${folder}/*.cpp")
    if (NOT files)
        message (FATAL_ERROR "No sources found in ${SOURCE_DIR}/${folder}")
    endif()
    set (${out} ${files} PARENT_SCOPE)
endfunction()

function (names_in folder out)
    file (GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/${folder}" "${sourceGlob}/${folder}/*.h")
    if (NOT files)
        message (FATAL_ERROR "No headers found in ${SOURCE_DIR}/${folder}")
    endif()
    set (names)
    foreach (f ${files})
        get_filename_component (n ${f} NAME)
        list (APPEND names ${n})
    endforeach()
    set (${out} ${names} PARENT_SCOPE)
endfunction()

names_in (processor processorHeaders)
names_in (editor editorHeaders)
names_in (ui-kit kitHeaders)

set (failures 0)
function (check folder forbidden allowed)
    headers_of (${folder} files)
    foreach (f ${files})
        file (STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach (line ${includes})
            string (REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" included "${line}")
            get_filename_component (name ${included} NAME)
            if (name IN_LIST forbidden AND NOT name IN_LIST allowed)
                message (SEND_ERROR "${f} includes ${included}")
            endif()
        endforeach()
    endforeach()
endfunction()

set (processorAndEditor ${processorHeaders} ${editorHeaders})
check (ui-kit "${processorAndEditor}" "")
set (kitAndEditor ${kitHeaders} ${editorHeaders})
check (processor "${kitAndEditor}" "QuarvelAudioProcessorEditor.h")
message (STATUS "layering checked")
