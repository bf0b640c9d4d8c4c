// The fake site for C++ tests: FakeSite starts fake_site.mjs on 127.0.0.1
// with a certificate made for the test, tells its addresses and drives its
// scenarios; FakeSiteTest gives a test suite one site, emptied before each
// test and always stopped at the end (also if the test process dies: the
// site ends with its parent).
//
// Under wine a Windows program cannot start the site (wine hands a Linux
// program no pipes): cmake/wine/with-fake-site.sh starts one beside the
// test program, with a certificate of the prefix's test authority, and
// FakeSite::start finds it (win32/fake_site_win32.cc). The control requests
// go through libcurl on Linux and WinHTTP on Windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace kiv::app::testing {

class FakeSite {
 public:
  // Makes a self-signed certificate for 127.0.0.1 in `folder` with openssl
  // and starts the site; none (and a test failure) when either fails. On
  // Windows the site the harness started, and `folder` is not used.
  static std::unique_ptr<FakeSite> start(const std::filesystem::path& folder);
  ~FakeSite();
  FakeSite(const FakeSite&) = delete;
  FakeSite& operator=(const FakeSite&) = delete;

  // "http://127.0.0.1:PORT" and "https://127.0.0.1:PORT", no trailing slash.
  std::string http_base() const;
  std::string https_base() const;
  int http_port() const { return http_port_; }
  // The root of the https server's certificate, to add to a client's roots:
  // the certificate itself on Linux, the test authority's under wine.
  const std::string& certificate_pem() const { return certificate_pem_; }

  // Sets how the site answers one path (see README.md for the keys).
  void set_scenario(const nlohmann::json& scenario);
  // Every request since the last reset, oldest first: scheme, method,
  // target, headers (names in lower case), body, bodyBase64.
  nlohmann::json requests() const;
  // Merges `modes` into the behaviours' modes (POST /__modes, see
  // endpoints.mjs).
  void set_modes(const nlohmann::json& modes);
  // As a browser does: asks for `address` without following a redirect and
  // gives the Location header exactly as sent ("" without one).
  std::string location_of(const std::string& address) const;
  // TCP connections accepted since the last reset; by one port ("http"
  // takes the control requests too, "https" only the tests' own).
  int connections() const;
  int connections(const std::string& scheme) const;
  void reset();

 private:
  FakeSite() = default;
  nlohmann::json control(const std::string& method, const std::string& target,
                         const std::string& body) const;

  // The site's process and the pipe to its standard input (Linux only).
  long pid_ = -1;
  int stdin_fd_ = -1;
  int http_port_ = 0;
  int https_port_ = 0;
  std::string certificate_pem_;
};

// A suite whose tests share one fake site.
class FakeSiteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static FakeSite& site();

 private:
  static std::unique_ptr<FakeSite> site_;
};

}  // namespace kiv::app::testing
