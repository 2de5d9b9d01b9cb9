# file(GLOB) reads [, ], * and ? anywhere in a pattern as wildcards, in its folder part too: a
# checkout in "work [1]" would match nothing there. Patterns start from an escaped folder instead.
function (quarvel_glob_escape out path)
    string (REGEX REPLACE "([][*?])" "[\\1]" escaped "${path}")
    set (${out} "${escaped}" PARENT_SCOPE)
endfunction()
