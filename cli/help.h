// The command line's usage and help texts. A command's arguments are listed
// from the calls' description, with the window's values for those it fills
// by itself.
#ifndef CLI_HELP_H_
#define CLI_HELP_H_

#include <string>

#include "abi/quabel_calls.h"

namespace cli {

// The synopsis of every form, for a mistake that concerns no one command.
std::string UsageText();
// quabel --help: the synopsis, the commands, the options, the exit statuses.
std::string HelpText();

// "usage: quabel GuestCard [port=1] coID=NUMBER ...", one line.
std::string CommandUsage(quabel::FunctionId function);
// quabel help GuestCard: its usage, alias, summary, arguments and outputs.
std::string CommandHelp(quabel::FunctionId function);

std::string SimUsage();
std::string SimHelp();

std::string VersionText();

}  // namespace cli

#endif  // CLI_HELP_H_
