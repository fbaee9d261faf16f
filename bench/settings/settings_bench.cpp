// The settings file with 1000 sections of 20 keys: parsing beside inih on the same text, loading
// the file beside inih's file parser, an unchanged save (compare only), a changed save, and the
// lookup of the last key of the last section.
#include <benchmark/benchmark.h>
#include <ini.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "options/file.h"
#include "options/inifile.h"
#include "options/inimodel.h"
#include "platform/platform.h"

namespace {

constexpr int kSections = 1000, kKeys = 20;

// The heap set up as the program sets it up at start. Without it glibc hands the model's memory
// (about 2 MB here) back to the kernel after every iteration and faults it in again on the
// next, and the figures measure the kernel's page faults rather than the parser.
const bool heapKept = (KeepFrameSizedMemory(), true);

const std::string& SettingsText() {
  static const std::string text = [] {
    std::string t = "\r\n";
    for (int s = 0; s < kSections; ++s) {
      if (s) t += "\r\n";
      t += "[Section " + std::to_string(s) + "]\r\n";
      for (int k = 0; k < kKeys; ++k)
        t += "Key" + std::to_string(k) + "=Value " + std::to_string(s * kKeys + k) + " of the key\r\n";
    }
    return t;
  }();
  return text;
}

const std::string& SettingsFile() {
  static const std::string name = [] {
    std::string n = "/dev/shm/plurix-bench-settings-" + std::to_string(getpid()) + ".ini";
    WriteStringToFile(n, SettingsText(), false, fcUTF8);
    return n;
  }();
  return name;
}

struct TCleanup {
  ~TCleanup() { unlink(SettingsFile().c_str()); }
} cleanup;

// inih's handler at its cheapest: count what was found.
int CountHandler(void* user, const char*, const char*, const char*) {
  ++*static_cast<int64_t*>(user);
  return 1;
}

// inih's handler building the same sections-of-pairs model ours builds.
int ModelHandler(void* user, const char* section, const char* name, const char* value) {
  auto& sections = *static_cast<TIniSections*>(user);
  if (sections.empty() || sections.back().Name != section) sections.push_back({section, {}, 0, {}});
  sections.back().Keys.push_back({name, value});
  return 1;
}

void BM_ParseOurs(benchmark::State& state) {
  const std::string& text = SettingsText();
  for (auto _ : state) {
    TIniSections s;
    ParseIniText(text, s);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOurs)->Unit(benchmark::kMicrosecond);

void BM_ParseInihCount(benchmark::State& state) {
  const std::string& text = SettingsText();
  for (auto _ : state) {
    int64_t n = 0;
    ini_parse_string(text.c_str(), CountHandler, &n);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseInihCount)->Unit(benchmark::kMicrosecond);

void BM_ParseInihModel(benchmark::State& state) {
  const std::string& text = SettingsText();
  for (auto _ : state) {
    TIniSections s;
    ini_parse_string(text.c_str(), ModelHandler, &s);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseInihModel)->Unit(benchmark::kMicrosecond);

void BM_LoadFileOurs(benchmark::State& state) {
  for (auto _ : state) {
    TDIniFile ini(SettingsFile());
    benchmark::DoNotOptimize(ini.SectionCount());
    ini.StopTimer();
  }
}
BENCHMARK(BM_LoadFileOurs)->Unit(benchmark::kMicrosecond);

void BM_LoadFileInihCount(benchmark::State& state) {
  for (auto _ : state) {
    int64_t n = 0;
    ini_parse(SettingsFile().c_str(), CountHandler, &n);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_LoadFileInihCount)->Unit(benchmark::kMicrosecond);

// Unchanged: the text is built and compared with the file, nothing is written.
void BM_SaveUnchanged(benchmark::State& state) {
  TDIniFile ini(SettingsFile());
  ini.StopTimer();
  ini.SectionCount();
  for (auto _ : state) {
    ini.WriteString("Section 0", "Key0", "Value 0 of the key");
    if (!ini.Save()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveUnchanged)->Unit(benchmark::kMicrosecond);

// Changed: a protected rewrite (temporary copy, flush, atomic replace).
void BM_SaveChanged(benchmark::State& state) {
  const std::string name = SettingsFile() + ".changed";
  WriteStringToFile(name, SettingsText(), false, fcUTF8);
  TDIniFile ini(name);
  ini.StopTimer();
  int64_t i = 0;
  for (auto _ : state) {
    ini.WriteString("Section 0", "Key0", std::to_string(i++ & 1));
    if (!ini.Save()) state.SkipWithError("save failed");
  }
  unlink(name.c_str());
}
BENCHMARK(BM_SaveChanged)->Unit(benchmark::kMicrosecond);

void BM_LookupLastKey(benchmark::State& state) {
  TDIniFile ini(SettingsFile());
  ini.StopTimer();
  const std::string section = "Section " + std::to_string(kSections - 1), key = "Key" + std::to_string(kKeys - 1);
  for (auto _ : state) benchmark::DoNotOptimize(ini.ReadString(section, key, std::string()));
}
BENCHMARK(BM_LookupLastKey)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
