# Debian's JUCE with the fixes in cmake/juce-patches/ applied.
#
# The installed modules are never touched: they are copied into the build folder, patched there,
# and JUCE's own CMake package is loaded through a copy of its config that names the patched
# modules instead. Everything else of the package (juceaide, the helper scripts) is the installed one.

set (quarvelJuceVersion 7.0.5)

# A folder configured while another JUCE was installed remembers a package that may be gone.
if (QUARVEL_JUCE_CMAKE_DIR AND NOT EXISTS "${QUARVEL_JUCE_CMAKE_DIR}/JUCEConfig.cmake")
    unset (QUARVEL_JUCE_CMAKE_DIR CACHE)
endif()

find_path (QUARVEL_JUCE_CMAKE_DIR JUCEConfig.cmake
    PATH_SUFFIXES lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${quarvelJuceVersion} lib/cmake/JUCE-${quarvelJuceVersion}
    DOC "Folder of the installed JUCE CMake package")
if (NOT QUARVEL_JUCE_CMAKE_DIR)
    # The patches are written for one JUCE: name what is installed instead.
    set (otherPackages "")
    foreach (prefix IN LISTS CMAKE_PREFIX_PATH CMAKE_SYSTEM_PREFIX_PATH)
        quarvel_glob_escape (prefix "${prefix}")
        file (GLOB found LIST_DIRECTORIES true "${prefix}/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-*" "${prefix}/lib/cmake/JUCE-*")
        foreach (package IN LISTS found)
            file (REAL_PATH "${package}" package) # /lib is /usr/lib on Debian
            list (APPEND otherPackages "${package}")
        endforeach()
    endforeach()
    list (REMOVE_DUPLICATES otherPackages)
    if (otherPackages)
        set (foundVersions "")
        foreach (package IN LISTS otherPackages)
            string (REGEX REPLACE ".*/JUCE-" "" version "${package}")
            list (APPEND foundVersions "JUCE ${version} (${package})")
        endforeach()
        list (JOIN foundVersions ", " foundVersions)
        message (FATAL_ERROR "JUCE ${quarvelJuceVersion} is needed, but found ${foundVersions}: the patches in "
                             "cmake/juce-patches/ are written for ${quarvelJuceVersion}. Install Debian 12's "
                             "juce-modules-source (scripts/install-deps.sh).")
    endif()
    message (FATAL_ERROR "JUCE ${quarvelJuceVersion} was not found: install juce-modules-source (scripts/install-deps.sh)")
endif()

file (READ "${QUARVEL_JUCE_CMAKE_DIR}/JUCEConfig.cmake" juceConfig)
if (NOT juceConfig MATCHES "set\\(JUCE_MODULES_DIR \"([^\"]+)\"")
    message (FATAL_ERROR "Cannot find the modules folder in ${QUARVEL_JUCE_CMAKE_DIR}/JUCEConfig.cmake")
endif()
set (installedModules "${CMAKE_MATCH_1}")
set (QUARVEL_INSTALLED_JUCE_MODULES "${installedModules}")

set (patchedRoot "${CMAKE_BINARY_DIR}/patched-juce")
set (patchedModules "${patchedRoot}/modules")

set (patchesFolder "${CMAKE_CURRENT_LIST_DIR}/juce-patches")
quarvel_glob_escape (patchesGlob "${patchesFolder}")
file (GLOB quarvelJucePatches CONFIGURE_DEPENDS "${patchesGlob}/*.patch")
if (NOT quarvelJucePatches)
    message (FATAL_ERROR "No JUCE patch was found in ${patchesFolder}: the plug-in must not be built with an unpatched JUCE")
endif()
list (SORT quarvelJucePatches)
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quarvelJucePatches})

find_program (QUARVEL_PATCH patch)
if (NOT QUARVEL_PATCH)
    message (FATAL_ERROR "patch was not found: install it (scripts/install-deps.sh)")
endif()

# The patches not in the copy: each one must reverse exactly. --force never asks, and counts a patch
# that is not in the copy as failing to reverse instead of taking it as reversed already.
function (quarvel_patches_missing_from_copy out)
    set (missing "")
    foreach (patchFile IN LISTS quarvelJucePatches)
        execute_process (
            COMMAND "${QUARVEL_PATCH}" -p1 -R --dry-run --force --fuzz=0 --silent -d "${patchedModules}" -i "${patchFile}"
            RESULT_VARIABLE result
            OUTPUT_QUIET ERROR_QUIET)
        if (NOT result EQUAL 0)
            list (APPEND missing "${patchFile}")
        endif()
    endforeach()
    set (${out} "${missing}" PARENT_SCOPE)
endfunction()

