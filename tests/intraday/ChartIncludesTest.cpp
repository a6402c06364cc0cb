// The chart folders include one way: the K-line chart (kline/) and the intraday and tick charts
// (intraday/) stand side by side on what they share (chartbase/), and only the chart view
// (chartview/) holds both. The check reads the program's sources and follows every project
// header a file includes, directly or through others, so a way round through a third folder
// is found too.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "lexora/ProgramSources.h"

namespace {

// Each source's project includes ("folder/file.h" that is one of the sources).
std::map<std::string, std::vector<std::string>> ChartIncludesGraph() {
  std::map<std::string, std::vector<std::string>> graph;
  const std::regex include(R"re(#\s*include\s*"([^"]+)")re");
  ForEachProgramSource([&](const std::string& file, const std::string& text) {
    std::vector<std::string>& out = graph[file];
    for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) out.push_back((*it)[1]);
  });
  for (auto& [file, includes] : graph) std::erase_if(includes, [&](const std::string& h) { return !graph.count(h); });
  return graph;
}

bool ChartIncludesIn(const std::string& file, const std::string& folder) { return file.rfind(folder + "/", 0) == 0; }

// The first way from `file` to a header of `folder`, as "a -> b -> c"; empty when there is none.
std::string ChartIncludesWayTo(const std::map<std::string, std::vector<std::string>>& graph, const std::string& file,
                               const std::string& folder) {
  std::map<std::string, std::string> from;  // each header reached and the file that first included it
  std::vector<std::string> queue{file};
  from[file] = "";
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const auto it = graph.find(queue[i]);
    if (it == graph.end()) continue;
    for (const std::string& h : it->second) {
      if (from.count(h)) continue;
      from[h] = queue[i];
      if (ChartIncludesIn(h, folder)) {
        std::string way = h;
        for (std::string at = queue[i]; !at.empty(); at = from[at]) way = at + " -> " + way;
        return way;
      }
      queue.push_back(h);
    }
  }
  return "";
}

TEST(ChartIncludes, KLineAndIntradayIncludeNeitherTheOtherNorTheViewAndTheirSharedCodeIncludesNone) {
  const auto graph = ChartIncludesGraph();
  struct Rule {
    const char* folder;
    std::vector<std::string> never;  // folders whose headers it may not reach
  } rules[] = {
      {"kline", {"intraday", "chartview"}},
      {"intraday", {"kline", "chartview"}},
      {"chartbase", {"kline", "intraday", "chartview"}},
  };
  for (const Rule& rule : rules) {
    int files = 0;
    for (const auto& [file, includes] : graph) {
      if (!ChartIncludesIn(file, rule.folder)) continue;
      ++files;
      for (const std::string& other : rule.never) {
        const std::string way = ChartIncludesWayTo(graph, file, other);
        EXPECT_TRUE(way.empty()) << file << " reaches " << other << "/: " << way;
      }
    }
    EXPECT_GT(files, 0) << "no source in " << rule.folder << "/: the check reads nothing there";
  }
}

}  // namespace
