# Installs the build into a fresh folder and checks that the program, the desktop entry and the
# icon are in place, and that the entry starts the installed program by name with its icon.
# Run by ctest with BUILD_DIR and STAGE_DIR set.
file(REMOVE_RECURSE "${STAGE_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE_DIR}"
                RESULT_VARIABLE nResult OUTPUT_QUIET)
if(NOT nResult EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${nResult}")
endif()
foreach(strPath bin/rowdeck share/applications/rowdeck.desktop
        share/icons/hicolor/32x32/apps/rowdeck.png)
    if(NOT EXISTS "${STAGE_DIR}/${strPath}")
        message(FATAL_ERROR "not installed: ${strPath}")
    endif()
endforeach()
file(STRINGS "${STAGE_DIR}/share/applications/rowdeck.desktop" entry)
foreach(strLine "Type=Application" "Exec=rowdeck %f" "Icon=rowdeck")
    list(FIND entry "${strLine}" nFound)
    if(nFound EQUAL -1)
        message(FATAL_ERROR "the desktop entry lacks ${strLine}")
    endif()
endforeach()
file(REMOVE_RECURSE "${STAGE_DIR}")
