# Copies the installation data next to the executables (cmake -P).
# Settings files and data the program writes itself are copied only when they
# are missing, so a build never overwrites what the running program saved.
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(rel IN LISTS files)
    set(dest ${DEST}/${rel})
    if(rel MATCHES "^(config\\.ini|datacfg\\.ini|res/userinfo\\.ini)$")
        if(NOT EXISTS ${dest})
            configure_file(${SRC}/${rel} ${dest} COPYONLY)
        endif()
    else()
        # COPY_FILE does not create the pictures' subfolders (bmp/, ico/ ...).
        get_filename_component(dir ${dest} DIRECTORY)
        file(MAKE_DIRECTORY ${dir})
        file(COPY_FILE ${SRC}/${rel} ${dest} ONLY_IF_DIFFERENT)
    endif()
endforeach()
# Folders the program fills at run time.
file(MAKE_DIRECTORY ${DEST}/data ${DEST}/pttemp ${DEST}/res)
