# Build speed of the tests. Measured on two cores, most of a clean build was the optimiser
# and the debug information of the test files (a test file at -O2 -g took 8 s, 1.4 s of it
# parsing): the test code itself is not what runs long, the libraries under test are, so the
# test executables are built without optimisation (still with -g), while every library they
# test keeps the build type's flags. What is left of a test file is mostly parsing gtest and
# Qt, so the test executables of one kind share one precompiled header.
option(ROWDECK_PCH "Precompile the headers the test executables share" ON)

set(ROWDECK_PCH_HEADERS <gtest/gtest.h> <algorithm> <cstdint> <functional> <memory> <string>
    <vector>)
set(ROWDECK_PCH_QT_HEADERS <QApplication> <QWidget> <QAbstractItemModel> <QString> <QTest>)

# The test executables of DIR (a folder of the tests): no optimisation, and the precompiled
# header of their kind (with Qt's test library or without), built by the first of its kind.
function(rowdeck_speed_up_tests dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "EXECUTABLE")
            continue()
        endif()
        target_compile_options(${target} PRIVATE -O0)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        if(NOT ROWDECK_PCH OR NOT libraries MATCHES "GTest::")
            continue()
        endif()
        if("Qt6::Test" IN_LIST libraries)
            set(kind "QT;${dir}")
            set(headers ${ROWDECK_PCH_HEADERS} ${ROWDECK_PCH_QT_HEADERS})
        else()
            set(kind PLAIN)
            set(headers ${ROWDECK_PCH_HEADERS})
        endif()
        # Clang takes a precompiled header only where every macro agrees, and Qt's test
        # library defines the folder of each target that links it.
        get_target_property(definitions ${target} COMPILE_DEFINITIONS)
        string(MD5 key "${kind};${definitions}")
        get_property(first GLOBAL PROPERTY ROWDECK_PCH_${key})
        if(first)
            target_precompile_headers(${target} REUSE_FROM ${first})
        else()
            target_precompile_headers(${target} PRIVATE ${headers})
            set_property(GLOBAL PROPERTY ROWDECK_PCH_${key} ${target})
        endif()
    endforeach()
endfunction()
