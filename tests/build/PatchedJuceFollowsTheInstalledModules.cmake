# The patched copy of JUCE follows the installed modules: any change to any module makes the next
# configure copy and patch again, an unchanged one does not, and a patch that no longer fits the
# code exactly stops the configure instead of landing with fuzz. A copy made again is newer than
# anything built from the one before. Runs against a stand-in for the installed package (a copy of
# it naming a copy of the modules, at a path with wildcard characters), never touching the real one.
#
# cmake -DSOURCE_DIR=... -DFOLDER=... -DGENERATOR=... -DINSTALLED_PACKAGE=... -DINSTALLED_MODULES=... -P this file

foreach (var SOURCE_DIR FOLDER GENERATOR INSTALLED_PACKAGE INSTALLED_MODULES)
    if (NOT ${var})
        message (FATAL_ERROR "${var} is not set")
    endif()
endforeach()

file (REMOVE_RECURSE "${FOLDER}")
get_filename_component (packageName "${INSTALLED_PACKAGE}" NAME)
set (package "${FOLDER}/installed [1]/${packageName}")
set (modules "${FOLDER}/installed [1]/modules")
file (COPY "${INSTALLED_PACKAGE}/" DESTINATION "${package}")
file (COPY "${INSTALLED_MODULES}/" DESTINATION "${modules}")
file (READ "${package}/JUCEConfig.cmake" config)
string (REPLACE "\"${INSTALLED_MODULES}" "\"${modules}" config "${config}")
file (WRITE "${package}/JUCEConfig.cmake" "${config}")

function (configure expectCopy what)
    execute_process (
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${FOLDER}/build" -G "${GENERATOR}"
                -DQUARVEL_TESTS=OFF -DQUARVEL_JUCE_CMAKE_DIR=${package}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "${what}: configure failed:\n${output}")
    endif()
    string (FIND "${output}" "Copying JUCE's modules" copiedAt)
    if (expectCopy AND copiedAt EQUAL -1)
        message (FATAL_ERROR "${what}: the modules were not copied again")
    elseif (NOT expectCopy AND NOT copiedAt EQUAL -1)
        message (FATAL_ERROR "${what}: the modules were copied again")
    endif()
endfunction()

configure (TRUE "a new folder")
configure (FALSE "nothing changed")

# A module far from the plug-in wrapper, as a package update would change it. Objects built from
# the previous copy are older than every file of the new one, whatever times the installed files have.
file (APPEND "${modules}/juce_dsp/juce_dsp.h" "\n// changed by an update\n")
file (TOUCH "${FOLDER}/built-before")
configure (TRUE "juce_dsp changed")
file (GLOB_RECURSE copiedFiles LIST_DIRECTORIES false "${FOLDER}/build/patched-juce/modules/*")
foreach (copiedFile IN LISTS copiedFiles)
    if (NOT "${copiedFile}" IS_NEWER_THAN "${FOLDER}/built-before")
        message (FATAL_ERROR "the new copy's ${copiedFile} is older than what was built before it")
    endif()
endforeach()
file (READ "${FOLDER}/build/patched-juce/modules/juce_dsp/juce_dsp.h" copied)
file (READ "${modules}/juce_dsp/juce_dsp.h" installed)
if (NOT copied STREQUAL installed)
    message (FATAL_ERROR "the copy does not hold the changed module")
endif()

# One line of the patch's context differs: patch would apply it with fuzz.
set (wrapper "${modules}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
file (SHA256 "${wrapper}" before)
# sed keeps the file's CRLF line ends, which CMake's own file reading would drop.
execute_process (COMMAND sed -i "s/unregisterHandlerForFrame (IPlugFrame\\* plugFrame)/unregisterHandlerForFrame (IPlugFrame* frame)/"
                         "${wrapper}")
file (SHA256 "${wrapper}" after)
if (after STREQUAL before)
    message (FATAL_ERROR "the wrapper no longer holds the line this test changes")
endif()
execute_process (
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${FOLDER}/build" -G "${GENERATOR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
# CMake wraps its messages where the paths in them make the lines long, so match across any spacing.
string (REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
if (result EQUAL 0)
    message (FATAL_ERROR "a patch applied to code it was not written for:\n${output}")
elseif (NOT flat MATCHES "does not apply" OR flat MATCHES "different line endings")
    message (FATAL_ERROR "the configure failed, but not by saying the patch does not apply:\n${output}")
endif()

file (REMOVE_RECURSE "${FOLDER}")
