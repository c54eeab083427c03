# SPDX-License-Identifier: GPL-3.0-or-later
# Weeks gathered into one PDF by the batch run, against a single week's run.
add_executable(bench_batch ${CMAKE_CURRENT_LIST_DIR}/bench_batch.cpp)
target_link_libraries(bench_batch PRIVATE tpx_form)
