# Debian's JUCE with the fixes in cmake/juce-patches/ applied.
#
# The installed modules are never touched: they are copied into the build folder, patched there,
# and JUCE's own CMake package is loaded through a copy of its config that names the patched
# modules instead. Everything else of the package (juceaide, the helper scripts) is the installed one.

set (quarvelJuceVersion 7.0.5)

find_path (QUARVEL_JUCE_CMAKE_DIR JUCEConfig.cmake
    PATH_SUFFIXES lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${quarvelJuceVersion} lib/cmake/JUCE-${quarvelJuceVersion}
    DOC "Folder of the installed JUCE CMake package")
if (NOT QUARVEL_JUCE_CMAKE_DIR)
    message (FATAL_ERROR "JUCE ${quarvelJuceVersion} was not found: install juce-modules-source (scripts/install-deps.sh)")
endif()

file (READ "${QUARVEL_JUCE_CMAKE_DIR}/JUCEConfig.cmake" juceConfig)
if (NOT juceConfig MATCHES "set\\(JUCE_MODULES_DIR \"([^\"]+)\"")
    message (FATAL_ERROR "Cannot find the modules folder in ${QUARVEL_JUCE_CMAKE_DIR}/JUCEConfig.cmake")
endif()
set (installedModules "${CMAKE_MATCH_1}")

file (GLOB quarvelJucePatches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list (SORT quarvelJucePatches)
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quarvelJucePatches})

# The copy is redone only when the patches or the installed modules change.
set (patchedRoot "${CMAKE_BINARY_DIR}/patched-juce")
set (patchedModules "${patchedRoot}/modules")
set (stamp "${installedModules}")
foreach (patchFile IN LISTS quarvelJucePatches)
    file (SHA256 "${patchFile}" patchHash)
    string (APPEND stamp "\n${patchHash}")
endforeach()
file (GLOB_RECURSE installedFiles LIST_DIRECTORIES false "${installedModules}/juce_audio_plugin_client/*")
foreach (installedFile IN LISTS installedFiles)
    file (TIMESTAMP "${installedFile}" installedTime "%s" UTC)
    string (APPEND stamp "\n${installedTime}")
endforeach()
string (SHA256 stamp "${stamp}")

set (oldStamp "")
if (EXISTS "${patchedRoot}/stamp")
    file (READ "${patchedRoot}/stamp" oldStamp)
endif()

if (NOT oldStamp STREQUAL stamp)
    message (STATUS "Copying JUCE's modules and applying ${CMAKE_CURRENT_LIST_DIR}/juce-patches")
    file (REMOVE_RECURSE "${patchedRoot}")
    file (MAKE_DIRECTORY "${patchedRoot}")
    file (COPY "${installedModules}/" DESTINATION "${patchedModules}")

    find_program (QUARVEL_PATCH patch)
    if (NOT QUARVEL_PATCH)
        message (FATAL_ERROR "patch was not found: install it (scripts/install-deps.sh)")
    endif()

    foreach (patchFile IN LISTS quarvelJucePatches)
        execute_process (
            COMMAND "${QUARVEL_PATCH}" -p1 --batch --forward --no-backup-if-mismatch -d "${patchedModules}" -i "${patchFile}"
            RESULT_VARIABLE patchResult
            OUTPUT_VARIABLE patchOutput
            ERROR_VARIABLE patchOutput)
        if (NOT patchResult EQUAL 0)
            file (REMOVE_RECURSE "${patchedRoot}")
            message (FATAL_ERROR "${patchFile} does not apply to JUCE ${quarvelJuceVersion}:\n${patchOutput}")
        endif()
    endforeach()

    # The copy keeps the installed times, which may be older than objects built from a differently
    # patched copy: make every file newer, so nothing stale is linked.
    file (GLOB_RECURSE copiedFiles LIST_DIRECTORIES false "${patchedModules}/*")
    file (TOUCH_NOCREATE ${copiedFiles})

    file (WRITE "${patchedRoot}/stamp" "${stamp}")
endif()

# The package's config, naming the patched modules; its other files are included from where they are.
string (REPLACE "\"${installedModules}" "\"${patchedModules}" patchedConfig "${juceConfig}")
string (REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${QUARVEL_JUCE_CMAKE_DIR}" patchedConfig "${patchedConfig}")
if (patchedConfig MATCHES "\"${installedModules}")
    message (FATAL_ERROR "JUCEConfig.cmake still names ${installedModules} after the rewrite")
endif()
file (MAKE_DIRECTORY "${patchedRoot}/cmake")
file (WRITE "${patchedRoot}/cmake/JUCEConfig.cmake" "${patchedConfig}")
configure_file ("${QUARVEL_JUCE_CMAKE_DIR}/JUCEConfigVersion.cmake" "${patchedRoot}/cmake/JUCEConfigVersion.cmake" COPYONLY)

find_package (JUCE ${quarvelJuceVersion} CONFIG REQUIRED NO_DEFAULT_PATH PATHS "${patchedRoot}/cmake")
