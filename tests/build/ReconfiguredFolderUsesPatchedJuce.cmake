# A build folder first configured against the installed JUCE package (as folders configured before
# the patches came in were) must, once configured again, compile the patched copy of JUCE: the
# plug-in's VST3 wrapper from patched-juce/, nothing from the installed modules. A package folder it
# remembers that is gone (another JUCE was installed then) is looked up again, and JUCE_DIR does not
# stay in the cache, where a later find_package would take it first. The JUCE_DIR it remembers
# names the installed package, so the configure does not warn that it is not used.
#
# cmake -DSOURCE_DIR=... -DFOLDER=... -DGENERATOR=... -DINSTALLED_PACKAGE=... -DINSTALLED_MODULES=... -P this file

foreach (var SOURCE_DIR FOLDER GENERATOR INSTALLED_PACKAGE INSTALLED_MODULES)
    if (NOT ${var})
        message (FATAL_ERROR "${var} is not set")
    endif()
endforeach()

file (REMOVE_RECURSE "${FOLDER}")
file (MAKE_DIRECTORY "${FOLDER}")

# What find_package (JUCE CONFIG) leaves in a cache when it finds the installed package, here
# through another path to it, as /lib is to /usr/lib on Debian.
get_filename_component (packageParent "${INSTALLED_PACKAGE}" DIRECTORY)
get_filename_component (packageName "${INSTALLED_PACKAGE}" NAME)
file (CREATE_LINK "${packageParent}" "${FOLDER}/packages" SYMBOLIC)
file (WRITE "${FOLDER}/CMakeCache.txt"
    "JUCE_DIR:PATH=${FOLDER}/packages/${packageName}\n"
    "QUARVEL_JUCE_CMAKE_DIR:PATH=${FOLDER}/uninstalled/JUCE-7.0.5\n"
    "CMAKE_BUILD_TYPE:STRING=Release\n")

execute_process (
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${FOLDER}" -G "${GENERATOR}"
            -DQUARVEL_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if (NOT result EQUAL 0)
    message (FATAL_ERROR "configuring the folder again failed:\n${output}")
endif()
# The user never set that JUCE_DIR: the copy is made from the very package it names.
string (REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
if (flat MATCHES "JUCE_DIR \\(")
    message (FATAL_ERROR "configuring the folder again warns about a JUCE_DIR the user never set:\n${output}")
endif()

file (STRINGS "${FOLDER}/CMakeCache.txt" cached REGEX "^(JUCE_DIR|QUARVEL_JUCE_CMAKE_DIR):")
if (NOT cached STREQUAL "QUARVEL_JUCE_CMAKE_DIR:PATH=${INSTALLED_PACKAGE}")
    message (FATAL_ERROR "the cache holds \"${cached}\", not the installed package alone")
endif()

file (READ "${FOLDER}/compile_commands.json" commands)
set (wrapper "${FOLDER}/patched-juce/modules/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
string (FIND "${commands}" "\"file\": \"${wrapper}\"" wrapperAt)
if (wrapperAt EQUAL -1)
    message (FATAL_ERROR "the plug-in does not compile ${wrapper}")
endif()
string (FIND "${commands}" "${INSTALLED_MODULES}" installedAt)
if (NOT installedAt EQUAL -1)
    string (SUBSTRING "${commands}" ${installedAt} 200 around)
    message (FATAL_ERROR "the build still uses the installed modules: ${around}")
endif()

file (REMOVE_RECURSE "${FOLDER}")
