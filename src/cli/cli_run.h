#pragma once

#include <iosfwd>

// trassomer-cli: loads a scene, runs route commands on one generator sequence and
// prints one JSON object per command. Returns the process exit code.
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
