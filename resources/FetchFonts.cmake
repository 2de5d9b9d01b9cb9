# Fetches the four embedded typefaces from their npm packages at configure time.
#
# The TTFs are not kept in git: each configure checks resources/fonts/ against pinned hashes and
# only runs `npm pack` when a file is missing or wrong. Downloaded tarballs are kept in a cache
# folder (QUARVEL_DOWNLOAD_CACHE) so repeated or fresh configures do not go back to npm.

set (QUARVEL_DOWNLOAD_CACHE "${PROJECT_SOURCE_DIR}/.cache/downloads" CACHE PATH
     "Folder that keeps downloaded font packages between configures")

set (quarvelFontVersion 0.4.2)

# package | tarball sha256
set (quarvelFontPackages
    "montserrat|27dfd624c74ba3240597a643d580ea8fe043eda17aceeee50364e08d542cd78e"
    "jost|6aa94ee629e47fb1fcf52fb4b2049c2992bed97e63fe101ffaa685dcd7999e7c")

# package | path inside the tarball | file written into resources/fonts | sha256
set (quarvelFontFiles
    "montserrat|package/500Medium/Montserrat_500Medium.ttf|MontserratMedium.ttf|cd161cba3a3cdcf68ad721920fcd164c87e7b7cc9e6bad510278c3fa378d91d2"
    "montserrat|package/300Light/Montserrat_300Light.ttf|MontserratLight.ttf|963d772c9c44b3c401b257d693ad26006fc7bd54215957d51356b40e36353f84"
    "montserrat|package/700Bold/Montserrat_700Bold.ttf|MontserratBold.ttf|7fa93d7daa5c2f881a6727229c211782de6b76008fbd6346b3d7664e8fc83f43"
    "jost|package/900Black/Jost_900Black.ttf|JostBlack.ttf|c5af309532d111a8107b68379034994af6f12ae148fee6bdb5bbc379f9e9fbd0")

function (quarvel_file_has_hash path expected result)
    set (${result} FALSE PARENT_SCOPE)
    if (EXISTS "${path}")
        file (SHA256 "${path}" actual)
        if (actual STREQUAL expected)
            set (${result} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

# Makes sure the npm tarball of one package is in the cache with the pinned hash; sets tarball.
function (quarvel_cached_font_package package expectedHash tarballOut)
    set (tarball "${QUARVEL_DOWNLOAD_CACHE}/expo-google-fonts-${package}-${quarvelFontVersion}.tgz")
    quarvel_file_has_hash ("${tarball}" "${expectedHash}" ok)

    if (NOT ok)
        find_program (QUARVEL_NPM npm)
        if (NOT QUARVEL_NPM)
            message (FATAL_ERROR
                "The embedded fonts are missing and npm was not found to fetch them.\n"
                "Install npm (apt-get install npm, or run scripts/install-deps.sh) and configure again.")
        endif()

        file (MAKE_DIRECTORY "${QUARVEL_DOWNLOAD_CACHE}")
        string (RANDOM LENGTH 8 suffix)
        set (workDir "${QUARVEL_DOWNLOAD_CACHE}/pack-${suffix}")
        file (MAKE_DIRECTORY "${workDir}")
        message (STATUS "Fetching @expo-google-fonts/${package}@${quarvelFontVersion} with npm")
        execute_process (
            COMMAND "${QUARVEL_NPM}" pack "@expo-google-fonts/${package}@${quarvelFontVersion}"
                    --silent --cache "${QUARVEL_DOWNLOAD_CACHE}/npm"
            WORKING_DIRECTORY "${workDir}"
            RESULT_VARIABLE npmResult
            OUTPUT_VARIABLE npmOutput
            ERROR_VARIABLE npmError)
        set (packed "${workDir}/expo-google-fonts-${package}-${quarvelFontVersion}.tgz")
        if (NOT npmResult EQUAL 0 OR NOT EXISTS "${packed}")
            file (REMOVE_RECURSE "${workDir}")
            message (FATAL_ERROR
                "npm pack @expo-google-fonts/${package}@${quarvelFontVersion} failed (${npmResult}):\n${npmError}")
        endif()

        quarvel_file_has_hash ("${packed}" "${expectedHash}" ok)
        if (NOT ok)
            file (SHA256 "${packed}" actual)
            file (REMOVE_RECURSE "${workDir}")
            message (FATAL_ERROR
                "@expo-google-fonts/${package}@${quarvelFontVersion} does not match its pinned hash "
                "(expected ${expectedHash}, got ${actual}); refusing to embed it.")
        endif()
        file (RENAME "${packed}" "${tarball}")
        file (REMOVE_RECURSE "${workDir}")
    endif()

    set (${tarballOut} "${tarball}" PARENT_SCOPE)
endfunction()

# Writes the four TTFs into fontDir, fetching only what is missing or does not match its hash.
function (quarvel_fetch_fonts fontDir)
    foreach (entry IN LISTS quarvelFontFiles)
        string (REPLACE "|" ";" fields "${entry}")
        list (GET fields 0 package)
        list (GET fields 1 member)
        list (GET fields 2 fileName)
        list (GET fields 3 fileHash)

        quarvel_file_has_hash ("${fontDir}/${fileName}" "${fileHash}" present)
        if (present)
            continue()
        endif()

        foreach (packageEntry IN LISTS quarvelFontPackages)
            string (REPLACE "|" ";" packageFields "${packageEntry}")
            list (GET packageFields 0 packageName)
            if (packageName STREQUAL package)
                list (GET packageFields 1 packageHash)
            endif()
        endforeach()

        quarvel_cached_font_package ("${package}" "${packageHash}" tarball)

        string (RANDOM LENGTH 8 suffix)
        set (extractDir "${QUARVEL_DOWNLOAD_CACHE}/extract-${suffix}")
        file (MAKE_DIRECTORY "${extractDir}")
        file (ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${extractDir}" PATTERNS "${member}")
        quarvel_file_has_hash ("${extractDir}/${member}" "${fileHash}" ok)
        if (NOT ok)
            file (REMOVE_RECURSE "${extractDir}")
            message (FATAL_ERROR "${member} in the ${package} package does not match its pinned hash.")
        endif()
        file (COPY_FILE "${extractDir}/${member}" "${fontDir}/${fileName}")
        file (REMOVE_RECURSE "${extractDir}")
        message (STATUS "Embedded font ready: ${fileName}")
    endforeach()
endfunction()
