# Checkout and build-folder paths the build cannot work in stop the configure here, before anything
# is made from them, saying which character is the cause. Included before project(): its compiler
# checks already fail, unclearly, in some of these folders.

# The characters of chars that path holds, separated by spaces.
function (quarvel_chars_in path chars out)
    set (found "")
    string (LENGTH "${chars}" count)
    math (EXPR last "${count} - 1")
    foreach (i RANGE ${last})
        string (SUBSTRING "${chars}" ${i} 1 char)
        string (FIND "${path}" "${char}" at)
        if (NOT at EQUAL -1)
            string (APPEND found " ${char}")
        endif()
    endforeach()
    string (STRIP "${found}" found)
    set (${out} "${found}" PARENT_SCOPE)
endfunction()

# Appends "The <kind> <path> has <found> in its path. <reason>" to problems when the path holds any
# of chars.
function (quarvel_refuse_chars problems kind path chars reason)
    quarvel_chars_in ("${path}" "${chars}" found)
    if (found)
        set (${problems} "${${problems}}The ${kind} ${path} has ${found} in its path. ${reason}\n" PARENT_SCOPE)
    endif()
endfunction()

function (quarvel_check_paths)
    set (checkout "${CMAKE_SOURCE_DIR}")
    set (build "${CMAKE_BINARY_DIR}")
    set (checkoutProblems "")
    set (buildProblems "")

    # CMake splits its lists at ; wherever a path is expanded unquoted.
    set (listReason "CMake reads ; as the separator of its lists, so the path falls apart where the build lists files in it.")
    quarvel_refuse_chars (checkoutProblems "checkout" "${checkout}" ";" "${listReason}")
    quarvel_refuse_chars (buildProblems "build folder" "${build}" ";" "${listReason}")

    # CMake's lists also keep a ; between [ and ] unsplit: a bracket without its partner runs every
    # following file of a list into one.
    string (REGEX REPLACE "[^[]" "" opening "${checkout}")
    string (REGEX REPLACE "[^]]" "" closing "${checkout}")
    string (LENGTH "${opening}" opening)
    string (LENGTH "${closing}" closing)
    if (NOT opening EQUAL closing)
        string (APPEND checkoutProblems "The checkout ${checkout} has ${opening} [ but ${closing} ] in its path. CMake "
                                        "does not split its lists between a [ and its ], so a bracket without its "
                                        "partner runs the plug-in's sources together into one file name.\n")
    endif()

    # The folders of the plug-in's sources are given to CMake as properties, where $<...> is a
    # generator expression.
    if (checkout MATCHES "\\$<.*>")
        string (APPEND checkoutProblems "The checkout ${checkout} has $< and then > in its path. CMake reads "
                                        "them as a generator expression where the build names the checkout's "
                                        "source folders.\n")
    endif()

    quarvel_refuse_chars (checkoutProblems "checkout" "${checkout}" "\""
                          "CMake writes it unescaped into the script that looks for new sources before every "
                          "build, so every build fails or runs the configure again without end.")
    quarvel_refuse_chars (buildProblems "build folder" "${build}" "\""
                          "CMake writes it unescaped into the projects of its own compiler checks, which then fail.")

    set (pipeReason "Ninja and make both read | in a file's path as their own syntax, and CMake writes it into their build files unescaped.")
    quarvel_refuse_chars (checkoutProblems "checkout" "${checkout}" "|" "${pipeReason}")
    quarvel_refuse_chars (buildProblems "build folder" "${build}" "|" "${pipeReason}")

    quarvel_refuse_chars (buildProblems "build folder" "${build}" "#<>"
                          "CMake allows none of # < > in the files a custom command writes, and JUCE's step that "
                          "embeds the plug-in's fonts and images writes its sources there.")

    # JUCE's own CMake lists each module's sources with file(GLOB) from the module's folder, which is
    # the copy in the build folder, without escaping it: there every module would build from nothing.
    quarvel_chars_in ("${build}" "[]*?" found)
    if (found)
        string (APPEND buildProblems "The build folder ${build} has one of the characters [ ] * ? in its path "
                                     "(${found}). JUCE's CMake reads them as wildcards when it lists the sources "
                                     "of its modules, which the build copies into that folder, so JUCE cannot be "
                                     "built there.\n")
    endif()

    set (advice "")
    if (checkoutProblems)
        string (APPEND advice "Move the checkout to a folder whose path has none of these characters, for example ~/quarvel. ")
    endif()
    if (buildProblems AND checkoutProblems)
        string (APPEND advice "Configure it in a build folder whose path has none of them either, for example ~/quarvel-build.")
    elseif (buildProblems)
        string (APPEND advice "Configure in a build folder whose path has none of these characters, for example: "
                              "cmake -S \"${checkout}\" -B ~/quarvel-build")
    endif()
    if (advice)
        message (FATAL_ERROR "${checkoutProblems}${buildProblems}${advice}")
    endif()
endfunction()

quarvel_check_paths()
