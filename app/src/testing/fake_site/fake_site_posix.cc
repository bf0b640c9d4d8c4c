// The Linux side of the fake site: started here with fork and exec, asked
// through libcurl.
#include "app/src/testing/fake_site/fake_site.h"

#include <cctype>

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

// POSIX leaves this declaration to the program; run() passes it on so that the child gets this
// process's environment.
extern char** environ;

namespace kiv::app::testing {
namespace {

namespace fs = std::filesystem;

// Runs a program to its end with its output thrown away; its exit status.
int run(const std::vector<std::string>& args) {
  // The pointers borrow the strings in `args`, which outlive the spawn; the list must end with a
  // null pointer.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait before the child ends, so only EINTR is tried again.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status and gives -1, the same as one that could not be
  // spawned. Callers need only compare with 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads one line from `fd`, waiting at most `ms` for each piece.
std::string read_line(int fd, int ms) {
  // Reading byte by byte takes nothing beyond the newline, which is dropped. A timeout, a closed
  // pipe or a read error also ends the line, and what came so far is returned, possibly "".
  std::string line;
  char c = 0;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, ms) > 0 && read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

// libcurl may deliver a body in several pieces, so each is appended. Returning any other number
// than the bytes received would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// A plain request to the site, straight and without a proxy, its body
// collected into `body`; the caller sets the rest and cleans it up.
CURL* site_request(const std::string& address, std::string& body) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  // An empty proxy string also overrides the proxy variables of the environment, which could
  // otherwise send loopback requests elsewhere.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  // libcurl keeps this pointer, so the caller's string must live until the transfer is done.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  return curl;
}

}  // namespace

std::unique_ptr<FakeSite> FakeSite::start(const fs::path& folder) {
  const fs::path cert = folder / "fake-site-cert.pem";
  const fs::path key = folder / "fake-site-key.pem";
  // The address stands in subjectAltName because clients match an IP address there, and -nodes
  // leaves the key without a passphrase, so node can load it unattended.
  if (run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
           "-nodes", "-keyout", key.string(), "-out", cert.string(), "-days", "2", "-subj",
           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}) != 0) {
    ADD_FAILURE() << "openssl could not make the fake site's certificate";
    return nullptr;
  }
  std::unique_ptr<FakeSite> site(new FakeSite());
  std::ifstream in(cert);
  std::stringstream pem;
  pem << in.rdbuf();
  site->certificate_pem_ = pem.str();

  int to_site[2];
  int from_site[2];
  // With O_CLOEXEC the pipe ends do not leak into programs this process executes later. The copies
  // dup2 makes below lack the flag, so the site keeps just its standard input and output.
  if (pipe2(to_site, O_CLOEXEC) != 0 || pipe2(from_site, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes for the fake site";
    return nullptr;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The site must not outlive this test process, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork and prctl, the death signal would never come. The changed
    // parent id shows that case.
    if (getppid() != parent) _exit(1);
    dup2(to_site[0], 0);
    dup2(from_site[1], 1);
    const std::string script = KIV_FAKE_SITE_SCRIPT;
    const std::string cert_s = cert.string();
    const std::string key_s = key.string();
    execlp("node", "node", script.c_str(), "--cert", cert_s.c_str(), "--key", key_s.c_str(),
           static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  close(to_site[0]);
  // Once the parent's copy of the write end is closed, a site that dies early, or a fork that
  // failed, ends read_line at once instead of after its ten seconds.
  close(from_site[1]);
  site->pid_ = pid;
  site->stdin_fd_ = to_site[1];
  const std::string ports = read_line(from_site[0], 10000);
  close(from_site[0]);
  // With exceptions off, text that is not JSON gives a discarded value, which is_object() turns
  // down along with an empty line.
  const nlohmann::json parsed = nlohmann::json::parse(ports, nullptr, false);
  if (pid < 0 || !parsed.is_object() || !parsed.contains("http") || !parsed.contains("https")) {
    ADD_FAILURE() << "the fake site did not start: \"" << ports << "\"";
    return nullptr;  // the destructor stops what did start
  }
  site->http_port_ = parsed["http"].get<int>();
  site->https_port_ = parsed["https"].get<int>();
  return site;
}

FakeSite::~FakeSite() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  if (pid_ > 0) {
    kill(static_cast<pid_t>(pid_), SIGKILL);
    // Waiting after the kill reaps the child, so no zombie is left behind.
    while (waitpid(static_cast<pid_t>(pid_), nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

nlohmann::json FakeSite::control(const std::string& method, const std::string& target,
                                 const std::string& body) const {
  std::string answer;
  const std::string address = http_base() + target;
  CURL* curl = site_request(address, answer);
  if (method == "POST") {
    // libcurl does not copy these bytes, so `body` must last through the transfer. The explicit
    // size lets a body hold null bytes, and an empty one, as reset() sends, goes out as a POST of
    // length 0.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  const CURLcode code = curl_easy_perform(curl);
  // Stays 0 when no response came, so the status check below fails as well.
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  EXPECT_EQ(code, CURLE_OK) << "fake site control " << target;
  EXPECT_EQ(status, 200) << "fake site control " << target << ": " << answer;
  return nlohmann::json::parse(answer, nullptr, false);
}

namespace {

// libcurl calls this once for each header line, the status line included. Names match in any
// letter case: "Location: /a\r\n" stores "/a". Were the header repeated, the last one would win.
size_t keep_location(char* data, size_t size, size_t n, void* out) {
  std::string_view line(data, size * n);
  constexpr std::string_view kName = "location:";
  if (line.size() > kName.size()) {
    std::string name(line.substr(0, kName.size()));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == kName) {
      line.remove_prefix(kName.size());
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
      *static_cast<std::string*>(out) = line;
    }
  }
  return size * n;
}

}  // namespace

std::string FakeSite::location_of(const std::string& address) const {
  std::string body;
  std::string location;
  CURL* curl = site_request(address, body);
  // Redirects are not followed because libcurl does so only when asked, so the header seen is that
  // of the first answer.
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, keep_location);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &location);
  EXPECT_EQ(curl_easy_perform(curl), CURLE_OK) << "fake site " << address;
  curl_easy_cleanup(curl);
  return location;
}

}  // namespace kiv::app::testing
