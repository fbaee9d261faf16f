// The log file: one tab-separated line per event, levels, rotation at 4 MiB.
#pragma once
#include <memory>
#include <string>

#include "options/file.h"
#include "services/messages.h"

class TLog : public TLogger {
 public:
  // Opens FileName for appending (or one of eight numbered alternatives); with none of them
  // open the log drops every line.
  TLog(const std::string& FileName, TMessageLevel LogLevel, bool DirectWrite);
  ~TLog() override;

  void Add(const std::string& Line, TMessageLevel Level) override;
  void Add(double LogTime, const std::string& Line, TMessageLevel Level) override;
  bool WouldLog(TMessageLevel Level) const override;
  TMessageLevel LoggingLevel() const override { return FLoggingLevel; }
  void SetLoggingLevel(TMessageLevel Level) override { FLoggingLevel = Level; }
  void Flush();

  bool IsOpen() const { return FFile && FFile->IsOpen(); }
  const std::string& FileName() const { return FFileName; }

  static constexpr int64_t RotateSize = 4194304;
  static constexpr const char* HeaderLine = ";Local Date Time\tType\tMessage";

 private:
  bool OpenFile(const std::string& Name);
  void WriteLine(const std::string& Line);

  std::string FData;
  std::string FFileName;
  std::unique_ptr<TFile> FFile;
  // Lines go through a descriptor opened for appending: every write lands at the end of the
  // file, so several processes sharing one log never write over each other's lines.
  int FAppendFd = -1;
  bool FDirectWrite;
  TMessageLevel FLoggingLevel;
  bool FWriting = false;
};

// Formats a log line: "YYYY-MM-DD HH:MM:SS.mmm" TAB letter TAB escaped message.
std::string FormatLogLine(double LogTime, const std::string& Line, TMessageLevel Level);

// Starts the application's log: creates its folder, takes over an old log kept beside the
// program under the internal name, and creates MainLog (direct writing, level information).
void StartMainLog(const std::string& MainLogFileName, const std::string& WorkDir);
void StopMainLog();
// The "Log" parameter's value as a level: empty → information, "0…" → none, else by name.
TMessageLevel LogLevelFromText(const std::string& Value);
