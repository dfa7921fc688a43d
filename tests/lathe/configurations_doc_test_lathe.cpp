// docs/configurations.md and the LATHE placeholders in the code name the
// same things: every row of its placeholders table names a file that holds
// the routine and a PENDING marker, and every file under src/lathe has as
// many markers as the table has rows for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int count_markers(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("PENDING:"); at != std::string::npos; at = text.find("PENDING:", at + 1)) ++n;
  return n;
}

struct placeholder_row {
  std::string name, file;
};

// The rows of the "LATHE placeholders" table: the routine (first backticked
// cell) and its file (second cell).
std::vector<placeholder_row> placeholder_rows(const std::string& doc) {
  std::vector<placeholder_row> rows;
  const size_t start = doc.find("## LATHE placeholders");
  if (start == std::string::npos) return rows;
  const size_t end = doc.find("\n## ", start + 1);
  std::istringstream table(doc.substr(start, end - start));
  std::string line;
  while (std::getline(table, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    const size_t name_end = line.find('`', 3);
    const size_t cell = line.find('|', name_end);
    const size_t cell_end = line.find('|', cell + 1);
    std::string file = line.substr(cell + 1, cell_end - cell - 1);
    file.erase(0, file.find_first_not_of(' '));
    file.erase(file.find_last_not_of(' ') + 1);
    rows.push_back({line.substr(3, name_end - 3), file});
  }
  return rows;
}

}  // namespace

TEST(ConfigurationsDoc, PlaceholderTableAndMarkersAgree) {
  const fs::path root = ZELK_SOURCE_DIR;
  // With no placeholder left the table may go: then no file may hold a marker.
  const std::vector<placeholder_row> rows = placeholder_rows(read_file(root / "docs/configurations.md"));
  std::map<std::string, int> rows_per_file;
  for (const placeholder_row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string text = read_file(root / r.file);
    EXPECT_NE(text.find(r.name + "("), std::string::npos) << r.file << " has no " << r.name;
    EXPECT_GT(count_markers(text), 0) << r.file << " has no PENDING marker";
    ++rows_per_file[r.file];
  }
  for (const auto& entry : fs::recursive_directory_iterator(root / "src/lathe")) {
    if (!entry.is_regular_file()) continue;
    const std::string file = fs::relative(entry.path(), root).generic_string();
    EXPECT_EQ(count_markers(read_file(entry.path())), rows_per_file[file]) << file;
  }
}

// A merge that left its conflict markers in docs/configurations.md would
// keep both sides of a row and hide the conflict from the table check above.
TEST(ConfigurationsDoc, HasNoMergeMarkers) {
  const std::string doc = read_file(fs::path(ZELK_SOURCE_DIR) / "docs/configurations.md");
  std::istringstream lines(doc);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    const bool marker = line.rfind("<<<<<<<", 0) == 0 || line.rfind(">>>>>>>", 0) == 0 || line == "=======";
    EXPECT_FALSE(marker) << "line " << n << ": " << line;
  }
}
