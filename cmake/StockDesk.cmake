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

function(stock_test_executable name sources libs)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE Qt6::Test ${libs})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

function(stock_register_test test_name executable backend)
    add_test(NAME ${test_name} COMMAND ${executable})
    set_tests_properties(${test_name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;STOCKDESK_TEST_BACKEND=${backend}"
        TIMEOUT 300)
endfunction()

# stock_add_test(<name> SOURCES ... LIBS ...)
function(stock_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    stock_test_executable(${name} "${T_SOURCES}" "${T_LIBS}")
    stock_register_test(${name} ${name} sqlite)
endfunction()

# A test that exercises the database: built once, run once per backend.
# The PostgreSQL runs share one cluster and take turns.
function(stock_add_db_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    stock_test_executable(${name} "${T_SOURCES}" "${T_LIBS}")
    stock_register_test(${name}_sqlite ${name} sqlite)
    stock_register_test(${name}_postgresql ${name} postgresql)
    set_tests_properties(${name}_postgresql PROPERTIES RESOURCE_LOCK postgresql)
endfunction()
