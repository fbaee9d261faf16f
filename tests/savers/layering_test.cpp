// The savers' place among the layers, read from the sources: nothing under savers/ reaches FLTK,
// Xlib or the window that hosts the savers, through whatever it includes, and the savers' units
// include one another without a circle (the parts of one saver, "labyrinth_scene" of
// "labyrinth", count as one unit).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
// Each file (path from the source root) with what it includes as written: "<FL/Fl.H>" for a
// system header, "savers/saver.h" for one of ours.
using TIncludes = std::map<std::string, std::vector<std::string>>;

// The header a line includes, as written ("<vector>", "savers/saver.h"); empty for any other line.
std::string IncludeOf(const std::string& Line) {
  size_t i = Line.find_first_not_of(" \t");
  if (i == std::string::npos || Line[i] != '#') return "";
  i = Line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || Line.compare(i, 7, "include") != 0) return "";
  i = Line.find_first_of("<\"", i + 7);
  if (i == std::string::npos) return "";
  const size_t end = Line.find(Line[i] == '<' ? '>' : '"', i + 1);
  if (end == std::string::npos) return "";
  return Line[i] == '<' ? Line.substr(i, end - i + 1) : Line.substr(i + 1, end - i - 1);
}

TIncludes ReadSources(const std::filesystem::path& Root) {
  TIncludes files;
  for (const auto& top : std::filesystem::directory_iterator(Root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || name.empty() || name[0] == '.' || name.rfind("build", 0) == 0) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(top.path())) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::vector<std::string>& list = files[std::filesystem::relative(e.path(), Root).generic_string()];
      std::ifstream in(e.path());
      for (std::string line; std::getline(in, line);)
        if (std::string inc = IncludeOf(line); !inc.empty()) list.push_back(inc);
    }
  }
  return files;
}

// What a file of Folder reaches that it must not: FLTK or Xlib headers, or our headers of the
// layers above the savers. Each as "file: the chain of includes".
std::vector<std::string> ForbiddenReach(const TIncludes& Files, const std::string& Folder) {
  std::vector<std::string> found;
  for (const auto& [file, _] : Files) {
    if (file.rfind(Folder, 0) != 0) continue;
    // Breadth first, so that each finding shows one shortest chain.
    std::map<std::string, std::string> via{{file, ""}};
    std::vector<std::string> queue{file};
    for (size_t i = 0; i < queue.size(); ++i) {
      const auto it = Files.find(queue[i]);
      if (it == Files.end()) continue;
      for (const std::string& inc : it->second) {
        const std::string chain = (via[queue[i]].empty() ? queue[i] : via[queue[i]]) + " -> " + inc;
        const bool system = inc[0] == '<';
        if ((system && (inc.rfind("<FL/", 0) == 0 || inc.rfind("<X11/", 0) == 0)) ||
            (!system && (inc.rfind("host/", 0) == 0 || inc.rfind("shell/", 0) == 0))) {
          found.push_back(chain);
          continue;
        }
        if (!system && Files.count(inc) && !via.count(inc)) {
          via[inc] = chain;
          queue.push_back(inc);
        }
      }
    }
  }
  return found;
}

// The unit a file of the folder belongs to: its name without extension, and without a part's
// suffix ("pictures_loader.h" belongs to "pictures").
std::string UnitOf(const std::string& File, const std::string& Folder) {
  std::string name = File.substr(Folder.size());
  name = name.substr(0, name.find('.'));
  return name.substr(0, name.find('_'));
}

// A circle among the units of Folder ("a -> b -> a"), or empty.
std::string UnitCircle(const TIncludes& Files, const std::string& Folder) {
  std::map<std::string, std::set<std::string>> edges;
  for (const auto& [file, includes] : Files) {
    if (file.rfind(Folder, 0) != 0) continue;
    const std::string from = UnitOf(file, Folder);
    edges[from];
    for (const std::string& inc : includes)
      if (inc.rfind(Folder, 0) == 0 && UnitOf(inc, Folder) != from) edges[from].insert(UnitOf(inc, Folder));
  }
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::string circle;
  std::function<bool(const std::string&)> visit = [&](const std::string& u) {
    state[u] = 1;
    path.push_back(u);
    for (const std::string& v : edges[u]) {
      if (state[v] == 1) {
        for (auto it = std::find(path.begin(), path.end(), v); it != path.end(); ++it) circle += *it + " -> ";
        circle += v;
        return true;
      }
      if (state[v] == 0 && visit(v)) return true;
    }
    path.pop_back();
    state[u] = 2;
    return false;
  };
  for (const auto& [u, _] : edges)
    if (state[u] == 0 && visit(u)) break;
  return circle;
}
}  // namespace

TEST(SaversLayering, TheChecksFindWhatTheyLookFor) {
  const TIncludes files = {
      {"savers/a.cpp", {"savers/a.h", "saverwindow/form.h"}},
      {"savers/a.h", {"savers/b_part.h"}},
      {"savers/b_part.h", {"<vector>"}},
      {"savers/b.cpp", {"savers/b_part.h", "savers/c.h"}},
      {"savers/c.h", {"host/mainwindow.h"}},
      {"saverwindow/form.h", {"<FL/Fl_Double_Window.H>"}},
      {"host/mainwindow.h", {"savers/a.h"}},
  };
  EXPECT_EQ(ForbiddenReach(files, "savers/"),
            (std::vector<std::string>{"savers/a.cpp -> saverwindow/form.h -> <FL/Fl_Double_Window.H>",
                                      "savers/b.cpp -> savers/c.h -> host/mainwindow.h",
                                      "savers/c.h -> host/mainwindow.h"}));
  // b's part and b are one unit: no circle until c includes a, which includes b's part.
  EXPECT_EQ(UnitCircle(files, "savers/"), "");
  TIncludes circular = files;
  circular["savers/c.h"] = {"savers/a.h"};
  EXPECT_EQ(UnitCircle(circular, "savers/"), "a -> b -> c -> a");
}

TEST(SaversLayering, SaversSeeNeitherFltkNorTheirHostAndIncludeNoCircle) {
  const TIncludes files = ReadSources(PLURIX_SOURCE_DIR);
  ASSERT_TRUE(files.count("savers/saver.h")) << "the sources are not at " << PLURIX_SOURCE_DIR;
  EXPECT_EQ(ForbiddenReach(files, "savers/"), std::vector<std::string>{});
  EXPECT_EQ(UnitCircle(files, "savers/"), "");
}
