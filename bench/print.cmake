# SPDX-License-Identifier: GPL-3.0-or-later
# One print job rendered to PDF through the window, against the same drawing done straight on
# a PDF writer.
add_executable(bench_print ${CMAKE_CURRENT_LIST_DIR}/bench_print.cpp)
# It drives the spooler's printer itself, writing to a file.
target_link_libraries(bench_print PRIVATE tpx_form tpx_spooler)
