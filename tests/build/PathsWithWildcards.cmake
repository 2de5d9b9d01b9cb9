# Paths holding characters that file(GLOB) reads as wildcards. A checkout in "work [1]" finds its
# sources and its JUCE patches and builds the patched wrapper; a build folder at such a path,
# where JUCE's own CMake cannot list its modules' sources, stops the configure saying so. The build
# never goes on without its patches: a checkout without any stops, and a copy that lost one is
# made again. A JUCE_DIR given on the command line is reported as not used.
#
# cmake -DSOURCE_DIR=... -DFOLDER=... -DGENERATOR=... -P this file

foreach (var SOURCE_DIR FOLDER GENERATOR)
    if (NOT ${var})
        message (FATAL_ERROR "${var} is not set")
    endif()
endforeach()

include ("${SOURCE_DIR}/cmake/GlobEscape.cmake")
quarvel_glob_escape (sourceGlob "${SOURCE_DIR}")

file (REMOVE_RECURSE "${FOLDER}")
file (MAKE_DIRECTORY "${FOLDER}")

# Configures; output has its spacing flattened, since CMake wraps messages where paths make lines long.
function (configure source build expectSuccess what)
    execute_process (
        COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${GENERATOR}"
                -DQUARVEL_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ${ARGN}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if (expectSuccess AND NOT result EQUAL 0)
        message (FATAL_ERROR "${what}: configure failed:\n${output}")
    elseif (NOT expectSuccess AND result EQUAL 0)
        message (FATAL_ERROR "${what}: configure succeeded:\n${output}")
    endif()
    string (REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
    set (output "${output}" PARENT_SCOPE)
    set (flat "${flat}" PARENT_SCOPE)
endfunction()

function (expect_text text what)
    string (FIND "${flat}" "${text}" at)
    if (at EQUAL -1)
        message (FATAL_ERROR "${what}: the output does not say \"${text}\":\n${output}")
    endif()
endfunction()

function (expect_patched_wrapper build what)
    file (READ "${build}/patched-juce/modules/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp" wrapper)
    string (FIND "${wrapper}" "hostRunLoops.find (runLoop)" patchedAt)
    string (FIND "${wrapper}" "hostRunLoops.erase (runLoop)" unpatchedAt)
    if (patchedAt EQUAL -1 OR NOT unpatchedAt EQUAL -1)
        message (FATAL_ERROR "${what}: the copy of JUCE's VST3 wrapper is not patched")
    endif()
endfunction()

# The checkout, seen at a path with a space and brackets.
set (checkout "${FOLDER}/work [1]")
file (CREATE_LINK "${SOURCE_DIR}" "${checkout}" SYMBOLIC)
set (build "${FOLDER}/build")
configure ("${checkout}" "${build}" TRUE "a checkout in \"work [1]\"" -DJUCE_DIR=${FOLDER}/my-juce)
expect_text ("Copying JUCE's modules" "a checkout in \"work [1]\"")
expect_text ("JUCE_DIR (${FOLDER}/my-juce) is not used" "a JUCE_DIR on the command line")
expect_text ("builds against JUCE 7.0.5 from" "a JUCE_DIR on the command line")
expect_patched_wrapper ("${build}" "a checkout in \"work [1]\"")
file (READ "${build}/compile_commands.json" commands)
foreach (source "${build}/patched-juce/modules/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
                "${checkout}/processor/QuarvelAudioProcessor.cpp"
                "${checkout}/editor/EditorPresetFlows.cpp")
    string (FIND "${commands}" "\"file\": \"${source}\"" sourceAt)
    if (sourceAt EQUAL -1)
        message (FATAL_ERROR "a checkout in \"work [1]\": the plug-in does not compile ${source}")
    endif()
endforeach()

# The copy lost its patch (edited by hand, say) while nothing it was made from changed.
find_program (PATCH patch REQUIRED)
file (GLOB patches "${sourceGlob}/cmake/juce-patches/*.patch")
foreach (patchFile IN LISTS patches)
    execute_process (COMMAND "${PATCH}" -p1 -R --batch --silent -d "${build}/patched-juce/modules" -i "${patchFile}"
                     RESULT_VARIABLE result)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "could not take ${patchFile} out of the copy")
    endif()
endforeach()
configure ("${checkout}" "${build}" TRUE "a copy that lost its patch")
expect_text ("Copying JUCE's modules" "a copy that lost its patch")
expect_patched_wrapper ("${build}" "a copy that lost its patch")

# A build folder whose path JUCE's CMake reads as a pattern.
configure ("${checkout}" "${FOLDER}/build [2]" FALSE "a build folder in \"build [2]\"")
expect_text ("has one of the characters [ ] * ? in its path" "a build folder in \"build [2]\"")
expect_text ("JUCE cannot be built there" "a build folder in \"build [2]\"")

# A checkout whose patches folder is empty: everything else is the real one.
set (bare "${FOLDER}/no patches [3]")
file (MAKE_DIRECTORY "${bare}/cmake/juce-patches")
file (GLOB entries RELATIVE "${SOURCE_DIR}" "${sourceGlob}/*" "${sourceGlob}/cmake/*")
foreach (entry IN LISTS entries)
    if (NOT entry STREQUAL "cmake" AND NOT entry STREQUAL "cmake/juce-patches")
        file (CREATE_LINK "${SOURCE_DIR}/${entry}" "${bare}/${entry}" SYMBOLIC)
    endif()
endforeach()
configure ("${bare}" "${FOLDER}/bare-build" FALSE "a checkout without patches")
expect_text ("No JUCE patch was found in ${bare}/cmake/juce-patches" "a checkout without patches")
if (EXISTS "${FOLDER}/bare-build/patched-juce/modules")
    message (FATAL_ERROR "a checkout without patches: an unpatched copy of JUCE was made")
endif()

file (REMOVE_RECURSE "${FOLDER}")
