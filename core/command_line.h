// SPDX-License-Identifier: MIT
#pragma once
// The options the program answers itself, before any window or display:
// --help and --version. Every other argument is left to Qt (-platform, -style…).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torakuni {

// The text to print on standard output for the first of --help, -h or
// --version among `arguments` (the program's name left out), or nothing when
// the program should start. Arguments after "--" are not options.
std::optional<std::string> CommandLineReply(const std::vector<std::string_view>& arguments,
                                            std::string_view version);

// The one line said on standard error when no display can be opened.
std::string NoDisplayMessage(std::string_view display);

}  // namespace torakuni
