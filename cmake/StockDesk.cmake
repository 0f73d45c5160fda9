# Helpers shared by the source, test and benchmark folders.

# The core layer must never reach the widget layer. Putting a poisoned
# QtWidgets/qtwidgetsglobal.h first on the include path makes any widget
# header (they all include it) stop the build with a clear error.
set(STOCK_CORE_GUARD_DIR ${CMAKE_BINARY_DIR}/core-guard)
file(WRITE ${STOCK_CORE_GUARD_DIR}/QtWidgets/qtwidgetsglobal.h
    "#error \"stockcore must not include QtWidgets headers: move this code to stockui\"\n")
file(WRITE ${STOCK_CORE_GUARD_DIR}/QtGui/qtguiglobal.h
    "#error \"stockcore must not include QtGui headers: move this code to stockui\"\n")

function(stock_guard_core target)
    target_include_directories(${target} BEFORE PRIVATE ${STOCK_CORE_GUARD_DIR})
endfunction()

# stock_add_test(<name> SOURCES ... LIBS ... [LABELS ...])
function(stock_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 300
        LABELS "${T_LABELS}")
endfunction()
