#include "bench/bench_harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/field_layout.h"
#include "platform/drives.h"

extern char** environ;

namespace kx::bench {

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int RunsFromArguments(int argc, char** argv, int default_runs) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : default_runs;
  return runs < 1 ? 1 : runs;
}

double TimeProcess(const ProcessRun& run) {
  std::vector<std::string> args = run.args;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_store;
  if (run.c_locale) env_store.push_back("LC_ALL=C");
  for (char** e = environ; *e; ++e) {
    if (!run.c_locale || std::string(*e).rfind("LC_ALL=", 0) != 0) env_store.push_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!run.input.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, run.input.c_str(), O_RDONLY, 0);
  if (!run.output.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  if (!run.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());

  const auto t0 = Clock::now();
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc == 0) waitpid(pid, &status, 0);
  const auto t1 = Clock::now();
  if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (run.may_fail) return -1;
    std::fprintf(stderr, "%s failed\n", run.args[0].c_str());
    std::exit(2);
  }
  return Millis(t1 - t0);
}

std::filesystem::path MakeScratchFolder(const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const std::filesystem::path root = pattern;
  std::filesystem::create_directory(root / "A");
  std::filesystem::create_directory(root / "B");
  return root;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> WriteDatabase(const std::filesystem::path& root, const std::string& database,
                                       const std::vector<FieldDef>& fields,
                                       const std::vector<std::vector<std::string>>& records, bool with_index) {
  const Layout layout = MakeLayout(fields);
  WriteHeader(Drives(root), database, fields, ScrambleKey{});
  const std::string base = (root / database.substr(0, 1) / database.substr(2)).string();
  std::vector<std::string> stored;
  std::ofstream data(base + ".DTA", std::ios::binary);
  std::ofstream index;
  if (with_index) index.open(base + ".INX", std::ios::binary);
  for (size_t i = 0; i < records.size(); ++i) {
    stored.push_back(JoinRecord(layout, records[i]));
    data << stored.back();
    if (with_index) index << BuildIndexEntry(layout, records[i], static_cast<int>(i + 1));
  }
  data << DataEndMarker(layout);
  if (with_index) index << IndexEndMarker(layout);
  return stored;
}

std::vector<std::filesystem::path> DatabaseFiles(const std::filesystem::path& root, const std::string& database) {
  const std::string base = (root / database.substr(0, 1) / database.substr(2)).string();
  return {base + ".HDR", base + ".INX", base + ".DTA"};
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace kx::bench