# The copy is redone only when the patches or the installed modules change: any file of any
# module added, removed or touched (a package update rewrites them all).
set (stampParts "${installedModules}")
foreach (patchFile IN LISTS quarvelJucePatches)
    file (SHA256 "${patchFile}" patchHash)
    list (APPEND stampParts "${patchFile} ${patchHash}")
endforeach()
quarvel_glob_escape (installedGlob "${installedModules}")
file (GLOB_RECURSE installedFiles LIST_DIRECTORIES false "${installedGlob}/*")
foreach (installedFile IN LISTS installedFiles)
    file (TIMESTAMP "${installedFile}" installedTime "%s" UTC)
    list (APPEND stampParts "${installedFile} ${installedTime}")
endforeach()
string (SHA256 stamp "${stampParts}")

set (oldStamp "")
if (EXISTS "${patchedRoot}/stamp")
    file (READ "${patchedRoot}/stamp" oldStamp)
endif()

set (copyAgain FALSE)
if (NOT oldStamp STREQUAL stamp)
    set (copyAgain TRUE)
else()
    quarvel_patches_missing_from_copy (missing)
    if (missing)
        message (STATUS "The patched copy of JUCE lacks ${missing}")
        set (copyAgain TRUE)
    endif()
endif()

if (copyAgain)
    message (STATUS "Copying JUCE's modules and applying ${patchesFolder}")
    file (REMOVE_RECURSE "${patchedRoot}")
    file (MAKE_DIRECTORY "${patchedRoot}")
    file (COPY "${installedModules}/" DESTINATION "${patchedModules}")

    foreach (patchFile IN LISTS quarvelJucePatches)
        execute_process (
            # No fuzz: a patch lands only on the very code it was written for.
            COMMAND "${QUARVEL_PATCH}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch -d "${patchedModules}" -i "${patchFile}"
            RESULT_VARIABLE patchResult
            OUTPUT_VARIABLE patchOutput
            ERROR_VARIABLE patchOutput)
        if (NOT patchResult EQUAL 0)
            file (REMOVE_RECURSE "${patchedRoot}")
            message (FATAL_ERROR "${patchFile} does not apply to JUCE ${quarvelJuceVersion}:\n${patchOutput}")
        endif()
    endforeach()

    # The copy keeps the installed times, which may be older than objects built from a differently
    # patched copy: make every file newer, so nothing stale is linked. (No wildcard in this path:
    # CheckPaths.cmake refuses such build folders.)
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

# find_package takes a JUCE_DIR already in the cache before any path it is given: a folder first
# configured with the installed package would go on building against it. One given on the command
# line is not used either, and the user is told so; the installed package such a folder remembers
# is the one the copy is made from, which needs no word.
if (DEFINED CACHE{JUCE_DIR})
    file (REAL_PATH "$CACHE{JUCE_DIR}" givenJuce)
    file (REAL_PATH "${QUARVEL_JUCE_CMAKE_DIR}" installedJuce)
    file (REAL_PATH "${patchedRoot}/cmake" patchedJuce)
    if (NOT givenJuce STREQUAL installedJuce AND NOT givenJuce STREQUAL patchedJuce)
        message (WARNING "JUCE_DIR ($CACHE{JUCE_DIR}) is not used. QUARVEL builds against JUCE ${quarvelJuceVersion} "
                         "from ${QUARVEL_JUCE_CMAKE_DIR}, copied and patched into ${patchedRoot}. To use "
                         "another installed JUCE ${quarvelJuceVersion}, set QUARVEL_JUCE_CMAKE_DIR to the "
                         "folder of its JUCEConfig.cmake.")
    endif()
endif()
unset (JUCE_DIR CACHE)
find_package (JUCE ${quarvelJuceVersion} CONFIG REQUIRED NO_DEFAULT_PATH PATHS "${patchedRoot}/cmake")
# Not remembered either, so an older checkout configured in this folder finds what it asks for.
unset (JUCE_DIR CACHE)

# Every module must come from the patched copy, whatever the folder held before.
get_property (juceModuleNames GLOBAL PROPERTY _juce_module_names)
if (NOT juceModuleNames)
    message (FATAL_ERROR "JUCE's CMake package defined no modules: remove the build folder and configure again")
endif()
foreach (juceModule IN LISTS juceModuleNames)
    get_target_property (juceModulePath ${juceModule} INTERFACE_JUCE_MODULE_PATH)
    if (NOT juceModulePath STREQUAL patchedModules)
        message (FATAL_ERROR "${juceModule} comes from ${juceModulePath}, not from the patched copy in "
                             "${patchedModules}: remove the build folder and configure again")
    endif()
endforeach()
