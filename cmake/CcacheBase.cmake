# ccache rewrites the paths below its base folder relative to the build folder, so a fresh build
# folder of the checkout still hits. The folder reaches ccache through the compiler launcher, where
# ccache expands $ (4.7.5 has no escape for it) and CMake reads <...> as its own placeholders: a
# checkout whose path has either takes the nearest folder above without them, which still holds it.
function (quarvel_ccache_base out path)
    while (path MATCHES "[$<]")
        get_filename_component (path "${path}" DIRECTORY)
    endwhile()
    set (${out} "${path}" PARENT_SCOPE)
endfunction()
