// The zvcli commands. Each takes the arguments after its name and returns an exit code.
#pragma once

#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

// An option such as "--csv": starts with '-' but is not "-" alone, which names standard
// input (or output) as a file.
inline bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

int RunProtocolsCommand(const Arguments& arguments);
int RunAdaptersCommand(const Arguments& arguments);
int RunCaptureCommand(const Arguments& arguments);
int RunDecodeCommand(const Arguments& arguments);
int RunListCommand(const Arguments& arguments);
int RunExportCommand(const Arguments& arguments);
int RunStatsCommand(const Arguments& arguments);
int RunConvertCommand(const Arguments& arguments);
int RunProfileCommand(const Arguments& arguments);
int RunConnectionsCommand(const Arguments& arguments);
int RunFollowCommand(const Arguments& arguments);
int RunFollowStreamCommand(const Arguments& arguments);
int RunFieldsCommand(const Arguments& arguments);
