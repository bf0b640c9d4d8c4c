#include "app/src/startup/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using Outcome = InstanceClaim::Outcome;

// Socket paths are short: a folder of its own in /tmp.
class ShortFolder {
 public:
  ShortFolder() {
    char name[] = "/tmp/kiv-si-XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~ShortFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class Inbox {
 public:
  void take(HandOver h) {
    std::lock_guard lock(mutex_);
    got_.push_back(std::move(h));
    cv_.notify_all();
  }
  std::vector<HandOver> got() {
    std::lock_guard lock(mutex_);
    return got_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<HandOver> got_;
};

TEST(HandOver, RoundTripsAsJson) {
  const HandOver h{{"/usr/bin/kiv", "--text", "আমি \"x\"\n"}, "/home/u"};
  EXPECT_EQ(write_hand_over(h), R"({"argv":["/usr/bin/kiv","--text","আমি \"x\"\n"],"cwd":"/home/u"})");
  EXPECT_EQ(read_hand_over(write_hand_over(h)).value(), h);
  EXPECT_FALSE(read_hand_over(R"({"cwd":"/"})").ok());
}

TEST(SingleInstance, ALaterStartHandsOverToTheFirst) {
  ShortFolder folder;
  InstanceOptions options;
  options.runtime_folder = folder.path();
  Inbox first_inbox;
  InstanceClaim first = claim_single_instance(options, {{"kiv"}, "/"}, [&](HandOver h) { first_inbox.take(h); });
  ASSERT_EQ(first.outcome, Outcome::kFirst) << first.detail;

  // The first has taken the hand-over when the later start returns.
  InstanceClaim later = claim_single_instance(options, {{"kiv", "--page", "fonts"}, "/tmp"}, [](HandOver) {
    ADD_FAILURE() << "a later start never receives";
  });
  EXPECT_EQ(later.outcome, Outcome::kHandedOver) << later.detail;
  EXPECT_EQ(first_inbox.got(), (std::vector<HandOver>{{{"kiv", "--page", "fonts"}, "/tmp"}}));

  // Released, the first frees the instance for the next start.
  first.holder.reset();
  InstanceClaim next = claim_single_instance(options, {{"kiv"}, "/"}, [](HandOver) {});
  EXPECT_EQ(next.outcome, Outcome::kFirst) << next.detail;
}

TEST(SingleInstance, AStaleSocketIsReplacedByTheFirstStart) {
  ShortFolder folder;
  std::ofstream(folder.path() / "com.quorlen.kiv.sock") << "left behind";
  InstanceOptions options;
  options.runtime_folder = folder.path();
  InstanceClaim first = claim_single_instance(options, {{"kiv"}, "/"}, [](HandOver) {});
  ASSERT_EQ(first.outcome, Outcome::kFirst);
  EXPECT_TRUE(first.detail.empty()) << first.detail;
  InstanceClaim later = claim_single_instance(options, {{"kiv"}, "/"}, [](HandOver) {});
  EXPECT_EQ(later.outcome, Outcome::kHandedOver) << later.detail;
}

// A window that holds the lock but never acknowledges: the later start waits
// only as long as it is told, then ends all the same.
TEST(SingleInstance, TheAcknowledgementWaitIsBounded) {
  ShortFolder folder;
  InstanceOptions options;
  options.runtime_folder = folder.path();
  options.identifier = "test.silent";
  InstanceClaim first = claim_single_instance(options, {{"kiv"}, "/"}, [](HandOver) {});
  ASSERT_EQ(first.outcome, Outcome::kFirst);
  first.holder.reset();  // frees the lock and removes the socket
  // Hold the lock again from here, with a socket that accepts and says
  // nothing.
  InstanceClaim holder = claim_single_instance(options, {{"kiv"}, "/"}, nullptr);
  ASSERT_EQ(holder.outcome, Outcome::kFirst);
  const fs::path socket_path = folder.path() / "test.silent.sock";
  ::unlink(socket_path.c_str());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);

  options.ack_wait = std::chrono::milliseconds(50);
  InstanceClaim later = claim_single_instance(options, {{"kiv"}, "/"}, [](HandOver) {});
  EXPECT_EQ(later.outcome, Outcome::kHandedOver);
  ::close(listener);
}

TEST(SingleInstance, WithoutARuntimeFolderTheWindowGoesOnAlone) {
  InstanceClaim claim = claim_single_instance(InstanceOptions{}, {{"kiv"}, "/"}, [](HandOver) {});
  EXPECT_EQ(claim.outcome, Outcome::kAlone);
  InstanceOptions too_long;
  too_long.runtime_folder = "/tmp/" + std::string(120, 'x');
  EXPECT_EQ(claim_single_instance(too_long, {{"kiv"}, "/"}, [](HandOver) {}).outcome, Outcome::kAlone);
  // A lock held but no window answering: the later start goes on alone.
  ShortFolder folder;
  InstanceOptions options;
  options.runtime_folder = folder.path();
  InstanceClaim first = claim_single_instance(options, {{"kiv"}, "/"}, [](HandOver) {});
  ASSERT_EQ(first.outcome, Outcome::kFirst);
  ::unlink((folder.path() / "com.quorlen.kiv.sock").c_str());
  EXPECT_EQ(claim_single_instance(options, {{"kiv"}, "/"}, [](HandOver) {}).outcome, Outcome::kAlone);
}

}  // namespace
}  // namespace kiv::app
