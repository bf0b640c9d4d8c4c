// Typing processes sharing one user folder, as every application that loads
// the keyboard does: forked children type through their own context, and
// the folder's files must hold every pick, count and learned word, and stay
// valid when a child is killed in the middle of its typing. Every child is
// ended by the test, whatever the outcome; none runs past it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/src/base/json_fields.h"
#include "core/src/records/learning.h"
#include "core/src/records/stats.h"
#include "core/src/session/session.h"
#include "core/src/testing/fixture_engine.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

using Picks = std::unordered_map<std::string, std::string>;

constexpr int kChildren = 4;
constexpr int kWordsPerChild = 30;
constexpr int kPicksPerChild = 5;

// Roman words no other child types: the child's syllable, then two more.
std::string roman_word(int child, int index) {
  static constexpr const char* kSyllables[] = {"ka", "ga", "ta", "da", "pa", "ba",
                                               "ma", "la", "sa", "ha", "na", "ra"};
  constexpr int n = std::size(kSyllables);
  return std::string(kSyllables[child]) + kSyllables[index / n % n] + kSyllables[index % n];
}

// Children and the pipes they talk through; whatever remains is killed and
// reaped when the test ends.
class Children {
 public:
  ~Children() {
    for (pid_t pid : pids_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  void add(pid_t pid) { pids_.push_back(pid); }
  // Waits for one child; its exit status, or -1 when it did not exit.
  int wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::erase(pids_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    wait(pid);
  }

 private:
  std::vector<pid_t> pids_;
};

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

// A child's typing, in the child: commits every word with Space (and the
// picks with Tab first), writing one byte to `commits` after each commit.
void type_words(Session& session, int child, int words, int picks, int commits) {
  const auto key = [&](KeyCode code) { session.key(code, 0, "editor.exe", "Editor"); };
  const auto committed = [&] {
    const char byte = 1;
    if (commits >= 0 && ::write(commits, &byte, 1) != 1) ::_exit(3);
  };
  for (int w = 0; w < words; ++w) {
    for (char c : roman_word(child, w % kWordsPerChild)) key(static_cast<unsigned char>(c));
    key(kKeySpace);
    committed();
  }
  for (int p = 0; p < picks; ++p) {
    for (char c : std::string("bhalo")) key(static_cast<unsigned char>(c));
    key(kKeyTab);
    key(kKeySpace);
    committed();
  }
}

// Runs `body` in a forked child and ends the child with its result; the
// child never returns into the test.
template <class Body>
pid_t fork_child(Body body) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  int code = 2;
  try {
    code = body();
  } catch (...) {
  }
  ::_exit(code);
}

std::unique_ptr<Session> open_session(const fs::path& folder) {
  ContextOptions options;
  options.folder = folder;
  auto context = Context::create(testing::fixture_engine_data(), options);
  if (!context.ok()) ::_exit(4);
  return std::make_unique<Session>(std::move(context).value());
}

uint64_t sum(const std::unordered_map<std::string, uint64_t>& counts) {
  return std::accumulate(counts.begin(), counts.end(), uint64_t{0},
                         [](uint64_t a, const auto& e) { return a + e.second; });
}

uint64_t sum(const std::unordered_map<std::string, uint32_t>& counts) {
  return std::accumulate(counts.begin(), counts.end(), uint64_t{0},
                         [](uint64_t a, const auto& e) { return a + e.second; });
}

using ProcessesTest = testing::ScratchFolder;

TEST_F(ProcessesTest, FourProcessesTypingIntoOneFolderLoseNothing) {
  const fs::path folder = dir_ / "Kiv";
  Children children;
  Pipe ready;
  Pipe go;
  std::vector<pid_t> pids;
  for (int c = 0; c < kChildren; ++c) {
    const pid_t pid = fork_child([&, c] {
      ::close(go.write);
      std::unique_ptr<Session> session = open_session(folder);
      const char byte = 1;
      if (::write(ready.write, &byte, 1) != 1) return 3;
      char start;
      if (::read(go.read, &start, 1) != 0) return 3;  // the test closes the pipe to start
      // Each word twice, so that counts are summed, not only added.
      type_words(*session, c, 2 * kWordsPerChild, kPicksPerChild, -1);
      session->commit("editor.exe", "Editor");
      session.reset();  // a clean exit: releasing the engine writes what waits
      return 0;
    });
    ASSERT_GT(pid, 0);
    children.add(pid);
    pids.push_back(pid);
  }
  // All four have built their engines; they start typing at once.
  for (int c = 0; c < kChildren; ++c) {
    char byte;
    ASSERT_EQ(::read(ready.read, &byte, 1), 1);
  }
  ::close(go.write);
  go.write = -1;
  for (pid_t pid : pids) ASSERT_EQ(children.wait(pid), 0);

  auto picks = json::read_text<Picks>(testing::read(folder / "selections.json"));
  ASSERT_TRUE(picks.ok()) << testing::read(folder / "selections.json");
  for (int c = 0; c < kChildren; ++c) {
    for (int w = 0; w < kWordsPerChild; ++w) {
      EXPECT_TRUE(picks->contains(roman_word(c, w))) << roman_word(c, w);
    }
  }
  EXPECT_TRUE(picks->contains("bhalo"));

  const int commits = kChildren * (2 * kWordsPerChild + kPicksPerChild);
  auto stats = read_stats_text(testing::read(folder / "stats.json"));
  ASSERT_TRUE(stats.ok()) << testing::read(folder / "stats.json");
  EXPECT_EQ(sum(stats->daily), static_cast<uint64_t>(commits));
  EXPECT_EQ(stats->picks, static_cast<uint64_t>(kChildren * kPicksPerChild));

  auto learned = read_learned(testing::read(folder / "learned.json"));
  ASSERT_TRUE(learned.ok()) << testing::read(folder / "learned.json");
  EXPECT_EQ(sum(learned->words), static_cast<uint64_t>(commits));
  EXPECT_EQ(sum(learned->pairs), static_cast<uint64_t>(commits - kChildren));
}

// Killed right after a commit (and so, as often as not, while its writer
// replaces a file): every file is still there and still reads.
TEST_F(ProcessesTest, AProcessKilledRightAfterACommitLeavesValidFiles) {
  const fs::path folder = dir_ / "Kiv";
  Children children;
  for (int kill_after : {3, 11, 25, 40}) {
    SCOPED_TRACE("killed after commit " + std::to_string(kill_after));
    Pipe commits;
    const pid_t pid = fork_child([&] {
      ::close(commits.read);
      std::unique_ptr<Session> session = open_session(folder);
      type_words(*session, 0, 1, 0, -1);
      session->flush();  // the files exist before the typing that is cut short
      type_words(*session, kill_after % kChildren, 1000, 1000, commits.write);
      return 5;  // never reached: the test kills the child first
    });
    ASSERT_GT(pid, 0);
    children.add(pid);
    ::close(commits.write);
    commits.write = -1;
    for (int n = 0; n < kill_after; ++n) {
      char byte;
      ASSERT_EQ(::read(commits.read, &byte, 1), 1);
    }
    children.kill(pid);

    const std::string stats = testing::read(folder / "stats.json");
    EXPECT_TRUE(read_stats_text(stats).ok()) << stats;
    const std::string picks = testing::read(folder / "selections.json");
    EXPECT_TRUE(json::read_text<Picks>(picks).ok()) << picks;
    const std::string learned = testing::read(folder / "learned.json");
    EXPECT_TRUE(read_learned(learned).ok()) << learned;
  }
}

}  // namespace
}  // namespace kiv::core
