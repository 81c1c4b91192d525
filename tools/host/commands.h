// The host program's subcommands. Each takes the arguments after its name,
// writes its report to stdout and its errors to stderr, and returns the
// process exit code (0 success, 1 failure, 2 wrong usage).
#pragma once

#include <string>
#include <vector>

namespace host {

// describe PLUGIN_PATH: registers the library against the recording host and
// prints what it declared as JSON.
int RunDescribe(const std::vector<std::string>& args);

// run PLUGIN_PATH: registers the library, makes and drives an instance of
// every registered effect and prints what came out as JSON; exit code 1
// when an effect gets no instance, or (with an error line and no report)
// when the registration fails.
int RunRun(const std::vector<std::string>& args);

// Writes "halvo2_host: error: <message>" and a line end to stderr.
void PrintError(const std::string& message);

} // namespace host
