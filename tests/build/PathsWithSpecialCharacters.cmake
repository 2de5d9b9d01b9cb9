# Checkout and build-folder paths with characters that CMake, Ninja or ccache read as their own.
# A checkout in "work [1] $5 <6>" finds its sources and its JUCE patches, builds the patched wrapper,
# compiles through ccache, and passes the layering check, which also catches a forbidden include
# at such a path. A path the build cannot work in stops the configure before anything is made,
# naming the character: a build folder with wildcard characters, where JUCE's own CMake cannot list
# its modules' sources, among them. The build never goes on without its patches: a checkout
# without any stops, and a copy that lost one is made again. A JUCE_DIR given on the command line
# is reported as not used.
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

# Fails unless a command succeeded or failed as expected (failed and passed say which in the
# message). Output has its spacing flattened, since CMake wraps messages where paths make lines long.
# Commands run where they are written: a path holding ; would not survive being passed on in a list.
function (expect_result result output expectSuccess what failed passed)
    if (expectSuccess AND NOT result EQUAL 0)
        message (FATAL_ERROR "${what}: ${failed}:\n${output}")
    elseif (NOT expectSuccess AND result EQUAL 0)
        message (FATAL_ERROR "${what}: ${passed}:\n${output}")
    endif()
    string (REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
    set (flat "${flat}" PARENT_SCOPE)
endfunction()

function (configure source build expectSuccess what)
    execute_process (
        COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${GENERATOR}"
                -DQUARVEL_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ${ARGN}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    expect_result ("${result}" "${output}" ${expectSuccess} "${what}" "configure failed" "configure succeeded")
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

# ccache's base folder is the nearest one at or above the checkout whose path has neither a $,
# which ccache expands, nor a <, which CMake reads in its rules.
include ("${SOURCE_DIR}/cmake/CcacheBase.cmake")
foreach (case "/home/me/work [1]|/home/me/work [1]"
              "/home/me/cost$5/work|/home/me"
              "/home/me/<6>/work|/home/me"
              "/home/a$b/c<d>/work|/home"
              "/$5|/")
    string (REPLACE "|" ";" case "${case}")
    list (GET case 0 path)
    list (GET case 1 expected)
    quarvel_ccache_base (base "${path}")
    if (NOT base STREQUAL expected)
        message (FATAL_ERROR "ccache's base folder for ${path} is ${base}, not ${expected}")
    endif()
endforeach()

# The checkout, seen at a path with a space, brackets, a $ (which ccache expands in its settings)
# and a < (which CMake reads in its rules).
set (checkout "${FOLDER}/work [1] $5 <6>")
set (what "a checkout in \"work [1] $5 <6>\"")
file (CREATE_LINK "${SOURCE_DIR}" "${checkout}" SYMBOLIC)
set (build "${FOLDER}/build")
configure ("${checkout}" "${build}" TRUE "${what}" -DJUCE_DIR=${FOLDER}/my-juce)
expect_text ("Copying JUCE's modules" "${what}")
expect_text ("JUCE_DIR (${FOLDER}/my-juce) is not used" "a JUCE_DIR on the command line")
expect_text ("builds against JUCE 7.0.5 from" "a JUCE_DIR on the command line")
expect_patched_wrapper ("${build}" "${what}")
set (kitSource "ui-kit/controls/NegativeZeroText.cpp")
file (READ "${build}/compile_commands.json" commands)
foreach (source "${build}/patched-juce/modules/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
                "${checkout}/processor/QuarvelAudioProcessor.cpp"
                "${checkout}/editor/EditorPresetFlows.cpp"
                "${checkout}/${kitSource}")
    string (FIND "${commands}" "\"file\": \"${source}\"" sourceAt)
    if (sourceAt EQUAL -1)
        message (FATAL_ERROR "${what}: the plug-in does not compile ${source}")
    endif()
endforeach()

# One of the plug-in's own files, through the compiler launcher (ccache, where installed). Ninja
# names the object by its path.
if (GENERATOR MATCHES "Ninja")
    execute_process (
        COMMAND "${CMAKE_COMMAND}" --build "${build}" --target "plugin/CMakeFiles/Quarvel.dir/__/${kitSource}.o"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "${what}: ${kitSource} does not compile:\n${output}")
    endif()
endif()

# The layering check finds the sources at such a path, and the includes it forbids.
function (check_layering source expectSuccess what)
    execute_process (
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${source}" -P "${SOURCE_DIR}/tests/CheckLayering.cmake"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    expect_result ("${result}" "${output}" ${expectSuccess} "${what}" "the layering check failed"
                   "the layering check passed")
    set (output "${output}" PARENT_SCOPE)
    set (flat "${flat}" PARENT_SCOPE)
endfunction()
check_layering ("${checkout}" TRUE "${what}")
set (layered "${FOLDER}/layering [4]")
foreach (folder processor editor ui-kit)
    file (COPY "${SOURCE_DIR}/${folder}" DESTINATION "${layered}")
endforeach()
file (COPY "${SOURCE_DIR}/cmake/GlobEscape.cmake" DESTINATION "${layered}/cmake")
file (READ "${layered}/${kitSource}" kitCode)
file (WRITE "${layered}/${kitSource}" "#include \"QuarvelAudioProcessor.h\"\n${kitCode}")
check_layering ("${layered}" FALSE "the kit including the processor in \"layering [4]\"")
expect_text ("${kitSource} includes QuarvelAudioProcessor.h" "the kit including the processor in \"layering [4]\"")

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

# Paths the build cannot work in stop the configure first thing, naming the character and the path.
function (expect_refused source build text what)
    configure ("${source}" "${build}" FALSE "${what}")
    expect_text ("${text}" "${what}")
    if (EXISTS "${build}/patched-juce" OR EXISTS "${build}/CMakeFiles/${CMAKE_VERSION}")
        message (FATAL_ERROR "${what}: the configure made things before it stopped")
    endif()
    set (output "${output}" PARENT_SCOPE)
    set (flat "${flat}" PARENT_SCOPE)
endfunction()

expect_refused ("${checkout}" "${FOLDER}/build [2]"
                "The build folder ${FOLDER}/build [2] has one of the characters [ ] * ? in its path ([ ])"
                "a build folder in \"build [2]\"")
expect_text ("JUCE cannot be built there" "a build folder in \"build [2]\"")
expect_text ("-B ~/quarvel-build" "a build folder in \"build [2]\"")
expect_refused ("${checkout}" "${FOLDER}/build #3 <3>" "The build folder ${FOLDER}/build #3 <3> has # < > in its path"
                "a build folder in \"build #3 <3>\"")
expect_refused ("${checkout}" "${FOLDER}/build;3" "The build folder ${FOLDER}/build;3 has ; in its path"
                "a build folder in \"build;3\"")
expect_refused ("${checkout}" "${FOLDER}/build \"3\"" "The build folder ${FOLDER}/build \"3\" has \" in its path"
                "a build folder in 'build \"3\"'")
expect_refused ("${checkout}" "${FOLDER}/build |3" "The build folder ${FOLDER}/build |3 has | in its path"
                "a build folder in \"build |3\"")

# Each through a link to the real checkout, built in a folder that is fine.
foreach (name "work;5" "work [5" "work $<5>" "work \"5\"" "work |5")
    file (CREATE_LINK "${SOURCE_DIR}" "${FOLDER}/${name}" SYMBOLIC)
endforeach()
expect_refused ("${FOLDER}/work;5" "${FOLDER}/refused 1" "The checkout ${FOLDER}/work;5 has ; in its path"
                "a checkout in \"work;5\"")
expect_text ("Move the checkout" "a checkout in \"work;5\"")
expect_refused ("${FOLDER}/work [5" "${FOLDER}/refused 2" "The checkout ${FOLDER}/work [5 has 1 [ but 0 ] in its path"
                "a checkout in \"work [5\"")
expect_refused ("${FOLDER}/work $<5>" "${FOLDER}/refused 3" "The checkout ${FOLDER}/work $<5> has $< and then > in its path"
                "a checkout in \"work $<5>\"")
expect_refused ("${FOLDER}/work \"5\"" "${FOLDER}/refused 4" "The checkout ${FOLDER}/work \"5\" has \" in its path"
                "a checkout in 'work \"5\"'")
expect_refused ("${FOLDER}/work |5" "${FOLDER}/refused 5" "The checkout ${FOLDER}/work |5 has | in its path"
                "a checkout in \"work |5\"")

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
