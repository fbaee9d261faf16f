// The process-wide registry of command-line parameters: names, descriptions and handlers,
// the splitting of a command line into tokens and the matching of each token.
#pragma once
#include <functional>
#include <string>
#include <vector>

using TParamProcedure = std::function<void(const std::string& Value)>;

void RegisterParam(const std::string& Name, const std::string& Description, TParamProcedure Handler);
// Splits a whole command line (program path first) and processes every token after the first.
// With OnlyNames, tokens that match none of those names are skipped silently.
void ReadCommandLine(const std::string& CommandLine, const std::vector<std::string>& OnlyNames = {});
void ProcessParam(const std::string& Token);
// Names that are registered later in the run (the frame's own parameters): until then a token
// that begins with one of them is left for the later reading instead of being reported.
void DeferParamNames(const std::vector<std::string>& Names);
// "Help", "Minimized", "Exit", with the actions the frame installs for the last two.
void RegisterCommonParams();
void SetCommonParamActions(std::function<void()> Minimize, std::function<void()> Exit);
void ShowParamsHelp();
std::string ParamsHelpText();

// The process's command line as one string: argv joined, arguments with spaces or quotes quoted.
std::string JoinCommandLine(int argc, char** argv);
void SetProcessCommandLine(const std::string& CommandLine);
// Reading the process's command line again warns only about tokens not warned about before;
// this forgets them (a command line handed over by another instance is warned about afresh).
void ForgetCommandLineWarnings();
const std::string& ProcessCommandLine();

struct TParamEntry {
  std::string Name, Description;
  TParamProcedure Handler;
};
const std::vector<TParamEntry>& RegisteredParams();
int FileParamIndex();
int NumberParamIndex();
void ClearParams();  // tests
