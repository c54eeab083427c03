// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer.h"

namespace {
std::unique_ptr<TPrinter> &instance()
{
    static std::unique_ptr<TPrinter> printer;
    return printer;
}
} // namespace

TPrinter &Printer()
{
    auto &printer = instance();
    if (!printer)
        printer = CreateSystemPrinter();
    return *printer;
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer)
{
    auto previous = std::move(instance());
    instance() = std::move(printer);
    return previous;
}
