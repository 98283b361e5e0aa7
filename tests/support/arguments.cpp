/*
 * Runs the program's own command-line parsing in this process, on words kept in a file-level
 * vector.
 */
#include "arguments.h"

#include "cmdline.h"
#include "state.h"

namespace {

std::vector<std::string> kept_args;

} // namespace

void parseArguments(const std::vector<std::string> &args)
{
    setDefaults();
    // The first word stands where argv[0] would.
    kept_args = {"orvane"};
    kept_args.insert(kept_args.end(), args.begin(), args.end());
    std::vector<char *> argv = argumentList(kept_args);
    parseCommandLine(static_cast<int>(kept_args.size()), argv.data());
}
