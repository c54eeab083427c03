# SPDX-License-Identifier: GPL-3.0-or-later
add_executable(bench_minimal_window ${CMAKE_CURRENT_LIST_DIR}/minimal_window.cpp)
target_link_libraries(bench_minimal_window PRIVATE Qt6::Widgets)
target_include_directories(bench_minimal_window PRIVATE ${PROJECT_SOURCE_DIR}/platform/runtime)
